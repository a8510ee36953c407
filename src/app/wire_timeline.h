// Plugs the timeline's clip actions into the program: the Shift/Ctrl hook of cut clicks, relinking
// an offline file through the open panel, and the catalogue's audio effects in the clip menu.
// Actions with no editor operation behind them (speed, ramps, reverse, freeze, the clip panel)
// stay unset, so their menu entries show disabled. Main thread.
#pragma once

#include "ui/timeline/timeline_drop_services.h"

#include <memory>

namespace tx {

class MediaServices;
struct EditorServices;

// Installs the audio effect catalogue, sets the model's extendSelectionHeld hook and returns the
// timeline's services. media may be null: relinking then keeps no previews to forget.
TimelineDropServices installTimeline(EditorServices& services, std::shared_ptr<MediaServices> media);

// The catalogue's audio effects for an owner (a clip or a track), one submenu per category in
// menu order; choosing one appends it to the owner's chain. Empty without a catalogue.
QList<MenuItem> catalogueAudioMenu(EditorModel& model, const QUuid& owner);

} // namespace tx
