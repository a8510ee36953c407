// One-pole envelope follower: `att` smooths rises, `rel` everything else. Kernels feed it a
// rectified level (|x| or x²). Render-thread safe.
#pragma once

#include <algorithm>
#include <cmath>

namespace tx {

struct Env {
    float v = 0;
    float att = 0.9f;
    float rel = 0.999f;

    // Coefficient for a time constant of ms at rate sr; below one sample it is exp(−1), so the
    // envelope never jumps in one step.
    static float coef(double ms, double sr) { return float(std::exp(-1.0 / std::max(1.0, ms * 0.001 * sr))); }
    void set(double attackMs, double releaseMs, double sr)
    {
        att = coef(attackMs, sr);
        rel = coef(releaseMs, sr);
    }
    float run(float x)
    {
        v = x + (v - x) * (x > v ? att : rel);
        return v;
    }
};

} // namespace tx
