#include "wire_pending.h"

#include "pending.h"

#include "model/project.h"
#include "ui/timeline/timeline_sheets.h"

namespace tx {
namespace {

const QString lookTools = QStringLiteral("Look tools");

// A menu's place for a feature not built yet: one disabled entry saying so.
QList<MenuItem> pendingMenu(const QString& feature)
{
    return {MenuItem::entry(Pending::statusText(feature), {}, false)};
}

} // namespace

void installPending(Pending& pending, TimelineSheets& sheets)
{
    auto tell = [&pending](const QString& hook, const QString& feature) {
        pending.note(hook, feature);
        return [&pending, feature] { pending.tell(feature); };
    };

    pending.note(QStringLiteral("TimelineSheets.lookToolItems"), lookTools);
    sheets.lookToolItems = [](EditorModel&, const TimelineSheets::Show&) { return pendingMenu(lookTools); };
    // The menu above never asks for a sheet; were one asked for, it says so instead of opening.
    sheets.reframeSheet = [t = tell(QStringLiteral("TimelineSheets.reframeSheet"), lookTools)](
                              EditorModel&, const TimelineSheets::Close&) -> QWidget* {
        t();
        return nullptr;
    };
}

} // namespace tx
