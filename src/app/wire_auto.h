// The automatic tools in the window: the entries of the timeline toolbar's AUTO menu, the Auto Edit
// sheet and the runner whose worker analyses and generates the versions.
#pragma once

namespace tx {

class AutoEditRun;
struct TimelineSheets;

void installAuto(TimelineSheets& sheets, AutoEditRun& run);

} // namespace tx
