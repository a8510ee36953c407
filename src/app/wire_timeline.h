// Plugs the timeline's clip actions into the program: the Shift/Ctrl hook of cut clicks, relinking
// an offline file through the open panel, and the catalogue's audio effects in the clip menu; and
// makes the program's catalogue effects.
// Actions with no editor operation behind them (speed, ramps, reverse, freeze, the clip panel)
// stay unset, so their menu entries show disabled. Main thread.
#pragma once

#include "ui/timeline/timeline_drop_services.h"

#include <memory>

namespace tx {

class HVFX;
class MediaServices;
struct EditorServices;

// The program's catalogue effects: the audio effect catalogue of src/audio/kernels, which the
// menus list and the processors make their kernels from, with the registry of its live kernels.
// The root makes them once and hands them to the audio edits' hooks and the builds.
std::shared_ptr<HVFX> makeAudioEffects();

// Sets the model's extendSelectionHeld hook and returns the timeline's services. media may be
// null: relinking then keeps no previews to forget.
TimelineDropServices installTimeline(EditorServices& services, std::shared_ptr<MediaServices> media);

// The model's catalogue audio effects for an owner (a clip or a track), one submenu per category
// in menu order; choosing one appends it to the owner's chain. Empty without a catalogue.
QList<MenuItem> catalogueAudioMenu(EditorModel& model, const QUuid& owner);

} // namespace tx
