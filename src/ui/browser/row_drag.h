// Dragging one row of a browser list: the drag carries the row's data and shows the row as it
// is drawn on screen. Main thread only.
#pragma once

class QAbstractItemView;
class QMimeData;
class QModelIndex;

namespace tx {

enum class DragHold {
    corner, // the picture hangs from its top-left corner
    pointer, // the picture stays where the pointer caught it
};

// Runs a copy drag of `mime` (taken over; nothing happens when null) from `view`'s row at `index`.
void dragRow(QAbstractItemView* view, const QModelIndex& index, QMimeData* mime, DragHold hold);

} // namespace tx
