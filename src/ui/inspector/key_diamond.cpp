/*
 * Draws a small diamond button whose shape and colour come from two separate flags. setState()
 * stores the flags and asks for a repaint, and painting takes its colour from color(). The button
 * does not change the flags on a click; it relies on its owner to set them.
 */
#include "ui/inspector/key_diamond.h"

#include <QPainter>
#include <QPainterPath>

namespace tx {

KeyDiamond::KeyDiamond(const QString& label, const Look& look, QWidget* parent)
    : QAbstractButton(parent)
    , look_(look)
{
    setAccessibleName(QStringLiteral("Keyframe for ") + label);
    setCursor(Qt::PointingHandCursor);
    // Reachable with Tab, but a click does not take the keyboard focus from another control.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KeyDiamond::setLook(const Look& look)
{
    look_ = look;
    update();
}

void KeyDiamond::setState(bool filled, bool animated)
{
    // Repeated refreshes with the same state cause no repaint.
    if (filled == filled_ && animated == animated_)
        return;
    filled_ = filled;
    animated_ = animated;
    update();
}

QString KeyDiamond::symbol() const
{
    return filled_ ? QStringLiteral("diamond.fill") : QStringLiteral("diamond");
}

QColor KeyDiamond::color() const
{
    // Independent of filled_: an animated value between two keys shows a hollow diamond in the
    // accent colour.
    return animated_ ? look_.accent : look_.muted;
}

QSize KeyDiamond::sizeHint() const
{
    // 10 + 6 gives a 16-point square, leaving 3 points around the symbol.
    return QSize(int(symbolSize) + 6, int(symbolSize) + 6);
}

void KeyDiamond::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    const double r = symbolSize / 2;
    QPainterPath diamond;
    diamond.moveTo(c.x(), c.y() - r);
    diamond.lineTo(c.x() + r, c.y());
    diamond.lineTo(c.x(), c.y() + r);
    diamond.lineTo(c.x() - r, c.y());
    diamond.closeSubpath();
    if (filled_) {
        p.fillPath(diamond, color());
        return;
    }
    // The bold weight of the hollow symbol: a 1.6-point outline inside the same outer shape.
    p.setPen(QPen(color(), 1.6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    // Half the pen's width, as a stroke is centred on its path: with r = 5 the corners of the path
    // lie 4.2 from the centre.
    const double inset = 0.8;
    QPainterPath inner;
    inner.moveTo(c.x(), c.y() - r + inset);
    inner.lineTo(c.x() + r - inset, c.y());
    inner.lineTo(c.x(), c.y() + r - inset);
    inner.lineTo(c.x() - r + inset, c.y());
    inner.closeSubpath();
    p.drawPath(inner);
}

} // namespace tx
