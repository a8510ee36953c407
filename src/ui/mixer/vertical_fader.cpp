/*
 * Maps the fader's height onto a gain, drawing the value and turning pointer positions into new
 * ones. The y axis runs downwards, so the top edge is 2 and the bottom edge 0; painting, pointer
 * input and the field's place share that one mapping, so the cap's centre lands under the pointer.
 */
#include "ui/mixer/vertical_fader.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace tx {

namespace {

QColor alpha(QColor c, double a)
{
    c.setAlphaF(float(a));
    return c;
}

} // namespace

VerticalFader::VerticalFader(double value, const Look& look, QWidget* parent)
    : ValueControl(value, 0, 2, look, parent)
{
    setFixedWidth(faderWidth);
    setToolTip(QStringLiteral("Drag to set the level. Double-click for 0 dB."));
}

double VerticalFader::valueAt(double y, double h)
{
    if (h <= 0)
        return 0;
    // The inverse of yFor() inside the travel: at y 50 in a height of 200 this gives 2 · (1 −
    // 0.25) = 1.5, and yFor(1.5, 200) gives 50 again.
    return std::clamp(2 * (1 - y / h), 0.0, 2.0);
}

double VerticalFader::yFor(double value, double h)
{
    return (1 - value / 2) * h;
}

std::optional<double> VerticalFader::pressedValue(QPointF at, bool)
{
    return valueAt(at.y(), height());
}

double VerticalFader::draggedValue(QPointF at, bool)
{
    return valueAt(at.y(), height());
}

QRect VerticalFader::fieldRect() const
{
    const int band = std::min(22, height());
    const int y = int(std::lround(yFor(std::clamp(value(), 0.0, 2.0), height()))) - band / 2;
    // The band is never taller than the fader, which keeps the clamp's upper bound at 0 or more.
    // With a height of 200 and value 2, y starts at −11 and is held at 0.
    return {0, std::clamp(y, 0, height() - band), width(), band};
}

void VerticalFader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double h = height();
    const double cx = width() / 2.0;
    for (int i = 0; i <= 8; ++i) {
        const double w = i == 4 ? 26 : 12;
        p.fillRect(QRectF(cx - w / 2, i * h / 8, w, 1), alpha(look_.soft, i == 4 ? 0.9 : 0.35));
    }
    QPainterPath slot;
    slot.addRoundedRect(QRectF(cx - 3, 0, 6, h), 3, 3);
    p.fillPath(slot, QColor(0, 0, 0, 191));
    p.setPen(QPen(alpha(look_.soft, 0.45), 1));
    p.drawPath(slot);
    const double y = yFor(value(), h);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(cx - 2, y, 4, std::max(0.0, h - y)), 3, 3);
    // A value below 0 puts y under the bottom edge; the maximum keeps the bar's height from going
    // negative.
    p.fillPath(bar, alpha(look_.accent, 0.55));
    const QRectF cap(cx - 16, y - 9, 32, 18);
    QPainterPath capPath;
    capPath.addRoundedRect(cap, 3, 3);
    p.fillPath(capPath.translated(0, 1), QColor(0, 0, 0, 153));
    QLinearGradient face(cap.topLeft(), cap.bottomLeft());
    face.setColorAt(0, look_.keyTop);
    face.setColorAt(1, look_.keyBottom);
    p.fillPath(capPath, face);
    p.fillRect(QRectF(cap.left(), y - 1.5, cap.width(), 3), look_.accent);
    p.setPen(QPen(alpha(look_.soft, 0.7), 1));
    p.drawPath(capPath);
}

void VerticalFader::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    cancelGesture();
    // Given outright, not computed from the pointer, since the press before a double-click may
    // already have moved the value.
    finish(1.0);
}

} // namespace tx
