/*
 * Draws a two-state letter key from colours and sizes stored at construction. setOn() and
 * setLook() only store the new value and request a repaint; paintEvent() reads them when Qt next
 * draws the key.
 */
#include "ui/mixer/toggle_key.h"

#include "ui/theme/tfonts.h"

#include <QPainter>
#include <QPainterPath>

namespace tx {

ToggleKey::ToggleKey(
    const QString& title, QColor lit, QSize size, double fontSize, const Look& look, QWidget* parent)
    : QAbstractButton(parent)
    , lit_(lit)
    , size_(size)
    , fontSize_(fontSize)
    , look_(look)
{
    setText(title);
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    // A title other than "M" is announced as Solo, so a third kind of key would need its own case
    // here.
    setAccessibleName(title == QStringLiteral("M") ? QStringLiteral("Mute") : QStringLiteral("Solo"));
}

void ToggleKey::setLook(const Look& look)
{
    look_ = look;
    update();
}

void ToggleKey::setOn(bool on)
{
    if (on == on_)
        return;
    on_ = on;
    setAccessibleDescription(on ? QStringLiteral("on") : QStringLiteral("off"));
    update();
}

void ToggleKey::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 4, 4);
    p.fillPath(path, on_ ? lit_ : QColor(0, 0, 0, 102));
    p.setFont(TFonts::body(fontSize_, QFont::Black));
    p.setPen(on_ ? QColor(Qt::black) : look_.soft);
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace tx
