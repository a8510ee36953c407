/*
 * Draws a one-line maker credit that acts as a link. The same text and font serve both measuring
 * and painting, so the fixed size fits what is drawn; a click hands the maker's address to the
 * openUrl callback.
 */
#include "ui/window/brand_credit.h"

#include "ui/theme/tfonts.h"
#include "ui/window/brand.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace tx {

BrandCredit::BrandCredit(const Look& look, std::function<void(const QUrl&)> openUrl, QWidget* parent)
    : QWidget(parent)
    , look_(look)
    , openUrl_(std::move(openUrl))
{
    setCursor(Qt::PointingHandCursor);
    setToolTip(Brand::domain());
    setAccessibleName(QStringLiteral("By Kalmora, KLMR. Opens ") + Brand::domain());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BrandCredit::setLook(const Look& look)
{
    look_ = look;
    updateGeometry();
    update();
}

QString BrandCredit::text()
{
    return QStringLiteral("by ") + Brand::maker + QStringLiteral(" · ") + Brand::shortName;
}

QFont BrandCredit::textFont() const
{
    QFont f = TFonts::body(9.5, QFont::Black);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return f;
}

QSize BrandCredit::sizeHint() const
{
    const QFontMetricsF m(textFont());
    // Rounded up with 2 points to spare, so the last letter is not cut: a measured 101.3 gives a
    // width of 104.
    return QSize(int(std::ceil(m.horizontalAdvance(text()))) + 2, int(std::ceil(m.height())));
}

void BrandCredit::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(textFont());
    p.setPen(look_.accent);
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

void BrandCredit::mouseReleaseEvent(QMouseEvent* event)
{
    // Acts on release, and only inside the widget, so a press can be called off by dragging away.
    // An empty callback makes the click do nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && openUrl_)
        openUrl_(Brand::site());
}

} // namespace tx
