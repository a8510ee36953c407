/*
 * Centres one named icon in a fixed-size button and draws it through IconPainter. Changing the
 * icon or the colour just schedules a repaint.
 */
#include "ui/kit/icon_button.h"

#include "ui/kit/icon_painter.h"

#include <QPainter>
#include <cmath>

namespace tx {

IconButton::IconButton(const QString& icon, double iconSize, const QColor& color, QWidget* parent)
    : QAbstractButton(parent)
    , icon_(icon)
    , iconSize_(iconSize)
    , color_(color)
{
    setAccessibleName(icon);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IconButton::setIcon(const QString& icon)
{
    if (icon == icon_)
        return;
    // The accessible name follows the icon while it still equals the old icon's name; a name set
    // by the caller is kept. The test therefore has to precede the assignment to icon_.
    if (accessibleName() == icon_)
        setAccessibleName(icon);
    icon_ = icon;
    update();
}

void IconButton::setColor(const QColor& color)
{
    color_ = color;
    update();
}

QSize IconButton::sizeHint() const
{
    // Rounds up and adds 3 points on each side: 11.5 gives 12 + 6 = 18.
    const int side = int(std::ceil(iconSize_)) + 6;
    return QSize(side, side);
}

void IconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QColor c = color_;
    // While pressed, the icon is drawn at 60 % of its colour's own alpha.
    if (isDown())
        c.setAlphaF(c.alphaF() * 0.6f);
    const QRectF box((width() - iconSize_) / 2, (height() - iconSize_) / 2, iconSize_, iconSize_);
    IconPainter::paint(p, box, icon_, c);
}

} // namespace tx
