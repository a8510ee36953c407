// The automatic tools in the window: the entries of the timeline toolbar's AUTO menu, the Auto Edit
// sheet and the runner whose worker analyses and generates the versions. The tools note their steps
// with `recorder` (nothing once it is gone).
#pragma once

namespace tx {

class ActionRecorder;
class AutoEditRun;
struct TimelineSheets;

void installAuto(TimelineSheets& sheets, AutoEditRun& run, ActionRecorder& recorder);

} // namespace tx
