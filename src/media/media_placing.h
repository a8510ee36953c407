// Placing imported media on the timeline, one item after another, end to end.
#pragma once

#include <QList>
#include <QUuid>
#include <optional>

namespace tx {

class EditorModel;
struct MediaItem;
struct Project;

// Puts each item, in order, at the end of the last unlocked track of its kind (video when it has
// video, else audio), making such a track first when there is none; a movie's sound goes on a
// linked clip of an audio track. All of it is one change and one undo step, however many items.
// Main thread.
void appendAll(EditorModel& model, const QList<MediaItem>& items);
// The same on a project value, inside an edit that does more (the import that adds the items);
// the last clip placed, none without items.
std::optional<QUuid> appendInto(Project& project, const QList<MediaItem>& items);
// After such an edit: the last clip placed is selected and announced as placed.
void showAppended(EditorModel& model, const std::optional<QUuid>& last);
void append(EditorModel& model, const MediaItem& item);

} // namespace tx
