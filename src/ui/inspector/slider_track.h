// A continuous horizontal slider over a range of real numbers (QSlider only knows integers): a
// recessed track, the stretch up to the value filled in the accent colour, and a round knob. A
// press on the track moves the value under the pointer (a press on the knob takes it where it
// is) and the drag follows it; with Shift held the drag moves the value at a tenth of the speed,
// for placing by hand over a wide range. A double-click opens a field over the track that takes a
// typed number (Return sets it, Escape leaves it). Every new position emits moved().
// Left/Right step by a hundredth of the range (a thousandth with Shift), Page Up/Down by a tenth;
// Return opens the field.
// The caller owns the value: setValue() never emits. Main thread only.
#pragma once

#include "ui/kit/themed.h"

#include <QWidget>

class QLineEdit;

namespace tx {

class SliderTrack : public QWidget, public Themed {
    Q_OBJECT
public:
    static constexpr double knobSize = 14; // points
    static constexpr double trackHeight = 4; // points
    static constexpr double fineSpeed = 0.1; // of the plain drag's, while Shift is held

    SliderTrack(double value, double lo, double hi, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    double value() const { return value_; }
    void setValue(double value);
    double lo() const { return lo_; }
    double hi() const { return hi_; }
    void setRange(double lo, double hi);
    bool dragging() const { return dragging_; }
    // The typed-value field while it is open (a double-click opens it); null otherwise.
    QLineEdit* field() const { return field_; }
    // Opens the typed-value field with the current value, selected.
    void openField();

    // Widget x of the knob's centre for a value (clamped to the range), and the value under a
    // widget x (clamped); the knob's centre runs from knobSize / 2 to width − knobSize / 2.
    double xFor(double value) const;
    double valueAt(double x) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void moved(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void write(double value);
    // The value for the pointer at x during a drag: the plain drag follows the pointer, the fine
    // one moves from where Shift was pressed or let go at a tenth of the pace.
    double dragged(double x, bool fine);
    void closeField(bool apply);

    double value_;
    double lo_;
    double hi_;
    Look look_;
    bool dragging_ = false;
    // The drag's anchor: the pointer x and the value there when it began or Shift changed.
    double anchorX_ = 0;
    double anchorValue_ = 0;
    bool fine_ = false;
    double beforePress_ = 0; // the value before the last press, for a double-click to restore
    QLineEdit* field_ = nullptr; // a child: goes with the slider
};

} // namespace tx
