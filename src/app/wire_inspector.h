// Connects the inspector's hosted parts. Its colour panel is the desktop's own; the rest waits
// for features this version does not have yet and is connected to explicit pending entries: the
// Float button to the adjustment panels, the undock key to the module windows, and the sections
// made elsewhere (title, colour, transition, effects and project; speed; the clip's audio) to a
// titled group that says so in place. When a feature is built, its hook moves to that feature's
// wiring. Main thread.
#pragma once

#include "ui/inspector/inspector_hosts.h"

namespace tx {

class Pending;

InspectorHosts installInspector(Pending& pending);

} // namespace tx
