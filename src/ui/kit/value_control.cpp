#include "ui/kit/value_control.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

namespace tx {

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
    if (value == value_)
        return;
    value_ = value;
    valueShown();
    update();
}

void ValueControl::setRange(double lo, double hi)
{
    if (lo == lo_ && hi == hi_)
        return;
    lo_ = lo;
    hi_ = hi;
    update();
}

double ValueControl::clamped(double value) const
{
    return std::clamp(value, lo_, std::max(lo_, hi_));
}

bool ValueControl::write(double value)
{
    if (value == value_)
        return false;
    setValue(value);
    emit valueChanged(value_);
    return true;
}

bool ValueControl::finish(double value)
{
    if (!write(value))
        return false;
    emit committed(value_);
    return true;
}

void ValueControl::stepBy(int direction, double parts)
{
    finish(clamped(value_ + direction * (hi_ - lo_) / parts));
}

double ValueControl::draggedValue(QPointF at, bool fine)
{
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
    if (field_)
        closeField(true);
    const bool fine = event->modifiers() & Qt::ShiftModifier;
    gestureStart_ = value_;
    dragging_ = true;
    pressAt_ = event->position();
    emit pressed();
    if (const std::optional<double> jump = pressedValue(pressAt_, fine))
        write(clamped(*jump));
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
    if (moving_ && fine == fine_)
        write(clamped(draggedValue(event->position(), fine)));
    cancelGesture();
    event->accept();
    emit released();
    if (value_ != gestureStart_)
        emit committed(value_);
}

void ValueControl::openField()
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
    const int decimals = std::clamp(4 - int(std::floor(std::log10(span))), 0, 6);
    QString text = QString::number(value_, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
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
    if (!field_)
        return;
    QLineEdit* field = field_;
    field_ = nullptr; // hiding it below ends its editing a second time
    QString text = field->text().trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double typed = text.toDouble(&ok); // C locale, whatever the user's region
    field->hide();
    field->deleteLater();
    setFocus(Qt::OtherFocusReason);
    if (apply && ok && std::isfinite(typed))
        finish(clamped(typed));
}

bool ValueControl::eventFilter(QObject* watched, QEvent* event)
{
    // A click or a double-click on a read-out: the second press of a double-click finds the field
    // open and selects its text again.
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && watched != field_
        && readouts_.contains(qobject_cast<QWidget*>(watched))) {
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
        field_->setGeometry(rect());
}

} // namespace tx
