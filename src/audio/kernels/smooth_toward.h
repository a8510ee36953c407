// The one step of the kernels' two-coefficient one-pole followers: Env, and the gain smoothing of
// the compressors, gates and vocal clean-up kernels. Render-thread safe.
#pragma once

namespace tx {

// Moves g toward x by one sample: coefficient a while x is below g (a gain reduction deepens), b
// while it is above. Coefficients come from Env::coef.
inline void smoothToward(float& g, float x, float a, float b)
{
    g = x + (g - x) * (x < g ? a : b);
}

} // namespace tx
