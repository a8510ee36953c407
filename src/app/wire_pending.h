// The place for hooks whose features this version does not have yet: each would be connected here
// to an explicit pending entry naming its feature (an action tells the user in the status line, a
// menu shows a disabled entry, a hosted widget says so in place) until the feature is built and its
// hooks move to that feature's wiring. Today every hook is connected to its feature. Main thread.
#pragma once

namespace tx {

class Pending;
struct TimelineSheets;

void installPending(Pending& pending, TimelineSheets& sheets);

} // namespace tx
