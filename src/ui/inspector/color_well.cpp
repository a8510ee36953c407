/*
 * Paints the current colour as a rounded swatch and turns a click into a request for a new one.
 * The click handler stores the answer through setColor() before it emits picked(), so a listener
 * that reads color() already sees the new value.
 */
#include "ui/inspector/color_well.h"

#include <QPainter>
#include <QPainterPath>

namespace tx {

ColorWell::ColorWell(const QColor& color, Chooser choose, const Look& look, QWidget* parent)
    : QAbstractButton(parent)
    , color_(color)
    , choose_(std::move(choose))
    , look_(look)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!choose_)
            return;
        if (const std::optional<QColor> c = choose_(color_, this)) {
            setColor(*c);
            emit picked(*c);
        }
    });
}

void ColorWell::setLook(const Look& look)
{
    look_ = look;
    update();
}

void ColorWell::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
}

QSize ColorWell::sizeHint() const
{
    return QSize(44, 20);
}

void ColorWell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a unit inward on each side keeps the 1-wide outline inside the widget: at 44 by 20 the
    // box runs from 0.5 to 43.5 across.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 4, 4);
    p.save();
    p.setClipPath(shape);
    // A checkerboard of 5-point squares shows through a translucent colour.
    p.fillRect(box, Qt::white);
    for (int y = 0; y * 5 < height(); ++y)
        for (int x = 0; x * 5 < width(); ++x)
            if ((x + y) % 2)
                p.fillRect(QRectF(x * 5, y * 5, 5, 5), QColor(0xCC, 0xCC, 0xCC));
    p.fillRect(box, color_);
    // Drops the clip, which would otherwise cut off the outer half of the outline.
    p.restore();
    p.setPen(QPen(look_.line, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

} // namespace tx
