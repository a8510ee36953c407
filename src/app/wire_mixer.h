// Connects the audio controls: the clip inspector's audio section, the docked mixer, a new or chosen audio
// effect opening its floating panel (when the panels open by themselves) with the effect panel body, and the
// one mixer window, whose show() and toggle() are what the Window menu and the docked mixer's Pop Out call.
// Main thread.
#pragma once

#include <QUuid>
#include <functional>

class QWidget;

namespace tx {

class EditorDocument;
class EditorModel;
class MixerWindow;
class PanelManager;
struct AudioEditHooks;
struct InspectorHosts;
struct Look;
struct TimelineSheets;

// The clip inspector's audio section.
void installAudioSection(InspectorHosts& inspector);

// The body of an audio effect's floating panel.
QWidget* audioFXPanelBody(EditorDocument& model, const QUuid& owner, const QUuid& fx, const Look& look);

// The studio control strip, for the main view to show under its top bar in studio mode: its
// MIXER key docks or hides the mixer in every timeline panel; WINDOWS and ARRANGE call the
// workspace's operations given here.
QWidget* studioControlStrip(EditorModel& model, const Look& look, std::function<void()> bringAllForward,
    std::function<void()> arrangeStudio);

// Docks or hides the mixer under every timeline panel there is, and stores the setting.
void dockMixerEverywhere(bool docked);

// The docked mixer, whose Pop Out shows `window`, and the audio edits' panel openers through
// `panels`; once the window or the panels are gone these do nothing.
void connectMixer(TimelineSheets& sheets, AudioEditHooks& audio, MixerWindow& window, PanelManager& panels);

} // namespace tx
