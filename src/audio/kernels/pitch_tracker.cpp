/*
 * Estimates the pitch of a signal by finding the shortest lag at which it closely repeats. feed
 * low-passes and averages the input down to a quarter of the rate, stores it in a ring, and calls
 * analyse once per interval. Results stay readable until the next analysis, which clears them
 * before it searches.
 */
#include "audio/kernels/pitch_tracker.h"

#include "audio/kernels/fx_helpers.h"

#include <algorithm>
#include <cmath>

namespace tx {

PitchTracker::PitchTracker()
    : ana_(fxAlloc(ring))
    , diff_(fxAlloc(maxLags))
{
}

void PitchTracker::prepare(double sampleRate)
{
    sampleRate_ = sampleRate;
    lp_.set(BQ::Kind::lowpass, 1400, 0.7, 0, sampleRate);
    // At 48 kHz this is 480 / 4 = 120 decimated samples; the floor of 32 limits the load at low
    // rates.
    interval_ = std::max(32, int(sampleRate * 0.01) / 4);
    reset();
}

void PitchTracker::reset()
{
    std::fill_n(ana_.get(), ring, 0.0f);
    std::fill_n(diff_.get(), maxLags, 0.0f);
    anaPos_ = 0;
    decimCount_ = 0;
    decimAcc_ = 0;
    since_ = 0;
    lp_.reset();
    frequency_ = 0;
    confidence_ = 0;
    level_ = 0;
    frame_ = 0;
}

double PitchTracker::midi() const
{
    return frequency_ > 0 ? 12 * std::log2(frequency_ / 440) + 69 : 0;
}

bool PitchTracker::feed(float x)
{
    decimAcc_ += lp_.run(x);
    if (++decimCount_ < decim)
        return false;
    const float v = decimAcc_ * 0.25f;
    ana_[std::size_t(anaPos_)] = v;
    anaPos_ = (anaPos_ + 1) & (ring - 1);
    decimAcc_ = 0;
    decimCount_ = 0;
    level_ = std::max(std::fabs(v), level_ * 0.995f);
    if (++since_ < interval_)
        return false;
    since_ = 0;
    return analyse();
}

bool PitchTracker::analyse()
{
    const double fs = sampleRate_ * 0.25;
    const int W = std::min(512, int(0.032 * fs));
    const int minLag = std::max(2, int(fs / 1100));
    const int maxLag = std::min(600, int(fs / 60));
    frequency_ = 0;
    confidence_ = 0;
    ++frame_;
    // Still returns true, with frequency 0, so the caller learns that the pitch is gone.
    if (minLag + 2 >= maxLag || level_ < 0.003f)
        return true;
    const int mask = ring - 1;
    // Starts far enough back that the longest lag ends before the write position.
    const int s = ((anaPos_ - maxLag - W - 2) % ring + ring) % ring;
    const float* a = ana_.get();
    float* diff = diff_.get();
    diff[0] = 1;
    double running = 0;
    for (int tau = 1; tau <= maxLag; ++tau) {
        double d = 0;
        for (int k = 0; k < W; ++k) {
            const double e = double(a[(s + k) & mask]) - double(a[(s + k + tau) & mask]);
            d += e * e;
        }
        running += d;
        // Divides the difference by its mean over lags 1 to tau. That is why the sum starts at lag
        // 1, although lags that short are not accepted as pitch.
        diff[tau] = running > 0 ? float(tau * d / running) : 1.0f;
        // Taking the first dip rather than the deepest avoids choosing a multiple of the period.
        if (tau > minLag + 1 && diff[tau - 1] < 0.18f && diff[tau] > diff[tau - 1]) {
            const int b = tau - 1;
            const double G = diff[b - 1], F = diff[b], E = diff[tau];
            const double den = G - 2 * F + E;
            // Fits a parabola through three points: 0.2, 0.1 and 0.14 give 0.03 / 0.14, about 0.21
            // of a lag.
            const double delta = std::clamp(std::fabs(den) > 1e-6 ? (G - E) * 0.5 / den : 0.0, -1.0, 1.0);
            frequency_ = fs / (b + delta);
            confidence_ = clampf(float(1 - 4 * F), 0, 1);
            return true;
        }
    }
    return true;
}

} // namespace tx
