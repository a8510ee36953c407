// Gain smoothing of the vocal clean-up kernels. Render-thread safe.
#pragma once

namespace tx {

// Moves g toward x by one sample: coefficient a while the reduction deepens (x below g), b while
// it recovers. Coefficients come from Env::coef.
inline void smoothToward(float& g, float x, float a, float b)
{
    g = x + (g - x) * (x < g ? a : b);
}

} // namespace tx
