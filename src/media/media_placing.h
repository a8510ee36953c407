// Placing imported media on the timeline, one item after another, end to end.
#pragma once

namespace tx {

class EditorModel;
struct MediaItem;

// Puts the item at the end of the last unlocked track of its kind (video when it has video, else
// audio), making such a track first when there is none. Main thread.
void append(EditorModel& model, const MediaItem& item);

} // namespace tx
