// The media bin's grid: a list view in icon mode over MediaListModel, with adaptive columns (each
// at least 140 points, 8 points apart) so thousands of items scroll without a widget per card.
// A card drags its "media:" string onto the timeline (and, for other programs, its file), a
// double click puts it at the end of the timeline, the context menu holds the card's actions, and
// files dropped from outside are imported into the bin. Main thread only.
#pragma once

#include "ui/browser/browser_services.h"
#include "ui/theme/look.h"

#include <QListView>

class QMenu;
class QMimeData;

namespace tx {

class EditorModel;
class MediaCardDelegate;
class MediaListModel;
struct MediaItem;

class MediaGrid : public QListView {
    Q_OBJECT
public:
    MediaGrid(
        EditorModel& model, const Look& look, const BrowserServices& services, QWidget* parent = nullptr);

    MediaListModel* list() const { return list_; }
    // The start of a card's drag: notes the dragged item in the model and gives the drag's data.
    QMimeData* dragData(const QModelIndex& index);
    // The card's context menu with its actions connected; the caller owns it.
    QMenu* menuFor(const MediaItem& item, QWidget* parent);
    // Imports the local files a drop carries into the bin (not onto the timeline).
    void importDrop(const QMimeData& mime);
    // Columns for a width, and the width of each.
    static int columns(double width);
    static double columnWidth(double width);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitGrid();

    EditorModel& model_;
    BrowserServices services_;
    MediaListModel* list_;
    MediaCardDelegate* delegate_;
};

} // namespace tx
