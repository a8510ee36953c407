// Connects the inspector's hosted parts. Its colour panel is the desktop's own; the preset look-ups
// and user presets come from installPresets (wire_presets.h), the speed section from installSpeed
// (wire_speed.h), the audio section from installAudioSection (wire_mixer.h), the undock key from
// installUndockKeys (wire_studio.h) and the Float buttons with the floating panels (wire_panels.h).
// Main thread.
#pragma once

#include "ui/inspector/inspector_hosts.h"

namespace tx {

InspectorHosts installInspector();

} // namespace tx
