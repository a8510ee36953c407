// Connects the inspector's hosted parts. Its colour panel is the desktop's own and its preset
// look-ups use the engine catalogue (the preset library is not in yet); the Float buttons are
// connected with the floating panels (wire_panels.h). The rest waits for features this version
// does not have yet and is connected to explicit pending entries: saving and finding user presets to the
// effect presets, and the sections made elsewhere (speed; the clip's audio) to a titled group that says so in
// place. When a feature is built, its hook moves to that feature's wiring. Main thread.
#pragma once

#include "ui/inspector/inspector_hosts.h"

namespace tx {

class Pending;

InspectorHosts installInspector(Pending& pending);

} // namespace tx
