/*
 * Turns presses, drags, key steps and typed text into one stored value and the signals about it.
 * User changes go through write(), which stores and then emits valueChanged(); finish() adds
 * committed() for changes complete in one step, while a drag calls write() on its moves and
 * commits at the release. A drag is measured from an anchor, a pointer position and the value held
 * there, which is set again when Shift changes. The typed-value field lives from openField() to
 * closeField(), and the scale's mappings stand between its text and the stored position.
 */
#include "ui/kit/value_control.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

namespace tx {

// The value is stored as given, even outside lo … hi; clamping is left to the paths that change
// it.
ValueControl::ValueControl(double value, double lo, double hi, const Look& look, QWidget* parent)
    : QWidget(parent)
    , look_(look)
    , value_(value)
    , lo_(lo)
    , hi_(hi)
{
}

void ValueControl::setLook(const Look& look)
{
    look_ = look;
    update();
}

void ValueControl::setValue(double value)
{
    // Also ends the loop when a valueChanged() slot hands the same value straight back.
    if (value == value_)
        return;
    value_ = value;
    valueShown();
    update();
}

void ValueControl::setRange(double lo, double hi)
{
    // The value stays as it is, even if the new range no longer holds it, and no signal is sent.
    if (lo == lo_ && hi == hi_)
        return;
    lo_ = lo;
    hi_ = hi;
    update();
}

double ValueControl::clamped(double value) const
{
    // std::clamp needs its low bound not above its high one; the max turns a range of 10 to 0 into
    // 10 to 10.
    return std::clamp(value, lo_, std::max(lo_, hi_));
}

bool ValueControl::write(double value)
{
    if (value == value_)
        return false;
    // Stored before the signal, so that a slot reading value() sees the new one.
    setValue(value);
    emit valueChanged(value_);
    return true;
}

bool ValueControl::finish(double value)
{
    if (!write(value))
        return false;
    // Sends value_ rather than the argument: a valueChanged() slot may have replaced it through
    // setValue(), and that is then the value to commit.
    emit committed(value_);
    return true;
}

void ValueControl::stepBy(int direction, double parts)
{
    // In a range of 0 to 10 with 100 parts, a step up from 9.95 gives 10.05, held to 10. A further
    // step changes nothing and emits nothing.
    finish(clamped(value_ + direction * (hi_ - lo_) / parts));
}

double ValueControl::draggedValue(QPointF at, bool fine)
{
    // At 0.1 per point, 30 points from an anchor value of 2 give 5, or 2.3 in a fine drag.
    // Measuring from the anchor rather than the last move keeps rounding from adding up, and a
    // pointer that overshot the end must come back before the value moves again.
    return anchorValue_ + alongAxis(at - anchorAt_) * valuePerPoint() * (fine ? fineSpeed : 1.0);
}

void ValueControl::cancelGesture()
{
    dragging_ = false;
    moving_ = false;
}

void ValueControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Closed before gestureStart_ is read, so that a typed number is committed on its own and does
    // not count as part of this drag.
    if (field_)
        closeField(true);
    const bool fine = event->modifiers() & Qt::ShiftModifier;
    gestureStart_ = value_;
    dragging_ = true;
    pressAt_ = event->position();
    emit pressed();
    if (const std::optional<double> jump = pressedValue(pressAt_, fine))
        write(clamped(*jump));
    // Anchored after the jump, so that the drag continues from the value the press set.
    anchorAt_ = pressAt_;
    anchorValue_ = value_;
    fine_ = fine;
    moving_ = dragThreshold() <= 0;
    event->accept();
}

void ValueControl::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return QWidget::mouseMoveEvent(event);
    event->accept();
    const QPointF at = event->position();
    const bool fine = event->modifiers() & Qt::ShiftModifier;
    if (!moving_) {
        const QPointF travel = at - pressAt_;
        // Travel across the axis counts towards the threshold too. The position anchor stays at
        // the press, so the first move past the threshold includes the distance covered so far.
        if (std::max(std::abs(travel.x()), std::abs(travel.y())) < dragThreshold())
            return;
        moving_ = true;
        anchorValue_ = value_;
        fine_ = fine;
    } else if (fine != fine_) {
        // Shift pressed or let go: the drag goes on from here at the new pace.
        anchorAt_ = at;
        anchorValue_ = value_;
        fine_ = fine;
        return;
    }
    write(clamped(draggedValue(at, fine)));
}

void ValueControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging_ || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const bool fine = event->modifiers() & Qt::ShiftModifier;
    // Takes in travel since the last move event. If Shift changed in between, this is skipped: the
    // whole travel would be counted at the other pace, and the value would jump.
    if (moving_ && fine == fine_)
        write(clamped(draggedValue(event->position(), fine)));
    // Ended before the signals, so that their slots find dragging() false.
    cancelGesture();
    event->accept();
    emit released();
    // A drag that returns to its starting value commits nothing; a plain click that jumped does
    // commit.
    if (value_ != gestureStart_)
        emit committed(value_);
}

void ValueControl::setScale(Scale scale)
{
    scale_ = std::move(scale);
}

double ValueControl::shownValue() const
{
    return shownAt(value_);
}

double ValueControl::shownAt(double position) const
{
    return scale_.valueAt ? scale_.valueAt(position) : position;
}

double ValueControl::positionOf(double value) const
{
    return scale_.positionOf ? scale_.positionOf(value) : value;
}

std::optional<double> ValueControl::readTyped(const QString& text, const QList<Unit>& units, int bare)
{
    QString number = text.trimmed();
    // A number with both marks, such as "1,234.5", becomes "1.234.5" and is refused below.
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    // The longest unit the text ends with ("kHz" before "Hz").
    int unit = bare;
    qsizetype matched = 0;
    for (qsizetype i = 0; i < units.size(); ++i)
        for (const QString& name : units[i].names)
            if (name.size() > matched && number.endsWith(name, Qt::CaseInsensitive)) {
                unit = int(i);
                matched = name.size();
            }
    // With Hz worth 1 and kHz worth 1000, "2,5 khz" matches kHz by three letters, leaves 2.5 and
    // gives 2500.
    number.chop(matched);
    number = number.trimmed();
    if (number.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double n = number.toDouble(&ok); // C locale, whatever the user's region
    const double worth = unit >= 0 && unit < units.size() ? units[unit].worth : 1.0;
    const double value = n * worth;
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void ValueControl::openField()
{
    // A field already open is kept, but its text is filled in anew from the current value.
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
    const double shown = shownValue();
    int unit = scale_.unitFor ? scale_.unitFor(shown) : (scale_.units.isEmpty() ? -1 : 0);
    // The unit must have a spelling to write and a positive worth, since the shown value is
    // divided by it; otherwise the field holds a bare number.
    if (unit < 0 || unit >= scale_.units.size() || scale_.units[unit].names.isEmpty()
        || !(scale_.units[unit].worth > 0))
        unit = -1;
    fieldUnit_ = unit;
    const double worth = unit >= 0 ? scale_.units[unit].worth : 1.0;
    // Enough decimals to show a hundredth of a step of the keys, without trailing zeros.
    const double reach = std::abs(shownAt(hi_) - shownAt(lo_)) / worth;
    // A scale may have an infinite end, which falls back to a span of 1; the floor keeps an empty
    // range away from log10(0).
    const double span = std::isfinite(reach) ? std::max(reach, 1e-9) : 1.0;
    // A span of 1000 has key steps of 10, a hundredth of which is 0.1: 4 − 3 = 1 decimal. A span
    // of 1 gets 4.
    const int decimals = std::clamp(4 - int(std::floor(std::log10(span))), 0, 6);
    QString text = QString::number(shown / worth, 'f', decimals);
    // Trimmed only after a decimal point, so that "100" keeps its zeros while "3.00" becomes "3".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (unit >= 0) {
        // Gives "440 Hz" with a space but "50%" without.
        const QString& name = scale_.units[unit].names.front();
        text += (name.front().isLetter() ? QStringLiteral(" ") : QString()) + name;
    }
    fieldOpened_ = text;
    field_->setText(text);
    field_->setGeometry(fieldRect());
    field_->show();
    field_->setFocus(Qt::OtherFocusReason);
    field_->selectAll();
}

void ValueControl::typeFrom(QWidget* readout)
{
    if (!readout || readouts_.contains(readout))
        return;
    readouts_.append(readout);
    readout->installEventFilter(this);
    readout->setCursor(Qt::IBeamCursor);
    readout->setToolTip(readoutTip);
    if (toolTip().isEmpty())
        setToolTip(controlTip);
}

void ValueControl::closeField(bool apply)
{
    // Hiding the field can bring editingFinished back here; the null pointer stops that call,
    // which would otherwise apply the text after an Escape.
    if (!field_)
        return;
    QLineEdit* field = field_;
    field_ = nullptr; // hiding it below ends its editing a second time
    const QString text = field->text();
    field->hide();
    // Deleted later because this can run inside the field's own signal or key event.
    field->deleteLater();
    setFocus(Qt::OtherFocusReason);
    // The text as it opened sets nothing: its value may be rounded, and the way back from a
    // scaled value to a position may not land exactly where the control is.
    if (!apply || text == fieldOpened_)
        return;
    const std::optional<double> typed = readTyped(text, scale_.units, fieldUnit_);
    if (!typed)
        return;
    const double a = shownAt(lo_);
    const double b = shownAt(std::max(lo_, hi_));
    double held = *typed;
    // The ends are sorted because a scale may fall as the position rises. With an infinite end the
    // typed value is not held here, but the position still is below.
    if (std::isfinite(a) && std::isfinite(b))
        held = std::clamp(held, std::min(a, b), std::max(a, b));
    const double position = positionOf(held);
    if (!std::isfinite(position))
        return;
    const QPointer<ValueControl> alive(this); // a caller may let the control go from its slot
    // Set before finish(), whose slots read it through typedValue().
    typed_ = held;
    finish(clamped(position));
    if (alive)
        typed_.reset();
}

bool ValueControl::eventFilter(QObject* watched, QEvent* event)
{
    // A click or a double-click on a read-out: the second press of a double-click finds the field
    // open and selects its text again.
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && watched != field_
        && readouts_.contains(qobject_cast<QWidget*>(watched))) {
        // While disabled or in a drag the click opens nothing, yet it is still taken from the
        // read-out.
        if (isEnabled() && !dragging_)
            openField();
        return true;
    }
    // Taken here, so that the key does not go on to the control (whose Return may open the field).
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            closeField(key != Qt::Key_Escape);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ValueControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (field_)
        field_->setGeometry(fieldRect());
}

} // namespace tx
