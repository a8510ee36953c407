// Trapezoidal (zero-delay-feedback) state-variable filter giving low-, band- and high-pass of the
// same sample. Render-thread safe.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tx {

struct SVF {
    struct Out {
        float low, band, high;
    };

    float ic1 = 0, ic2 = 0;
    float a1 = 0, a2 = 0, a3 = 0;
    float k = 1; // damping: 2 without resonance, 0.03 at the 0.985 resonance limit

    // f in Hz, clamped to [20, 0.45·sr]; res ≤ 0 is no resonance.
    void set(double f, double res, double sr)
    {
        const float g = float(std::tan(std::numbers::pi * std::min(0.45 * sr, std::max(20.0, f)) / sr));
        k = res <= 0 ? 2.0f : float(2 - 2 * std::min(0.985, res));
        a1 = 1 / (1 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    void reset() { ic1 = ic2 = 0; }
    // Takes o's tuning, keeping this filter's state.
    void copyCoefficients(const SVF& o)
    {
        a1 = o.a1;
        a2 = o.a2;
        a3 = o.a3;
        k = o.k;
    }
    Out run(float x)
    {
        const float d = x - ic2;
        const float bp = a1 * ic1 + a2 * d;
        const float lp = ic2 + a2 * ic1 + a3 * d;
        ic1 = 2 * bp - ic1;
        ic2 = 2 * lp - ic2;
        return {lp, bp, x - k * bp - lp};
    }
};

} // namespace tx
