// What every control over one number shares: the value and its range, the pointer gesture (a
// press, a drag along the control's own axis, Shift for a fine drag at a tenth of the pace that
// goes on from where Shift was pressed or let go), key steps, an optional field for a typed value,
// and the signals a caller writes back from. The caller owns the value: setValue() shows a stored
// value and never emits; every change made by the user emits valueChanged(), pressed() and
// released() bracket one pointer gesture, and committed() follows once a change is finished (the
// end of a drag that changed the value, a key step, a typed value). Knob, SliderTrack and
// VerticalFader draw themselves over it. Main thread only.
#pragma once

#include "ui/kit/themed.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;

namespace tx {

class ValueControl : public QWidget, public Themed {
    Q_OBJECT
public:
    static constexpr double fineSpeed = 0.1; // of the plain drag's, while Shift is held

    // A unit a typed number may carry: its spellings (the first is the one the field writes), matched
    // whatever their case, and what one of it is worth in the control's value.
    struct Unit {
        QStringList names;
        double worth = 1;
    };
    // How a control whose position is not the value it shows (a logarithmic speed, a parameter held
    // as a fraction of its range) reads and takes that value in the typed-value field. Both mappings
    // are monotonic over the range; null ones are the identity.
    struct Scale {
        std::function<double(double)> valueAt; // position → value
        std::function<double(double)> positionOf; // value → position
        QList<Unit> units;
        // The unit the field writes a value in, which is also the unit of a number typed without
        // one (an index of units, −1 for a bare number); null: the first unit, if any.
        std::function<int(double)> unitFor;
    };

    void setLook(const Look& look) override;
    double value() const { return value_; }
    void setValue(double value);
    double lo() const { return lo_; }
    double hi() const { return hi_; }
    void setRange(double lo, double hi);
    // The value held to lo … hi (an empty or reversed range gives lo).
    double clamped(double value) const;
    bool dragging() const { return dragging_; }

    // The typed-value field while it is open; null otherwise. openField() opens it over the whole
    // control with the current value selected: Return (or leaving it) sets the typed number, held
    // to the range; Escape leaves it; what is not a number, or the text as it opened, changes
    // nothing.
    QLineEdit* field() const { return field_; }
    void openField();
    // How the field writes the position as a value and reads a typed value back (the identity with
    // no units until setScale()); shownValue() is the value for the current position.
    void setScale(Scale scale);
    double shownValue() const;
    // While a typed value is being set (during its valueChanged() and committed()): the value typed,
    // held to the control's reach, exactly as typed; none otherwise. A caller whose position cannot
    // hold it exactly stores this one.
    std::optional<double> typedValue() const { return typed_; }
    // A typed text read as a value: a decimal number (a decimal comma read as a point) and
    // optionally one of the units, a number without a unit in units[bare] (itself when bare is
    // −1 or out of the list); none when it is not such a text or not finite.
    static std::optional<double> readTyped(const QString& text, const QList<Unit>& units, int bare);
    // The number shown beside the control (a row's read-out): a click or a double-click on it opens
    // the typed-value field, and the tooltips of both say how to type a value. A tooltip the
    // control already has is kept.
    void typeFrom(QWidget* readout);
    static inline const QString controlTip
        = QStringLiteral("Drag to change it, with Shift for a finer drag. Double-click to type a value.");
    static inline const QString readoutTip
        = QStringLiteral("Click to type a value: Return sets it, Escape leaves it.");

signals:
    void valueChanged(double value);
    void pressed();
    void released();
    void committed(double value);

protected:
    ValueControl(double value, double lo, double hi, const Look& look, QWidget* parent);

    // The drag's geometry, from each control: the points the pointer travelled along the control's
    // axis (positive raises the value), and the value one such point is worth in a plain drag.
    virtual double alongAxis(QPointF translation) const = 0;
    virtual double valuePerPoint() const = 0;
    // The value a press at `at` jumps to, if it jumps.
    virtual std::optional<double> pressedValue(QPointF /*at*/, bool /*fine*/) { return std::nullopt; }
    // The value for the pointer at `at` during a drag: by default the anchor's value plus the
    // travel since the anchor, at a tenth of the pace while Shift is held.
    virtual double draggedValue(QPointF at, bool fine);
    // Points the pointer must move before a drag begins.
    virtual double dragThreshold() const { return 0; }
    // Called after the shown value changed (by setValue() or the user).
    virtual void valueShown() { }
    // Where the typed-value field opens: over the whole control unless the control says otherwise.
    virtual QRect fieldRect() const { return rect(); }

    // Sets a value the user chose, emitting valueChanged() when it differs; true if it did.
    bool write(double value);
    // A finished change (a key, a typed value, an accessibility action): write(), then committed().
    bool finish(double value);
    // A finished change by key: the value moved up (+1) or down (−1) by 1/parts of the range,
    // held to it.
    void stepBy(int direction, double parts);
    // Ends the running gesture without its release (a double-click takes over).
    void cancelGesture();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    Look look_;

private:
    void closeField(bool apply);
    double shownAt(double position) const;
    double positionOf(double value) const;

    double value_;
    double lo_;
    double hi_;
    bool dragging_ = false;
    bool moving_ = false; // the drag has passed its threshold
    QPointF pressAt_;
    // The drag's anchor: where the pointer was, and the value, when it began or Shift changed.
    QPointF anchorAt_;
    double anchorValue_ = 0;
    bool fine_ = false;
    double gestureStart_ = 0; // the value when the gesture began
    QLineEdit* field_ = nullptr; // a child: goes with the control
    QString fieldOpened_; // the field's text when it opened: returned unchanged, it changes nothing
    int fieldUnit_ = -1; // the unit the field opened in (Scale::unitFor)
    Scale scale_;
    std::optional<double> typed_;
    QList<QPointer<QWidget>> readouts_; // typeFrom(): they open the field
};

} // namespace tx
