// Snapping a timeline time to nearby edges. Times and the radius are timeline seconds; callers turn
// their radius in points into seconds at the current zoom (points / pps).
#pragma once

#include <span>

namespace tx {

// Snaps t, or with a positive length either end of the span [t, t + length], to the nearest
// target closer than radius, and returns where the span then starts; t itself when no target is
// that near. Comparisons are strict: of equally near targets the earlier in the list wins, and a
// target as near to the span's start as to its end takes the start.
double snapTime(double t, std::span<const double> targets, double radius, double length = 0);

} // namespace tx
