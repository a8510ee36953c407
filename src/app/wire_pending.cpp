#include "wire_pending.h"

#include "pending.h"

#include "audio/audio_edit_hooks.h"
#include "editor/editor_services.h"
#include "model/project.h"
#include "ui/theme/look.h"
#include "ui/timeline/timeline_drop_services.h"
#include "ui/timeline/timeline_sheets.h"

namespace tx {
namespace {

const QString recorder = QStringLiteral("The action recorder");
const QString lookTools = QStringLiteral("Look tools");

// A menu's place for a feature not built yet: one disabled entry saying so.
QList<MenuItem> pendingMenu(const QString& feature)
{
    return {MenuItem::entry(Pending::statusText(feature), {}, false)};
}

} // namespace

void installPending(Pending& pending, EditorServices& services, TimelineDropServices&, TimelineSheets& sheets,
    AudioEditHooks& audio)
{
    EditorHooks& hooks = services.hooks;
    // The recorder's notes have no one to keep them yet.
    pending.note(QStringLiteral("EditorHooks.noteDetachAllAudio"), recorder);
    hooks.noteDetachAllAudio = [] {};
    pending.note(QStringLiteral("EditorHooks.recordAction"), recorder);
    hooks.recordAction = [](const RecordedEdit&) {};
    pending.note(QStringLiteral("AudioEditHooks.noteAudioFXOnAll"), recorder);
    audio.noteAudioFXOnAll = [](const QString&, const QMap<QString, double>&) {};
    pending.note(QStringLiteral("AudioEditHooks.noteNormalizeAll"), recorder);
    audio.noteNormalizeAll = [](const QString&) {};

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
