#include "wire_mixer.h"

#include "audio/audio_edit_hooks.h"
#include "ui/inspector/audio_fx_panel_body.h"
#include "ui/inspector/audio_section.h"
#include "ui/inspector/inspector_hosts.h"
#include "ui/mixer/harmonvale_meters.h"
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
    return new AudioFXPanelBody(model, owner, fx, look,
        [](const QUuid& id, const Look& l) -> QWidget* { return new HarmonvaleMeters(id, l); });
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
