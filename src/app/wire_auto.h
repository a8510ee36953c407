// The automatic tools in the window: the entries of the timeline toolbar's AUTO menu, the Auto Edit
// sheet and the runner whose worker analyses and generates the versions. The tools note their steps
// with the recorder `recorder` gives when an entry is chosen.
#pragma once

#include <functional>

namespace tx {

class ActionRecorder;
class AutoEditRun;
struct TimelineSheets;

void installAuto(TimelineSheets& sheets, AutoEditRun& run, std::function<ActionRecorder*()> recorder);

} // namespace tx
