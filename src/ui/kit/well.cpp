/*
 * Fills a rounded rectangle with a see-through version of the look's well colour, taken from the
 * widget's own copy of the look.
 */
#include "ui/kit/well.h"

#include <QPainter>

namespace tx {

Well::Well(const Look& look, QWidget* parent)
    : QWidget(parent)
    , look_(look)
{
}

void Well::setLook(const Look& look)
{
    look_ = look;
    update();
}

void Well::paint(QPainter& painter, const QRectF& rect, const Look& look)
{
    QColor fill = look.well;
    fill.setAlphaF(opacity);
    // The painter may belong to another view, so its hints, pen and brush are put back afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

void Well::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, QRectF(rect()), look_);
}

} // namespace tx
