// A vertical fader on a linear gain from 0 to 2 with unity (0 dB) in the middle of its travel:
// nine tick marks (the middle one long), a slot, a level bar from the value down, and a cap
// centred on the value. A press puts the value under the pointer at once and a drag follows it
// (absolute, no fine mode); a double-click gives exactly 1. The caller owns the value: setValue()
// never emits, every change by the pointer emits valueChanged() once, and pressed()/released()
// bracket one gesture. A value outside 0 … 2 is drawn where it falls, not clamped. Main thread only.
#pragma once

#include "ui/kit/value_control.h"

#include <algorithm>

namespace tx {

class VerticalFader : public ValueControl {
    Q_OBJECT
public:
    static constexpr int faderWidth = 36;

    VerticalFader(double value, const Look& look, QWidget* parent = nullptr);

    // The value for a pointer at y (from the top) in a fader h high: 2·(1 − y/h) within 0 … 2.
    static double valueAt(double y, double h);
    // The y of a value's cap centre: (1 − value/2)·h.
    static double yFor(double value, double h);

    QSize sizeHint() const override { return {faderWidth, 200}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    // The fader follows the pointer absolutely, with no fine drag.
    double alongAxis(QPointF translation) const override { return -translation.y(); }
    double valuePerPoint() const override { return 2.0 / std::max(height(), 1); }
    std::optional<double> pressedValue(QPointF at, bool fine) override;
    double draggedValue(QPointF at, bool fine) override;
    // A band across the fader at its cap, where the typed level appears.
    QRect fieldRect() const override;
};

} // namespace tx
