// A rotary control bound to a number in lo...hi: a dial with a 270° track open at the bottom, the
// value arc and a pointer in the accent colour, and a caption below. Dragging up 150 points from
// where the drag began sweeps the whole range upward (with Shift held, a tenth of it, for fine
// settings); horizontal movement does nothing. The caller owns the value: setValue() never emits,
// a drag or a key step emits valueChanged(). Up/Down (and the accessibility increment/decrement)
// step by a twentieth of the range. Main thread only.
#pragma once

#include "ui/kit/value_control.h"

namespace tx {

class Knob : public ValueControl {
    Q_OBJECT
public:
    static constexpr double dialSize = 30;
    static constexpr double trackOverhang = 4; // the track is drawn this far outside the dial
    static constexpr double dragSpan = 150; // points of vertical drag for the whole range

    Knob(const QString& label, double value, double lo, double hi, const Look& look,
        QWidget* parent = nullptr);

    const QString& label() const { return label_; }
    // A caption that follows the value (a pan read-out); a running drag goes on.
    void setLabel(const QString& label);

    // Position on the dial, 0 at lo and 1 at hi; not clamped (a value outside the range draws
    // outside the sweep). A range of zero width divides by 0.0001.
    static double position(double value, double lo, double hi);
    // The value after a drag whose vertical translation (points, down positive) is dy.
    static double dragged(double start, double dy, double lo, double hi);
    // One accessibility step up (+1) or down (−1), clamped.
    static double stepped(double value, int direction, double lo, double hi);
    // Pointer angle in degrees clockwise from straight up: −135 at lo, +135 at hi.
    static double pointerAngle(double value, double lo, double hi);
    // "%.2f" of the value in the C locale; the accessible value.
    QString valueText() const;
    QRectF dialRect() const;
    // What the keyboard and assistive technology do: one step up (+1) or down (−1), and a new
    // value set from outside the drag; both emit valueChanged() when the value changes.
    void step(int direction);
    void adjust(double value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    double alongAxis(QPointF translation) const override { return -translation.y(); }
    double valuePerPoint() const override { return (hi() - lo()) / dragSpan; }
    double dragThreshold() const override { return 1; }
    void valueShown() override;

private:
    QFont captionFont() const;

    QString label_;
};

} // namespace tx
