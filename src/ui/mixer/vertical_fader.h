// A vertical fader on a linear gain from 0 to 2 with unity (0 dB) in the middle of its travel:
// nine tick marks (the middle one long), a slot, a level bar from the value down, and a cap
// centred on the value. A press puts the value under the pointer at once and a drag follows it
// (absolute, no fine mode); a double-click gives exactly 1. The caller owns the value: setValue()
// never emits, every change by the pointer emits valueChanged() once, and pressed()/released()
// bracket one gesture. A value outside 0 … 2 is drawn where it falls, not clamped. Main thread only.
#pragma once

#include "ui/kit/themed.h"

#include <QWidget>

namespace tx {

class VerticalFader : public QWidget, public Themed {
    Q_OBJECT
public:
    static constexpr int faderWidth = 36;

    VerticalFader(double value, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    double value() const { return value_; }
    void setValue(double value);

    // The value for a pointer at y (from the top) in a fader h high: 2·(1 − y/h) within 0 … 2.
    static double valueAt(double y, double h);
    // The y of a value's cap centre: (1 − value/2)·h.
    static double yFor(double value, double h);

    QSize sizeHint() const override { return {faderWidth, 200}; }

signals:
    void valueChanged(double value);
    void pressed();
    void released();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void write(double value);

    double value_;
    Look look_;
    bool dragging_ = false;
};

} // namespace tx
