// A cross-head screw, 8 × 8 points, drawn at the top corners of a panel. Independent of the look.
#pragma once

#include <QPointF>

class QPainter;

namespace tx::Screw {

inline constexpr double size = 8;

// Draws the screw with its frame's top-left corner at `topLeft`.
void paint(QPainter& p, QPointF topLeft);

} // namespace tx::Screw
