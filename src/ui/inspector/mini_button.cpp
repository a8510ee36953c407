/*
 * Paints an icon over a rounded well that darkens while the button is held down; a new look
 * replaces only the icon's ink.
 */
#include "ui/inspector/mini_button.h"

#include "ui/kit/icon_painter.h"
#include "ui/theme/look.h"
#include "ui/theme/tfonts.h"

#include <QPainter>
#include <QPainterPath>

namespace tx {

namespace {

constexpr double iconSide = 9; // points

} // namespace

MiniButton::MiniButton(const QString& symbol, const Look& look, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(symbol)
    , ink_(look.soft)
{
    setAccessibleName(symbol);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A click leaves the keyboard focus where it was, for example in a text field.
    setFocusPolicy(Qt::NoFocus);
}

void MiniButton::setLook(const Look& look)
{
    ink_ = look.soft;
    update();
}

QSize MiniButton::sizeHint() const
{
    return QSize(20, 18);
}

void MiniButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath well;
    well.addRoundedRect(QRectF(rect()), 4, 4);
    // Alpha 77 of 255 is about 30 %, and 120 about 47 %.
    p.fillPath(well, QColor(0, 0, 0, isDown() ? 120 : 77));
    // At 20 × 18 points the icon starts at 5.5, 4.5.
    const QRectF box((width() - iconSide) / 2, (height() - iconSide) / 2, iconSide, iconSide);
    IconPainter::paint(p, box, symbol_, ink_);
}

} // namespace tx
