/*
 * Draws a caption twice, a dark copy slightly higher and then the coloured letters over it, which
 * gives the engraved edge. Measuring and painting share labelFont() and shownText(), so the letter
 * spacing and upper case are counted in the size. A new text renews the accessible name, the
 * layout and the picture.
 */
#include "ui/kit/label2.h"

#include "ui/theme/tfonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace tx {

Label2::Label2(const QString& text, const Look& look, double size, QWidget* parent)
    : QWidget(parent)
    , text_(text)
    , look_(look)
    , size_(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void Label2::setLook(const Look& look)
{
    look_ = look;
    updateGeometry();
    update();
}

void Label2::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    // Assistive technology gets the text in its own case; upper case is applied for drawing.
    setAccessibleName(text);
    updateGeometry();
    update();
}

QFont Label2::labelFont() const
{
    QFont f = TFonts::body(size_, QFont::ExtraBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    return f;
}

QSize Label2::sizeHint() const
{
    const QFontMetricsF fm(labelFont());
    // One point of room for the engraved edge above the letters.
    return QSize(int(std::ceil(fm.horizontalAdvance(shownText()))) + 1, int(std::ceil(fm.height())) + 1);
}

QColor Label2::ink() const
{
    QColor ink = look_.soft;
    // Scales the alpha the colour already has: 0.5 becomes 0.4.
    ink.setAlphaF(ink.alphaF() * 0.8f);
    return ink;
}

void Label2::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(labelFont());
    const QFontMetricsF fm(p.font());
    // The letters start 1 point down, so the edge, 0.6 higher, still begins inside the widget at
    // 0.4.
    const double baseline = 1 + fm.ascent();
    p.setPen(QColor::fromRgbF(0, 0, 0, 0.6f));
    p.drawText(QPointF(0, baseline - 0.6), shownText());
    p.setPen(ink());
    p.drawText(QPointF(0, baseline), shownText());
}

} // namespace tx
