// A continuous horizontal slider over a range of real numbers (QSlider only knows integers): a
// recessed track, the stretch up to the value filled in the accent colour, and a round knob. A
// press on the track moves the value under the pointer and the drag follows it; every new
// position emits moved(). Left/Right step by a hundredth of the range, Page Up/Down by a tenth.
// The caller owns the value: setValue() never emits. Main thread only.
#pragma once

#include "ui/kit/themed.h"

#include <QWidget>

namespace tx {

class SliderTrack : public QWidget, public Themed {
    Q_OBJECT
public:
    static constexpr double knobSize = 14; // points
    static constexpr double trackHeight = 4; // points

    SliderTrack(double value, double lo, double hi, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    double value() const { return value_; }
    void setValue(double value);
    double lo() const { return lo_; }
    double hi() const { return hi_; }
    void setRange(double lo, double hi);
    bool dragging() const { return dragging_; }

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
    void keyPressEvent(QKeyEvent* event) override;

private:
    void write(double value);

    double value_;
    double lo_;
    double hi_;
    Look look_;
    bool dragging_ = false;
};

} // namespace tx
