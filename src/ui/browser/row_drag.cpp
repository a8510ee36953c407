/*
 * Paints the row as the viewport shows it into a pixmap, then blocks in a copy-only drag until it
 * ends.
 */
#include "ui/browser/row_drag.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QPixmap>

namespace tx {

void dragRow(QAbstractItemView* view, const QModelIndex& index, QMimeData* mime, DragHold hold)
{
    if (!mime)
        return;
    auto* drag = new QDrag(view);
    drag->setMimeData(mime);
    const QRect r = view->visualRect(index);
    // An empty rectangle still gets a 1 by 1 picture, since nothing can be painted on a null
    // pixmap.
    QPixmap picture(r.size().isEmpty() ? QSize(1, 1) : r.size());
    picture.fill(Qt::transparent);
    view->viewport()->render(&picture, QPoint(), QRegion(r));
    drag->setPixmap(picture);
    if (hold == DragHold::pointer)
        drag->setHotSpot(view->viewport()->mapFromGlobal(QCursor::pos()) - r.topLeft());
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

} // namespace tx
