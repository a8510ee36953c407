// Plugs the look tools into the program: their block of the timeline's TOOLS menu (retouch, Auto
// Reframe, the black-bar fill), the Auto Reframe sheet and the detectors its analysis uses, the
// face landmarker behind the retouch engines' face cache, and the cache's forgetting of a media
// file's faces when the file is relinked. Main thread.
#pragma once

namespace tx {

class EditorModel;
struct TimelineSheets;

void installLooks(TimelineSheets& sheets, EditorModel& model);

} // namespace tx
