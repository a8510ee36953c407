// First-order all-pass (a + z⁻¹) / (1 + a·z⁻¹); with a = 0 a one-sample delay. Render-thread safe.
#pragma once

namespace tx {

struct AP1 {
    float a = 0;
    float s = 0;

    float run(float x)
    {
        const float y = a * x + s;
        s = x - a * y;
        return y;
    }
};

} // namespace tx
