/*
 * Draws a slider and turns presses, drags, keys and typed text into values. Each of these inputs
 * ends in write(), which limits the value to the range and emits moved() only if it changed;
 * setValue() and setRange() change the state silently. Drags are measured from an anchor taken at
 * the press, not from the knob's position. A double-click or Return lays a text field over the
 * slider, and closeField() is the one way out of it.
 */
#include "ui/inspector/slider_track.h"

#include <QKeyEvent>
#include <QLineEdit>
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
    // A listener of moved() may hand the same value straight back; that ends here without a
    // repaint.
    if (value == value_)
        return;
    value_ = value;
    update();
}

void SliderTrack::setRange(double lo, double hi)
{
    if (lo == lo_ && hi == hi_)
        return;
    // The value is not moved into the new range: xFor() draws it at the nearer end until the next
    // write().
    lo_ = lo;
    hi_ = hi;
    update();
}

// Gives the x of the knob's centre, which runs from knobSize / 2 to width() - knobSize / 2 so that
// the knob stays inside the widget. For a range of 0 to 100, the value 25 lies a quarter of the
// way along.
double SliderTrack::xFor(double value) const
{
    // The lower bound avoids a division by zero when both ends of the range are equal.
    const double span = std::max(hi_ - lo_, 1e-12);
    const double u = std::clamp((value - lo_) / span, 0.0, 1.0);
    const double run = std::max(width() - knobSize, 0.0);
    return knobSize / 2 + u * run;
}

double SliderTrack::valueAt(double x) const
{
    const double run = width() - knobSize;
    // A widget no wider than the knob has no positions to tell apart.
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
    // std::clamp needs its bounds in order; the max() ensures this even if hi_ is below lo_.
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
    // The groove is inset by half a knob, so its ends lie where the knob's centre stops.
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
    // Half a point inwards keeps the one-point outline within the knob's rectangle.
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
    // Typed text is applied first, so the values remembered below already include it.
    if (field_)
        closeField(true);
    const double x = event->position().x();
    const bool fine = event->modifiers() & Qt::ShiftModifier;
    beforePress_ = value_;
    dragging_ = true;
    // A press on the knob takes it where it is; a fine press never jumps.
    if (!fine && std::abs(x - xFor(value_)) > knobSize / 2)
        write(valueAt(x));
    // Taken after the possible jump, so the drag goes on from the value under the pointer. After a
    // press on the knob the pointer keeps its offset from the centre.
    anchorX_ = x;
    anchorValue_ = value_;
    fine_ = fine;
    event->accept();
}

double SliderTrack::dragged(double x, bool fine)
{
    // Pressing or releasing Shift starts a new anchor here; otherwise the whole distance so far
    // would be rescaled and the knob would jump.
    if (fine != fine_) {
        anchorX_ = x;
        anchorValue_ = value_;
        fine_ = fine;
    }
    const double run = std::max(width() - knobSize, 1.0);
    // With a range of 0 to 100 over a run of 200 points, each point is worth 0.5, so 20 points add
    // 10; a fine drag multiplies that by fineSpeed.
    const double perPoint = (hi_ - lo_) / run * (fine ? fineSpeed : 1.0);
    // The result may lie outside the range. As write() limits only the value and not the anchor, a
    // pointer that overshot the end must come back before the knob moves again.
    return anchorValue_ + (x - anchorX_) * perPoint;
}

void SliderTrack::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return QWidget::mouseMoveEvent(event);
    write(dragged(event->position().x(), event->modifiers() & Qt::ShiftModifier));
    event->accept();
}

void SliderTrack::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragging_ && event->button() == Qt::LeftButton)
        write(dragged(event->position().x(), event->modifiers() & Qt::ShiftModifier));
    dragging_ = false;
    event->accept();
}

void SliderTrack::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    // With this off, the release that ends the double-click writes nothing.
    dragging_ = false;
    // The first click of the two may have moved the knob to the pointer; the typed value starts
    // from where it was.
    write(beforePress_);
    openField();
    event->accept();
}

void SliderTrack::openField()
{
    if (!field_) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("sliderField"));
        field->setAlignment(Qt::AlignCenter);
        field->setFrame(false);
        field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; "
                                            "border-radius: 4px; padding: 0 4px; }")
                                 .arg(look_.well.name(), look_.text.name(), look_.accent.name()));
        field->installEventFilter(this);
        // Leaving the field for another control sets the value, as Return does (eventFilter()).
        connect(field, &QLineEdit::editingFinished, this, [this] { closeField(true); });
        field_ = field;
    }
    // Enough decimals to show a hundredth of a step of the keys, without trailing zeros.
    const double span = std::max(std::abs(hi_ - lo_), 1e-9);
    // A span of 1 gives 4 decimals, since its key step is 0.01; a span of 300 gives 2, since
    // floor(log10(300)) is 2.
    const int decimals = std::clamp(4 - int(std::floor(std::log10(span))), 0, 6);
    QString text = QString::number(value_, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        // Only done after a decimal point, as 300 would otherwise shrink to 3. "0.5000" becomes
        // "0.5", and "2.00" becomes "2".
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    field_->setText(text);
    field_->setGeometry(rect());
    field_->show();
    field_->setFocus(Qt::OtherFocusReason);
    field_->selectAll();
}

void SliderTrack::closeField(bool apply)
{
    if (!field_)
        return;
    QLineEdit* field = field_;
    field_ = nullptr; // hiding it below ends its editing a second time
    QString text = field->text().trimmed();
    // Lets "0,5" be read as 0.5; text such as "1,234.5" gets two points, does not parse and leaves
    // the value alone.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double typed = text.toDouble(&ok); // C locale, whatever the user's region
    field->hide();
    // Deletion is deferred because this can run inside the field's own signal or event, while the
    // field is still in use.
    field->deleteLater();
    setFocus(Qt::OtherFocusReason);
    if (apply && ok && std::isfinite(typed))
        write(typed);
}

bool SliderTrack::eventFilter(QObject* watched, QEvent* event)
{
    // Taken here, so that the key does not go on to the slider (whose Return opens the field).
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Escape drops the text; Return and Enter apply it.
            closeField(key != Qt::Key_Escape);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SliderTrack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (field_)
        field_->setGeometry(rect());
}

void SliderTrack::keyPressEvent(QKeyEvent* event)
{
    const double span = hi_ - lo_;
    // For a range of 0 to 300 an arrow key moves by 3, or by 0.3 with Shift, and a page key by 30.
    const double step = span / ((event->modifiers() & Qt::ShiftModifier) ? 1000 : 100);
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up:
        write(value_ + step);
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        write(value_ - step);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        openField();
        break;
    case Qt::Key_PageUp:
        write(value_ + span / 10);
        break;
    case Qt::Key_PageDown:
        write(value_ - span / 10);
        break;
    default:
        // The base class ignores keys it does not use, which lets them pass on to the parent.
        QWidget::keyPressEvent(event);
    }
}

} // namespace tx
