#include "ui/inspector/slider_track.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace tx {

SliderTrack::SliderTrack(double value, double lo, double hi, const Look& look, QWidget* parent)
    : QWidget(parent)
    , value_(value)
    , lo_(lo)
    , hi_(hi)
    , look_(look)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void SliderTrack::setLook(const Look& look)
{
    look_ = look;
    update();
}

void SliderTrack::setValue(double value)
{
    if (value == value_)
        return;
    value_ = value;
    update();
}

void SliderTrack::setRange(double lo, double hi)
{
    if (lo == lo_ && hi == hi_)
        return;
    lo_ = lo;
    hi_ = hi;
    update();
}

double SliderTrack::xFor(double value) const
{
    const double span = std::max(hi_ - lo_, 1e-12);
    const double u = std::clamp((value - lo_) / span, 0.0, 1.0);
    const double run = std::max(width() - knobSize, 0.0);
    return knobSize / 2 + u * run;
}

double SliderTrack::valueAt(double x) const
{
    const double run = width() - knobSize;
    if (run <= 0)
        return lo_;
    const double u = std::clamp((x - knobSize / 2) / run, 0.0, 1.0);
    return lo_ + u * (hi_ - lo_);
}

QSize SliderTrack::sizeHint() const
{
    return QSize(120, int(knobSize) + 4);
}

QSize SliderTrack::minimumSizeHint() const
{
    return QSize(int(knobSize) * 3, int(knobSize) + 4);
}

void SliderTrack::write(double value)
{
    value = std::clamp(value, lo_, std::max(lo_, hi_));
    if (value == value_)
        return;
    setValue(value);
    emit moved(value_);
}

void SliderTrack::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double cy = height() / 2.0;
    const QRectF track(knobSize / 2, cy - trackHeight / 2, std::max(width() - knobSize, 0.0), trackHeight);
    QPainterPath groove;
    groove.addRoundedRect(track, trackHeight / 2, trackHeight / 2);
    p.fillPath(groove, look_.well);
    const double x = xFor(value_);
    QPainterPath filled;
    filled.addRoundedRect(
        QRectF(track.left(), track.top(), x - track.left(), trackHeight), trackHeight / 2, trackHeight / 2);
    p.fillPath(filled, isEnabled() ? look_.accent : look_.muted);

    const QRectF knob(x - knobSize / 2, cy - knobSize / 2, knobSize, knobSize);
    QLinearGradient face(knob.topLeft(), knob.bottomLeft());
    face.setColorAt(0, look_.keyTop);
    face.setColorAt(1, look_.keyBottom);
    p.setPen(QPen(look_.line, 1));
    p.setBrush(face);
    p.drawEllipse(knob.adjusted(0.5, 0.5, -0.5, -0.5));
    if (hasFocus()) {
        p.setPen(QPen(look_.accent, 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(knob.adjusted(-1, -1, 1, 1));
    }
}

void SliderTrack::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    dragging_ = true;
    write(valueAt(event->position().x()));
    event->accept();
}

void SliderTrack::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return QWidget::mouseMoveEvent(event);
    write(valueAt(event->position().x()));
    event->accept();
}

void SliderTrack::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragging_ && event->button() == Qt::LeftButton)
        write(valueAt(event->position().x()));
    dragging_ = false;
    event->accept();
}

void SliderTrack::keyPressEvent(QKeyEvent* event)
{
    const double span = hi_ - lo_;
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up:
        write(value_ + span / 100);
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        write(value_ - span / 100);
        break;
    case Qt::Key_PageUp:
        write(value_ + span / 10);
        break;
    case Qt::Key_PageDown:
        write(value_ - span / 10);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace tx
