#include "wire_mixer.h"

#include "audio/audio_edit_hooks.h"
#include "ui/inspector/audio_section.h"
#include "ui/inspector/inspector_hosts.h"
#include "ui/mixer/mixer_window.h"
#include "ui/panels/panel_manager.h"
#include "ui/timeline/timeline_sheets.h"

namespace tx {

void installAudioControls(InspectorHosts& inspector, TimelineSheets& sheets)
{
    (void)sheets;
    inspector.audioSection = [](EditorModel& model, const Clip& clip, const Look& look) -> QWidget* {
        return new AudioSection(model, clip, look);
    };
}

QWidget* audioFXPanelBody(EditorModel& model, const QUuid& owner, const QUuid& fx, const Look& look)
{
    (void)model;
    (void)owner;
    (void)fx;
    (void)look;
    return nullptr;
}

std::unique_ptr<MixerWindow> installMixer(
    EditorModel& model, AudioEditHooks& audio, std::function<PanelManager*()> panels)
{
    audio.panelAutoOpen = [panels] {
        PanelManager* m = panels();
        return m && m->autoOpen();
    };
    audio.openAudioFXPanel = [panels](const QUuid& owner, const QUuid& fx) {
        if (PanelManager* m = panels())
            m->open(PanelKind::audioFX(owner, fx));
    };
    return std::make_unique<MixerWindow>(&model);
}

} // namespace tx
