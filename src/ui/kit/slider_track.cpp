/*
 * Places, draws and reads a horizontal slider on top of ValueControl, which runs the gesture and
 * asks back here where a press jumps to and what a point of travel is worth. Painting goes from
 * value to x through xFor(), a press on the groove goes back through valueAt(), and both work on
 * the run of the knob's centre, width minus knobSize. If one of them used another run, the knob
 * would no longer land under the pointer. Keys and double-clicks end in the base's stepBy(),
 * finish() and openField().
 */
#include "ui/kit/slider_track.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace tx {

SliderTrack::SliderTrack(double value, double lo, double hi, const Look& look, QWidget* parent)
    : ValueControl(value, lo, hi, look, parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

double SliderTrack::xFor(double value) const
{
    // The floor keeps an empty range, lo equal to hi, from dividing by zero.
    const double span = std::max(hi() - lo(), 1e-12);
    const double u = std::clamp((value - lo()) / span, 0.0, 1.0);
    const double run = std::max(width() - knobSize, 0.0);
    // With a width of 114 and a range of 0 to 10 the run is 100, so 2.5 lands at 7 + 25 = 32.
    return knobSize / 2 + u * run;
}

double SliderTrack::valueAt(double x) const
{
    const double run = width() - knobSize;
    if (run <= 0)
        return lo();
    const double u = std::clamp((x - knobSize / 2) / run, 0.0, 1.0);
    return lo() + u * (hi() - lo());
}

QSize SliderTrack::sizeHint() const
{
    return QSize(120, int(knobSize) + 4);
}

QSize SliderTrack::minimumSizeHint() const
{
    return QSize(int(knobSize) * 3, int(knobSize) + 4);
}

double SliderTrack::valuePerPoint() const
{
    return (hi() - lo()) / std::max(width() - knobSize, 1.0);
}

std::optional<double> SliderTrack::pressedValue(QPointF at, bool fine)
{
    // Taken before the base writes the jump. The second press of a double-click arrives in
    // mouseDoubleClickEvent() instead, so it does not overwrite this.
    beforePress_ = value();
    // A press on the knob takes it where it is; a fine press never jumps.
    if (!fine && std::abs(at.x() - xFor(value())) > knobSize / 2)
        return valueAt(at.x());
    return std::nullopt;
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
    const double x = xFor(value());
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
        // The ring reaches one point past the knob, within the 4 points of extra height that
        // sizeHint() asks for.
        p.drawEllipse(knob.adjusted(-1, -1, 1, 1));
    }
}

void SliderTrack::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    cancelGesture();
    // The first click of the two may have moved the knob to the pointer; the typed value starts
    // from where it was.
    finish(beforePress_);
    // Opened after the restore, so that the field starts with the restored value.
    openField();
    event->accept();
}

void SliderTrack::keyPressEvent(QKeyEvent* event)
{
    const double parts = (event->modifiers() & Qt::ShiftModifier) ? 1000 : 100;
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up:
        stepBy(+1, parts);
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        stepBy(-1, parts);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        openField();
        break;
    case Qt::Key_PageUp:
        stepBy(+1, 10);
        break;
    case Qt::Key_PageDown:
        stepBy(-1, 10);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace tx
