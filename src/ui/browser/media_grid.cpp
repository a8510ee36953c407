/*
 * Shows the bin's items as cards and turns clicks, drags, menu choices and drops on them into
 * calls on the editor model. The handlers find the card under the pointer, ask the list model for
 * its item and pass that on. Menu actions and the import callback run later, so they hold a
 * guarded pointer to the model, and the menu actions an item id, not a reference to the item. The
 * cell size depends on the viewport's width and is worked out at construction and after each
 * resize.
 */
#include "ui/browser/media_grid.h"

#include "browser/media_bin.h"
#include "browser/media_list_model.h"
#include "editor/editor_model.h"
#include "editor/interaction.h"
#include "media/logo_overlay.h"
#include "media/media_drops.h"
#include "media/media_placing.h"
#include "ui/browser/media_card_delegate.h"
#include "ui/browser/row_drag.h"
#include "ui/kit/menu_title.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>

namespace tx {

MediaGrid::MediaGrid(EditorModel& model, const Look& look, const BrowserServices& services, QWidget* parent)
    : QListView(parent)
    , model_(model)
    , services_(services)
    , list_(new MediaListModel(model, services.thumbs, this))
    , delegate_(new MediaCardDelegate(look, this))
{
    setModel(list_);
    setItemDelegate(delegate_);
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // This must come after setMovement(): Static movement turns off both dragging and the
    // viewport's drops in QListView, so they are turned on again here.
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // Arriving thumbnails repaint the cards in view only.
    connect(&model_, &EditorModel::mediaChanged, viewport(), qOverload<>(&QWidget::update));
    fitGrid();
}

int MediaGrid::columns(double width)
{
    const double step = MediaCardDelegate::minColumn + MediaCardDelegate::spacing;
    // n columns have only n - 1 gaps, so one gap is added to the width before dividing by 148. A
    // width of 436 gives 444 / 148 = 3 columns, 435 gives 2. A view narrower than one card still
    // gets 1.
    return std::max(1, int((width + MediaCardDelegate::spacing) / step));
}

double MediaGrid::columnWidth(double width)
{
    const int n = columns(width);
    // Shares out what the gaps leave: a width of 500 holds 3 columns of (500 - 16) / 3 = 161.3.
    // With a width of 100 the one column stays at 140, wider than the view.
    return std::max(MediaCardDelegate::minColumn, (width - MediaCardDelegate::spacing * (n - 1)) / n);
}

void MediaGrid::fitGrid()
{
    const double width = viewport()->width() - 1;
    const int column = int(std::floor(columnWidth(width)));
    const int gap = int(MediaCardDelegate::spacing);
    // The gap is part of the grid's cell. A viewport of 501 gives a width of 500, a column of 161
    // and a cell of 169.
    setGridSize(QSize(column + gap, MediaCardDelegate::cardHeight() + gap));
}

void MediaGrid::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    fitGrid();
}

QMimeData* MediaGrid::dragData(const QModelIndex& index)
{
    const MediaItem* item = list_->item(index.row());
    if (!item)
        return nullptr;
    // The timeline draws the clip's ghost from this while the drag hovers.
    model_.interaction().setDragMedia(*item);
    return list_->mimeData({index});
}

void MediaGrid::startDrag(Qt::DropActions)
{
    const QModelIndex index = currentIndex();
    // dragData() is an argument, so it has run, and the interaction knows the dragged item, before
    // dragRow() begins.
    dragRow(this, index, dragData(index), DragHold::pointer);
}

void MediaGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Between the cards the index is invalid and its row is -1. Such a double click goes to the
    // base class, while one on a card is used up here.
    if (const MediaItem* item = list_->item(index.row()); item && index.isValid()) {
        append(model_, *item);
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

QMenu* MediaGrid::menuFor(const MediaItem& item, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    QPointer<EditorModel> model(&model_);
    // Copied for the actions, which therefore don't refer to this grid.
    const BrowserServices services = services_;
    const QUuid id = item.id;
    // Each action finds the item again: the menu may outlive a change of the project.
    auto withItem = [model, id](const std::function<void(EditorModel&, const MediaItem&)>& act) {
        return [model, id, act] {
            if (!model)
                return;
            // The item found is a copy that lasts through the call, so an action may take the item
            // out of the project and still read it.
            if (const std::optional<MediaItem> found = model->project().mediaItem(id))
                act(*model, *found);
        };
    };
    using K = MediaBin::MenuEntry::Kind;
    for (const MediaBin::MenuEntry& entry : MediaBin::menu(item, model_.offline().contains(item.id))) {
        switch (entry.kind) {
        case K::addToTimeline:
            menu->addAction(
                menuText(entry.title), withItem([](EditorModel& m, const MediaItem& i) { append(m, i); }));
            break;
        case K::relink:
            menu->addAction(menuText(entry.title), withItem([services](EditorModel& m, const MediaItem& i) {
                if (services.relink)
                    services.relink(m, i);
            }));
            break;
        case K::logo: {
            QMenu* corners = menu->addMenu(menuText(entry.title));
            // Each action captures its own corner by value, since the loop variable is gone when
            // the action runs.
            for (LogoCorner corner : entry.corners)
                corners->addAction(menuText(LogoCorners::rawValue(corner)),
                    withItem([corner](EditorModel& m, const MediaItem& i) {
                        addLogoToTimeline(m, i, corner, true);
                    }));
            break;
        }
        case K::addToStickers:
            menu->addAction(menuText(entry.title), withItem([services](EditorModel& m, const MediaItem& i) {
                // The folder is asked for when the action runs, not when the menu is built.
                // Without the function the action does nothing.
                if (services.stickersFolder)
                    MediaBin::addToStickers(m, i, services.stickersFolder());
            }));
            break;
        case K::showInFileManager:
            menu->addAction(menuText(entry.title), withItem([services](EditorModel&, const MediaItem& i) {
                if (services.showInFileManager)
                    services.showInFileManager(i.url);
            }));
            break;
        case K::remove:
            menu->addSeparator();
            menu->addAction(menuText(entry.title),
                withItem([](EditorModel& m, const MediaItem& i) { MediaBin::removeFromBin(m, i.id); }));
            break;
        }
    }
    return menu;
}

void MediaGrid::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    const MediaItem* item = list_->item(index.row());
    if (!item || !index.isValid())
        return;
    QMenu* menu = menuFor(*item, this);
    // popup() returns at once, so the menu can't live on the stack. It deletes itself when closed,
    // or else they would pile up under the grid.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void MediaGrid::importDrop(const QMimeData& mime)
{
    // The items are read out now, because the drop's data belongs to the drag and isn't kept for
    // the callback.
    const QList<DroppedItem> items = DroppedItem::fromMimeData(mime);
    if (items.isEmpty())
        return;
    QPointer<EditorModel> model(&model_);
    loadFileURLs(model_.scheduler(), model_.log(), items, [model](const QList<QUrl>& files) {
        // If the model is gone by the time the files are ready, they are let go.
        if (model)
            MediaBin::importFiles(*model, files, false);
    });
}

// Only files from outside are taken: a card dropped back on the grid imports nothing.
void MediaGrid::dragEnterEvent(QDragEnterEvent* event)
{
    // source() is null for a drag from another program and names the widget for one from this
    // program. The three drag handlers don't call the base class, which would ask the list model
    // whether it takes the data.
    if (event->source() != this && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void MediaGrid::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->source() != this && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void MediaGrid::dropEvent(QDropEvent* event)
{
    // The same test as on entering and moving, so the drop takes exactly what the pointer showed
    // as accepted.
    if (event->source() == this || !event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    importDrop(*event->mimeData());
    event->acceptProposedAction();
}

} // namespace tx
