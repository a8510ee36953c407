/*
 * Draws the preset rows and turns mouse input on them into requests. The delegate computes the
 * row's geometry in static functions, and the view uses the same rectangle of "Add" for hit
 * testing, so drawing and clicking agree. "Add" is painted, not a widget, so the view follows its
 * press and release itself through pressedAdd_ and passes other input to QListView. The view
 * applies nothing: it emits applyRequested with the row and leaves the change to the receiver.
 */
#include "ui/browser/effects_tab_list.h"

#include "browser/effects_list_model.h"
#include "editor/editor_document.h"
#include "editor/interaction.h"
#include "ui/browser/row_drag.h"
#include "ui/kit/icon_painter.h"
#include "ui/theme/tfonts.h"

#include <QFontMetrics>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tx {

namespace {

constexpr int inset = 6; // the row's inner margin at both ends
constexpr int swatchSide = 18;
constexpr int starSide = 10; // the star symbol at the system font's size 9
constexpr int gap = 8;

QFont addFont()
{
    return TFonts::body(11, QFont::Bold);
}

} // namespace

EffectsTabDelegate::EffectsTabDelegate(const Look& look, std::function<bool()> canAdd, QObject* parent)
    : QStyledItemDelegate(parent)
    , look_(look)
    , canAdd_(std::move(canAdd))
{
}

QColor EffectsTabDelegate::colour(EffectsList::Swatch swatch, const Look& look)
{
    using S = EffectsList::Swatch;
    switch (swatch) {
    case S::accent:
        return look.accent;
    case S::purple:
        return Look::c(0xAF52DE);
    case S::grey:
        return Look::c(0x8E8E93);
    case S::blue:
        return Look::c(0x007AFF);
    case S::yellow:
        return Look::c(0xFFCC00);
    case S::pink:
        return Look::c(0xFF2D55);
    case S::teal:
        return Look::c(0x30B0C7);
    case S::orange:
        return Look::c(0xFF9500);
    case S::brown:
        return Look::c(0xA2845E);
    case S::accent2:
        break;
    }
    // Also the result for a number that matches no enumerator, since paint() casts the model's int
    // to a Swatch.
    return look.accent2;
}

QRect EffectsTabDelegate::swatchRect(const QRect& row)
{
    // center() rounds down for an even height, and the + 1 makes up for it. In a row 40 high
    // starting at 0 the centre is 19, so the swatch covers 11 to 28, with 11 pixels free on both
    // sides.
    return {row.left() + inset, row.center().y() - swatchSide / 2 + 1, swatchSide, swatchSide};
}

QRect EffectsTabDelegate::addRect(const QRect& row)
{
    // The width follows the title's text in the button font plus 8 pixels on both sides.
    const int width = QFontMetrics(addFont()).horizontalAdvance(EffectsList::addTitle) + 2 * gap;
    // right() is the last pixel inside the row, hence the + 1. With a row from 0 to 299 and a
    // width of 50, the button covers 244 to 293 and leaves the 6 pixels of the inset.
    return {row.right() - inset - width + 1, row.top() + 4, width, row.height() - 8};
}

QRect EffectsTabDelegate::starRect(const QRect& row)
{
    const QRect add = addRect(row);
    return {add.left() - gap - starSide, row.center().y() - starSide / 2 + 1, starSide, starSide};
}

void EffectsTabDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    if (option.state & QStyle::State_Selected) {
        QColor pick = look_.accent;
        pick.setAlphaF(0.16f);
        p.setPen(Qt::NoPen);
        p.setBrush(pick);
        p.drawRoundedRect(QRectF(row).adjusted(2, 1, -2, -1), 5, 5);
    }

    QPainterPath swatch;
    swatch.addRoundedRect(QRectF(swatchRect(row)), 3, 3);
    p.fillPath(swatch, colour(EffectsList::Swatch(index.data(EffectsListModel::swatchRole).toInt()), look_));

    const QRect add = addRect(row);
    const bool favourite = index.data(EffectsListModel::favoriteRole).toBool();
    const int textLeft = swatchRect(row).right() + 1 + gap;
    // Only a favourite gives up space for the star; in other rows the text runs 18 pixels further,
    // the star's 10 and a gap of 8.
    const int textRight = (favourite ? starRect(row).left() : add.left()) - gap;
    const QFont nameFont = TFonts::body(12.5, QFont::DemiBold);
    const QFont detailFont = TFonts::body(10);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics detailMetrics(detailFont);
    // In a very narrow row the right edge can fall left of the left one; the width then becomes 0
    // instead of negative.
    const int textWidth = std::max(0, textRight - textLeft);
    // Centres the two lines as one block. With line heights of 16 and 13 and a row centre of 19,
    // the name starts at 6 and the detail at 22.
    const int top = row.center().y() - (nameMetrics.height() + detailMetrics.height()) / 2 + 1;
    p.setFont(nameFont);
    p.setPen(look_.text);
    p.drawText(QRect(textLeft, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        nameMetrics.elidedText(index.data(EffectsListModel::nameRole).toString(), Qt::ElideRight, textWidth));
    p.setFont(detailFont);
    p.setPen(look_.muted);
    p.drawText(QRect(textLeft, top + nameMetrics.height(), textWidth, detailMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        detailMetrics.elidedText(
            index.data(EffectsListModel::detailRole).toString(), Qt::ElideRight, textWidth));

    if (favourite)
        IconPainter::paint(p, QRectF(starRect(row)), QStringLiteral("star.fill"), look_.accent);

    QColor addColour = look_.accent;
    // Asked on each paint, so a repaint is enough to bring the colour up to date. Without a
    // callback "Add" is drawn as unavailable.
    if (!(canAdd_ && canAdd_()))
        addColour = look_.muted, addColour.setAlphaF(0.5f);
    p.setFont(addFont());
    p.setPen(addColour);
    p.drawText(add, Qt::AlignCenter, EffectsList::addTitle);
    p.restore();
}

QSize EffectsTabDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The height is the same for every row, which setUniformItemSizes() in the view relies on.
    return {option.rect.width(), rowHeight};
}

EffectsListView::EffectsListView(EditorDocument& model, Interaction& interaction, const Look& look,
    EffectsListModel* list, QWidget* parent)
    : QListView(parent)
    , model_(model)
    , interaction_(interaction)
    , list_(list)
{
    setModel(list_);
    // The delegate is a child of the view, so the view captured in its callback lives as long as
    // the delegate is in use.
    setItemDelegate(new EffectsTabDelegate(
        look, [this] { return canAdd(); }, this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    // The well behind the list shows through.
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // "Add" follows the selection at once.
    connect(&model_, &EditorDocument::selectionChanged, viewport(), qOverload<>(&QWidget::update));
    // canAdd() depends on the document's selected clip, so a document change repaints the rows as
    // well.
    connect(&model_, &EditorDocument::documentChanged, viewport(), qOverload<>(&QWidget::update));
}

bool EffectsListView::canAdd() const
{
    return model_.selectedClip().has_value();
}

QMimeData* EffectsListView::dragData(const QModelIndex& index)
{
    if (!list_->preset(index.row()))
        return nullptr;
    // Clears the media held by the shared interaction, so that it names no media item while a
    // preset is being dragged.
    interaction_.setDragMedia(std::nullopt);
    return list_->mimeData({index});
}

int EffectsListView::addAt(const QPoint& at) const
{
    // Takes a point in viewport coordinates and gives the row whose "Add" contains it, or -1 for
    // anywhere else.
    const QModelIndex index = indexAt(at);
    if (!index.isValid() || !EffectsTabDelegate::addRect(visualRect(index)).contains(at))
        return -1;
    return index.row();
}

void EffectsListView::mousePressEvent(QMouseEvent* event)
{
    // Remembers the row whose "Add" was pressed. Any other press resets it to -1, so an earlier
    // one cannot linger.
    pressedAdd_ = event->button() == Qt::LeftButton ? addAt(event->position().toPoint()) : -1;
    // A press on "Add" neither selects nor starts a drag.
    if (pressedAdd_ >= 0)
        return;
    QListView::mousePressEvent(event);
}

void EffectsListView::mouseReleaseEvent(QMouseEvent* event)
{
    const int pressed = pressedAdd_;
    // Cleared before anything else, so one press leads to at most one request.
    pressedAdd_ = -1;
    if (pressed >= 0) {
        // Counts as a click only if the release is on the same row's "Add"; sliding off cancels
        // it. canAdd() is checked here because a greyed "Add" still takes the press.
        if (event->button() == Qt::LeftButton && addAt(event->position().toPoint()) == pressed && canAdd())
            emit applyRequested(pressed);
        // QListView never saw the press, so it is not given the release either.
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void EffectsListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // The second click of a double click on "Add" is a second press of the button.
    if (event->button() == Qt::LeftButton && addAt(at) >= 0) {
        // Qt sends a double click in place of the second press. Without recording it here the
        // second release would find -1, and two quick clicks on "Add" would make one request
        // instead of two.
        pressedAdd_ = addAt(at);
        return;
    }
    QListView::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(at);
    if (event->button() == Qt::LeftButton && index.isValid())
        emit applyRequested(index.row());
}

void EffectsListView::startDrag(Qt::DropActions)
{
    // The base class made the pressed row current, so this is the row under the drag. A press on
    // "Add" never reached it and starts no drag.
    const QModelIndex index = currentIndex();
    dragRow(this, index, dragData(index), DragHold::corner);
}

} // namespace tx
