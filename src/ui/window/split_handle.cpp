/*
 * Draws a short grip in the middle of the bar and turns a left-button drag into calls of the two
 * functions given at construction. Press, move and release share dragging_ and pressAt_, and
 * without a press first the other two do nothing.
 */
#include "ui/window/split_handle.h"

#include <QMouseEvent>
#include <QPainter>

namespace tx {

SplitHandle::SplitHandle(bool vertical, const Look& look, std::function<void(double)> onDrag,
    std::function<void()> onEnd, QWidget* parent)
    : QWidget(parent)
    , vertical_(vertical)
    , look_(look)
    , onDrag_(std::move(onDrag))
    , onEnd_(std::move(onEnd))
{
    setCursor(vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
}

void SplitHandle::setLook(const Look& look)
{
    look_ = look;
    update();
}

void SplitHandle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QColor grip = look_.line;
    grip.setAlphaF(dragging_ ? 0.9 : 0.5);
    const QRectF r = rect();
    const QRectF bar = vertical_ ? QRectF(r.center().x() - 1, r.center().y() - 15, 2, 30)
                                 : QRectF(r.center().x() - 15, r.center().y() - 1, 30, 2);
    p.fillRect(bar, grip);
}

void SplitHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = true;
    // Global position, because the bar may itself move as its panes resize. Pressed at 400, a
    // pointer at 430 reports 30, and back at 390 it reports -10.
    pressAt_ = vertical_ ? event->globalPosition().x() : event->globalPosition().y();
    update();
}

void SplitHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    const double at = vertical_ ? event->globalPosition().x() : event->globalPosition().y();
    if (onDrag_)
        onDrag_(at - pressAt_);
}

void SplitHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging_ || event->button() != Qt::LeftButton)
        return;
    // Cleared before onEnd_ runs, so that a move arriving during that call reports nothing.
    dragging_ = false;
    if (onEnd_)
        onEnd_();
    update();
}

} // namespace tx
