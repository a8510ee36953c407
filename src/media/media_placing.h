// Placing imported media on the timeline, one item after another, end to end.
#pragma once

#include <QList>

namespace tx {

class EditorModel;
struct MediaItem;

// Puts each item, in order, at the end of the last unlocked track of its kind (video when it has
// video, else audio), making such a track first when there is none; a movie's sound goes on a
// linked clip of an audio track. All of it is one change and one undo step, however many items.
// Main thread.
void appendAll(EditorModel& model, const QList<MediaItem>& items);
void append(EditorModel& model, const MediaItem& item);

} // namespace tx
