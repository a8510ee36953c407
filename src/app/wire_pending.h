// Connects the hooks whose features this version does not have yet to explicit pending entries:
// today the look tools. Each entry names its feature: an action tells the user in the status line,
// a menu shows a disabled entry, a hosted widget says so in place. When a feature is built, its
// hooks move to that feature's wiring. Main thread.
#pragma once

namespace tx {

class Pending;
struct TimelineSheets;

void installPending(Pending& pending, TimelineSheets& sheets);

} // namespace tx
