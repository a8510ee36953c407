// Finding offline media again: one chosen file relinks its item, and every other offline item
// whose file lies under its own name in the chosen file's folder. Main thread.
#pragma once

#include <QUuid>

namespace tx {

class EditorModel;
class PreviewCaches;

// Asks for the item's file with an open panel starting where it used to be, repairs every item it
// can in one change of the project, forgets their previews so they are made anew, schedules a
// forced rebuild and says what it did in the status line. An unknown id or a cancelled panel
// changes nothing. caches may be null (no previews kept).
void relink(EditorModel& model, PreviewCaches* caches, const QUuid& id);

} // namespace tx
