#include "wire_pending.h"

#include "pending.h"

#include "model/project.h"
#include "ui/timeline/timeline_sheets.h"

namespace tx {
namespace {

const QString lookTools = QStringLiteral("Look tools");

} // namespace

void installPending(Pending& pending, TimelineSheets& sheets)
{
    auto tell = [&pending](const QString& hook, const QString& feature) {
        pending.note(hook, feature);
        return [&pending, feature] { pending.tell(feature); };
    };

    // Auto Reframe's entries ask for its sheet; until it exists, asking says so instead of opening.
    sheets.reframeSheet = [t = tell(QStringLiteral("TimelineSheets.reframeSheet"), lookTools)](
                              EditorModel&, const TimelineSheets::Close&) -> QWidget* {
        t();
        return nullptr;
    };
}

} // namespace tx
