// The one-pole coefficient of every smoother, envelope follower and glide of the processors and
// the catalogue kernels: a value y follows a target x as y = x + coef·(y − x), covering 1 − 1/e of
// a step in the time constant. Render-thread safe.
#pragma once

#include <algorithm>
#include <cmath>

namespace tx {

// exp(−1/samples) for a time constant given in samples, worked in the precision of T (a kernel
// that reckons its rate in float keeps float).
template <class T> T onePoleCoef(T samples)
{
    return std::exp(T(-1) / samples);
}

// For a time constant of ms milliseconds at sr Hz, held to at least leastSamples samples: the
// catalogue kernels hold it to one sample (exp(−1)), so an envelope never jumps in one step; the
// processors hold their times in milliseconds instead and pass 0.
inline double onePoleCoefMs(double ms, double sr, double leastSamples = 0)
{
    return onePoleCoef(std::max(leastSamples, ms * 0.001 * sr));
}

// One step of the processors' followers: y moves toward x as y = (1 − coef)·x + coef·y. The
// kernels' step (smoothToward, src/audio/kernels/smooth_toward.h) writes it x + coef·(y − x),
// which rounds differently; each keeps its own, so that neither's sound changes.
template <class T> void onePoleStep(T& y, T x, T coef)
{
    y = (1 - coef) * x + coef * y;
}

} // namespace tx
