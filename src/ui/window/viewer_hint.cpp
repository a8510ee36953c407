/*
 * Draws a symbol with one line of text below it, the pair centred in the widget as a block. Sizes
 * are worked out anew on each paint, so a resize needs no handling here.
 */
#include "ui/window/viewer_hint.h"

#include "ui/kit/icon_painter.h"
#include "ui/theme/tfonts.h"

#include <QFontMetricsF>
#include <QPainter>

namespace tx {

ViewerHint::ViewerHint(const Look& look, QWidget* parent)
    : QWidget(parent)
    , look_(look)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void ViewerHint::setLook(const Look& look)
{
    look_ = look;
    update();
}

void ViewerHint::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = TFonts::body(14);
    const QFontMetricsF metrics(font);
    const double iconSide = 40 * TFonts::scale();
    const double gap = 8;
    const double total = iconSide + gap + metrics.height();
    // With a scale of 1 and text 20 high, total is 68; in a widget 168 high the symbol starts at
    // 50 and the text at 98.
    const double top = (height() - total) / 2;
    const QRectF icon((width() - iconSide) / 2, top, iconSide, iconSide);
    IconPainter::paint(p, icon, QStringLiteral("film.stack"), look_.muted);
    p.setFont(font);
    p.setPen(look_.soft);
    p.drawText(QRectF(0, top + iconSide + gap, width(), metrics.height()),
        Qt::AlignHCenter | Qt::AlignVCenter, text);
}

} // namespace tx
