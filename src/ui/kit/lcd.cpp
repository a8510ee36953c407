/*
 * Paints a glass display and colours the read-outs placed on it. addContent() stores the wanted
 * opacity on the widget itself as a dynamic property, and colourContent() reads it back, so
 * setLook() can recolour the row from the new look without a separate list. The glass, scan lines
 * and rim are painted by the parent, beneath the child widgets.
 */
#include "ui/kit/lcd.h"

#include "ui/kit/look_palette.h"
#include "ui/theme/spacing.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace tx {

LCD::LCD(const Look& look, QWidget* parent)
    : QWidget(parent)
    , look_(look)
    , layout_(new QHBoxLayout(this))
{
    layout_->setContentsMargins(Margins::glass);
    layout_->setSpacing(Spacing::wide);
}

void LCD::setLook(const Look& look)
{
    look_ = look;
    // Layout items that hold no widget, such as spacers, return null and are skipped.
    for (int i = 0; i < layout_->count(); ++i)
        if (QWidget* w = layout_->itemAt(i)->widget())
            colourContent(w);
    update();
}

void LCD::addContent(QWidget* content, double opacity)
{
    // Must be set before colourContent() runs; a missing property would read as opacity 0.
    content->setProperty("tx.lcdOpacity", opacity);
    layout_->addWidget(content, 0, Qt::AlignVCenter);
    colourContent(content);
}

void LCD::colourContent(QWidget* content) const
{
    QColor ink = look_.lcd;
    ink.setAlphaF(float(content->property("tx.lcdOpacity").toDouble()));
    // A dimmed read-out is dimmed only as far as it still reads on the glass (4.5 to 1).
    auto seen = [this](const QColor& c) {
        const double a = c.alphaF();
        auto mix = [a](double i, double g) { return float(a * i + (1 - a) * g); };
        return QColor::fromRgbF(mix(c.redF(), look_.lcdGlass.redF()),
            mix(c.greenF(), look_.lcdGlass.greenF()), mix(c.blueF(), look_.lcdGlass.blueF()));
    };
    // Contrast is measured on the blended, opaque colour: at opacity 0.5, a channel of 0.8 over
    // 0.1 is seen as 0.45. The opacity rises in steps of 0.05 and stops at 1, even if the look's
    // colours do not reach 4.5.
    while (ink.alphaF() < 1 && contrastRatio(seen(ink), look_.lcdGlass) < 4.5)
        ink.setAlphaF(std::min(ink.alphaF() + 0.05f, 1.0f));
    QPalette pal = content->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        pal.setColor(role, ink);
    // Transparent grounds let the glass and its scan lines show behind the read-out.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Window, Qt::transparent);
    content->setPalette(pal);
    auto* glow = qobject_cast<QGraphicsDropShadowEffect*>(content->graphicsEffect());
    // The effect is made once and recoloured on later calls. The widget owns it, and setting it
    // deletes an effect of another kind.
    if (!glow) {
        glow = new QGraphicsDropShadowEffect(content);
        glow->setOffset(0, 0);
        glow->setBlurRadius(6); // Qt's radius spans about two standard deviations of a 3 pt glow
        content->setGraphicsEffect(glow);
    }
    QColor c = look_.lcd;
    c.setAlphaF(0.55f);
    glow->setColor(c);
}

int LCD::scanLineCount(int height)
{
    // Division rounded up: height 7 gives 9 / 3 = 3 lines, at 0, 3 and 6, while height 6 gives 2.
    return height <= 0 ? 0 : (height + scanLinePeriod - 1) / scanLinePeriod;
}

void LCD::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    p.save();
    p.setClipPath(shape);
    p.fillRect(rect(), look_.lcdGlass);
    const QColor line = QColor::fromRgbF(0, 0, 0, 0.22f);
    const int lines = scanLineCount(height());
    for (int i = 0; i < lines; ++i)
        p.fillRect(QRectF(0, i * scanLinePeriod, width(), 1), line);
    p.restore();
    QPainterPath rim;
    // Inset by half the 1.5-point pen, so the rim's outer side meets the widget's edge.
    rim.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
    p.strokePath(rim, QPen(Qt::black, 1.5));
}

} // namespace tx
