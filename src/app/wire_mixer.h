// Connects the audio controls: a new or chosen audio effect opens its floating panel (when the
// panels open by themselves), and the one mixer window, whose show() and toggle() are what the
// Window menu and the docked mixer's Pop Out call. Main thread.
#pragma once

#include <functional>
#include <memory>

namespace tx {

class EditorModel;
class MixerWindow;
class PanelManager;
struct AudioEditHooks;

std::unique_ptr<MixerWindow> installMixer(
    EditorModel& model, AudioEditHooks& audio, std::function<PanelManager*()> panels);

} // namespace tx
