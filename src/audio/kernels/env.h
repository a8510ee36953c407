// One-pole envelope follower: `att` smooths rises, `rel` everything else. Kernels feed it a
// rectified level (|x| or x²). Render-thread safe.
#pragma once

#include "audio/kernels/smooth_toward.h"
#include "audio/one_pole.h"

namespace tx {

struct Env {
    float v = 0;
    float att = 0.9f;
    float rel = 0.999f;

    // onePoleCoefMs for a time constant of ms at rate sr, held to one sample (exp(−1)), so the
    // envelope never jumps in one step.
    static float coef(double ms, double sr) { return float(onePoleCoefMs(ms, sr, 1)); }
    void set(double attackMs, double releaseMs, double sr)
    {
        att = coef(attackMs, sr);
        rel = coef(releaseMs, sr);
    }
    float run(float x)
    {
        smoothToward(v, x, rel, att);
        return v;
    }
};

} // namespace tx
