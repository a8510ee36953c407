/*
 * Each stereo sample goes into the STFT, which calls warpFrame() through onFrame for a channel's
 * packed spectrum. That call passes the frame to the static warp() with the member scratch arrays,
 * which allocate() sizes to the transform's bins.
 */
#include "audio/kernels/formant_warper.h"

#include "audio/kernels/fx_helpers.h"

#include <algorithm>
#include <cmath>

namespace tx {

FormantWarper::FormantWarper()
    : stft_(std::make_unique<STFT>(frameSize, 2))
{
    allocate();
}

void FormantWarper::allocate()
{
    const int bins = stft_->bins();
    logm_ = fxAlloc(bins);
    env_ = fxAlloc(bins);
    prefix_ = fxAlloc(bins + 1);
}

void FormantWarper::prepare(double sampleRate)
{
    sampleRate_ = sampleRate;
    // A changed transform size changes the bin count, so the scratch arrays are sized again with
    // it; otherwise they are kept and only the history is cleared.
    if (STFT::fitToRate(stft_, frameSize, sampleRate))
        allocate();
    else
        stft_->reset();
    // The warper owns the frame engine, so the step never outlives it.
    stft_->onFrame = [this](int, float* re, float* im) { warpFrame(re, im); };
}

int FormantWarper::smoothingHalfWidth() const
{
    const int b = int(std::round(250 / (sampleRate_ / stft_->size())));
    return b >= 3 ? b : 2;
}

void FormantWarper::warpFrame(float* re, float* im)
{
    if (std::fabs(alpha_ - 1) < 0.002f)
        return;
    warp(re, im, stft_->bins(), smoothingHalfWidth(), alpha_, 1, logm_.get(), env_.get(), prefix_.get());
}

void FormantWarper::warp(float* re, float* im, int bins, int halfWidth, double alpha, float mix, float* logm,
    float* env, float* prefix)
{
    // Bin 0 packs the 0 Hz and half-rate values and is left alone.
    for (int k = 1; k < bins; ++k)
        logm[k] = 0.5f * std::log(re[k] * re[k] + im[k] * im[k] + 1e-12f);
    // Bin 0 was skipped above, so it borrows its neighbour's level; otherwise the lowest averages
    // would take in a stale value.
    logm[0] = logm[1];
    prefix[0] = 0;
    for (int i = 0; i < bins; ++i)
        prefix[i + 1] = prefix[i] + logm[i];
    // Differences of running sums make the cost independent of the window width. At the edges the
    // window shrinks and the divisor with it: bin 0 with half-width 5 averages 6 bins.
    for (int j = 0; j < bins; ++j) {
        const int lo = std::max(j - halfWidth, 0);
        const int hi = std::min(j + halfWidth + 1, bins);
        env[j] = (prefix[hi] - prefix[lo]) / float(hi - lo);
    }
    for (int k = 1; k < bins; ++k) {
        // With alpha 1.25, bin 100 takes the envelope found at bin 80.
        const double s = k / alpha;
        const int i = int(s);
        // Above the top bin the envelope is taken 2 natural-log units (about 17 dB) below it.
        const float u = i < bins - 1 ? env[i] + (env[i + 1] - env[i]) * float(s - i) : env[bins - 1] - 2;
        const float g = clampf(std::exp(u - env[k]), 0.05f, 8);
        const float t = 1 + mix * (g - 1);
        re[k] *= t;
        im[k] *= t;
    }
}

} // namespace tx
