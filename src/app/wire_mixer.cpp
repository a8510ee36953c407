#include "wire_mixer.h"

#include "audio/audio_edit_hooks.h"
#include "ui/mixer/mixer_window.h"
#include "ui/panels/panel_manager.h"

namespace tx {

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
