#include "editor/snap.h"

#include <algorithm>
#include <cmath>

namespace tx {

double snapTime(double t, std::span<const double> targets, double radius, double length)
{
    double result = t;
    double best = radius;
    for (const double o : targets) {
        const double d = std::abs(o - t);
        if (d < best)
            result = o;
        double running = std::min(d, best);
        if (length > 0) {
            const double e = std::abs(o - (t + length));
            if (running > e) {
                result = o - length;
                running = e;
            }
        }
        best = running;
    }
    return result;
}

} // namespace tx
