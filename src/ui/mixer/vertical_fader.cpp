#include "ui/mixer/vertical_fader.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace tx {

namespace {

QColor alpha(QColor c, double a)
{
    c.setAlphaF(float(a));
    return c;
}

} // namespace

VerticalFader::VerticalFader(double value, const Look& look, QWidget* parent)
    : QWidget(parent)
    , value_(value)
    , look_(look)
{
    setFixedWidth(faderWidth);
    setToolTip(QStringLiteral("Drag to set the level. Double-click for 0 dB."));
}

void VerticalFader::setLook(const Look& look)
{
    look_ = look;
    update();
}

void VerticalFader::setValue(double value)
{
    if (value == value_)
        return;
    value_ = value;
    update();
}

double VerticalFader::valueAt(double y, double h)
{
    if (h <= 0)
        return 0;
    return std::clamp(2 * (1 - y / h), 0.0, 2.0);
}

double VerticalFader::yFor(double value, double h)
{
    return (1 - value / 2) * h;
}

void VerticalFader::write(double value)
{
    if (value == value_)
        return;
    value_ = value;
    update();
    emit valueChanged(value);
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
    const double y = yFor(value_, h);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(cx - 2, y, 4, std::max(0.0, h - y)), 3, 3);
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

void VerticalFader::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = true;
    emit pressed();
    write(valueAt(event->position().y(), height()));
}

void VerticalFader::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_)
        write(valueAt(event->position().y(), height()));
}

void VerticalFader::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging_ || event->button() != Qt::LeftButton)
        return;
    dragging_ = false;
    emit released();
}

void VerticalFader::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = false;
    write(1.0);
}

} // namespace tx
