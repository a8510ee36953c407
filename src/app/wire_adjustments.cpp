#include "wire_adjustments.h"

namespace tx {

InspectorHosts installInspector()
{
    InspectorHosts hosts;
    // The presets, the speed and audio sections and the undock key are set by their own wiring.
    return hosts.withDefaults();
}

} // namespace tx
