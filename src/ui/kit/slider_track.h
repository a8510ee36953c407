// A continuous horizontal slider over a range of real numbers (QSlider only knows integers): a
// recessed track, the stretch up to the value filled in the accent colour, and a round knob. A
// press on the track moves the value under the pointer (a press on the knob takes it where it
// is) and the drag follows it; with Shift held the drag moves the value at a tenth of the speed,
// for placing by hand over a wide range. A double-click opens a field over the track that takes a
// typed number (Return sets it, Escape leaves it), as a click on its row's read-out does
// (ValueControl::typeFrom). Every new position emits valueChanged().
// Left/Right step by a hundredth of the range (a thousandth with Shift), Page Up/Down by a tenth;
// Return opens the field.
// The caller owns the value: setValue() never emits. Main thread only.
#pragma once

#include "ui/kit/value_control.h"

namespace tx {

class SliderTrack : public ValueControl {
    Q_OBJECT
public:
    static constexpr double knobSize = 14; // points
    static constexpr double trackHeight = 4; // points

    SliderTrack(double value, double lo, double hi, const Look& look, QWidget* parent = nullptr);

    // Widget x of the knob's centre for a value (clamped to the range), and the value under a
    // widget x (clamped); the knob's centre runs from knobSize / 2 to width − knobSize / 2.
    double xFor(double value) const;
    double valueAt(double x) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    double alongAxis(QPointF translation) const override { return translation.x(); }
    double valuePerPoint() const override;
    std::optional<double> pressedValue(QPointF at, bool fine) override;

private:
    double beforePress_ = 0; // the value before the last press, for a double-click to restore
};

} // namespace tx
