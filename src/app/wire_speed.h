// Plugs the speed tools into the program: the speed items of the timeline's clip menu (speeds,
// ramps, reverse, freeze frame), the inspector's speed section, and the end of every running speed
// render when the program quits. Main thread.
#pragma once

namespace tx {

struct InspectorHosts;
struct TimelineDropServices;

void installSpeed(TimelineDropServices& timeline, InspectorHosts& inspector);

} // namespace tx
