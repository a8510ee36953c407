#include "wire_pending.h"

#include "pending.h"

#include "audio/audio_edit_hooks.h"
#include "editor/editor_services.h"
#include "model/project.h"
#include "ui/theme/look.h"
#include "ui/timeline/timeline_drop_services.h"
#include "ui/timeline/timeline_sheets.h"

#include <QLabel>

namespace tx {
namespace {

const QString recorder = QStringLiteral("The action recorder");
const QString audioPanels = QStringLiteral("Audio effect panels");
const QString captions = QStringLiteral("Captions and voice tools");
const QString autoEdit = QStringLiteral("Auto Edit");
const QString lookTools = QStringLiteral("Look tools");
const QString mixer = QStringLiteral("The mixer");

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
    // A new audio effect opens no panel while there are none to open.
    pending.note(QStringLiteral("AudioEditHooks.panelAutoOpen"), audioPanels);
    audio.panelAutoOpen = [] { return false; };
    audio.openAudioFXPanel = [t = tell(QStringLiteral("AudioEditHooks.openAudioFXPanel"), audioPanels)](
                                 const QUuid&, const QUuid&) { t(); };

    pending.note(QStringLiteral("TimelineSheets.captionsVoiceItems"), captions);
    sheets.captionsVoiceItems
        = [](EditorModel&, const std::function<void(CaptionsVoiceSheet)>&) { return pendingMenu(captions); };
    pending.note(QStringLiteral("TimelineSheets.autoItems"), autoEdit);
    sheets.autoItems = [](EditorModel&, const TimelineSheets::Show&) { return pendingMenu(autoEdit); };
    // The menus above never ask for a sheet; were one asked for, it says so instead of opening.
    sheets.captionsVoiceSheet
        = [t = tell(QStringLiteral("TimelineSheets.captionsVoiceSheet"), captions)](
              EditorModel&, CaptionsVoiceSheet, const TimelineSheets::Close&) -> QWidget* {
        t();
        return nullptr;
    };
    sheets.autoEditSheet = [t = tell(QStringLiteral("TimelineSheets.autoEditSheet"), autoEdit)](
                               EditorModel&, const TimelineSheets::Close&) -> QWidget* {
        t();
        return nullptr;
    };
    sheets.reframeSheet = [t = tell(QStringLiteral("TimelineSheets.reframeSheet"), lookTools)](
                              EditorModel&, const TimelineSheets::Close&) -> QWidget* {
        t();
        return nullptr;
    };
    pending.note(QStringLiteral("TimelineSheets.mixerDock"), mixer);
    sheets.mixerDock = [](EditorModel&, const Look& look) -> QWidget* {
        auto* label = new QLabel(Pending::statusText(mixer));
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumHeight(48);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, look.soft);
        label->setPalette(palette);
        return label;
    };
}

} // namespace tx
