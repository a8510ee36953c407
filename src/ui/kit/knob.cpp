/*
 * Draws a rotary control and turns values into dial positions, angles and captions. Painting goes
 * from value() through position() to the arc length and through pointerAngle() to the pointer, so
 * both show the same place on the sweep. The value and its bounds are read from the ValueControl
 * base; arrow keys reach it through step(), and a value set from outside goes through adjust().
 */
#include "ui/kit/knob.h"

#include "ui/kit/knob_accessible.h"
#include "ui/theme/tfonts.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace tx {

namespace {

constexpr double captionSpacing = 3;
constexpr double trackWidth = 3;
// Room around the dial for the overhanging track and half its line width.
constexpr double margin = Knob::trackOverhang + trackWidth / 2;

} // namespace

Knob::Knob(const QString& label, double value, double lo, double hi, const Look& look, QWidget* parent)
    : ValueControl(value, lo, hi, look, parent)
    , label_(label)
{
    // Registers the accessibility factory with the first knob, before assistive technology can ask
    // about it.
    KnobAccessible::install();
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label);
    setAccessibleDescription(valueText());
    setCursor(Qt::SizeVerCursor);
}

void Knob::setLabel(const QString& label)
{
    if (label == label_)
        return;
    label_ = label;
    updateGeometry();
    update();
}

void Knob::valueShown()
{
    setAccessibleDescription(valueText());
}

double Knob::position(double value, double lo, double hi)
{
    // For 0.25 in -1...1 this is 1.25 / 2 = 0.625. The floor on the divisor also covers bounds
    // given in reverse.
    return (value - lo) / std::max(hi - lo, 0.0001);
}

double Knob::dragged(double start, double dy, double lo, double hi)
{
    // Up is negative in widget coordinates, hence the minus: from 0.5 in 0...1, dy = -30 adds 30 /
    // 150 and gives 0.7. The inner max keeps the upper limit from falling below the lower one, for
    // which std::clamp is undefined.
    return std::clamp(start + (dy / -dragSpan) * (hi - lo), lo, std::max(lo, hi));
}

double Knob::stepped(double value, int direction, double lo, double hi)
{
    return std::clamp(value + direction * (hi - lo) / 20.0, lo, std::max(lo, hi));
}

double Knob::pointerAngle(double value, double lo, double hi)
{
    // The 270° sweep is centred on straight up: position 0.625 gives 168.75 - 135 = 33.75°.
    return position(value, lo, hi) * 270.0 - 135.0;
}

QString Knob::valueText() const
{
    return QString::asprintf("%.2f", value());
} // asprintf: C locale

QFont Knob::captionFont() const
{
    return TFonts::body(9, QFont::Bold);
}

QRectF Knob::dialRect() const
{
    return QRectF((width() - dialSize) / 2, margin, dialSize, dialSize);
}

QSize Knob::sizeHint() const
{
    const QFontMetricsF fm(captionFont());
    // The dial needs 30 + 2 × 5.5 = 41 points; a longer caption widens the control, and dialRect()
    // keeps the dial centred in it.
    const double w = std::max(dialSize + 2 * margin, fm.horizontalAdvance(label_));
    const double h = dialSize + 2 * margin + captionSpacing + fm.height();
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

void Knob::step(int direction)
{
    stepBy(direction, 20);
}

void Knob::adjust(double value)
{
    finish(value);
}

void Knob::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF dial = dialRect();
    const QPointF centre = dial.center();

    // The highlight sits at the corner of the dial's square, so the dial's middle, about 21.2
    // points away, is already close to the dark stop at 22.
    QRadialGradient cap(dial.topLeft(), 22);
    cap.setColorAt(2.0 / 22.0, Look::c(0x5A5F66));
    cap.setColorAt(1.0, Look::c(0x1E2023));
    p.setPen(Qt::NoPen);
    p.setBrush(cap);
    p.drawEllipse(dial);

    // The sweep starts at the lower left (225° counter-clockwise from 3 o'clock in Qt's angles)
    // and runs clockwise through the top: 270° in all, open at the bottom.
    const QRectF track = dial.adjusted(-trackOverhang, -trackOverhang, trackOverhang, trackOverhang);
    const double pos = position(value(), lo(), hi());
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(look_.well, trackWidth, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(track, 225 * 16, -270 * 16);
    // A position below 0 would sweep the wrong way, so no value arc is drawn there. Arc angles
    // count sixteenths of a degree, negative being clockwise: position 0.5 is 135°, or -2160.
    if (pos > 0) {
        p.setPen(QPen(look_.accent, trackWidth, Qt::SolidLine, Qt::FlatCap));
        // Past the upper bound the arc runs on past the sweep, at most once around.
        p.drawArc(track, 225 * 16, -int(std::lround(std::min(pos * 270, 360.0) * 16)));
    }

    p.save();
    // With the origin at the dial's centre, the pointer can be described as if upright and then
    // turned; the restore puts the caption back in widget coordinates.
    p.translate(centre);
    p.rotate(pointerAngle(value(), lo(), hi()));
    p.fillRect(QRectF(-1, -9 - 4.5, 2, 9), look_.accent); // 2 × 9, centred 9 points above the middle
    p.restore();

    p.setFont(captionFont());
    p.setPen(look_.muted);
    const QFontMetricsF fm(p.font());
    p.drawText(QPointF((width() - fm.horizontalAdvance(label_)) / 2,
                   dial.bottom() + margin + captionSpacing + fm.ascent()),
        label_);
}

void Knob::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right:
        step(+1);
        break;
    case Qt::Key_Down:
    case Qt::Key_Left:
        step(-1);
        break;
    default:
        // QWidget ignores keys it does not use, which passes them on to the parent.
        QWidget::keyPressEvent(event);
    }
}

} // namespace tx
