// Connects the hooks whose features this version does not have yet to explicit pending entries:
// speed changes, the action recorder, the adjustment and audio effect panels, the captions and
// voice tools, Auto Edit, the look tools and the docked mixer. Each entry names its
// feature: an action tells the user in the status line, a menu shows a disabled entry, a hosted
// widget says so in place. When a feature is built, its hooks move to that feature's wiring.
// Main thread.
#pragma once

namespace tx {

class Pending;
struct AudioEditHooks;
struct EditorServices;
struct TimelineDropServices;
struct TimelineSheets;

void installPending(Pending& pending, EditorServices& services, TimelineDropServices& timeline,
    TimelineSheets& sheets, AudioEditHooks& audio);

} // namespace tx
