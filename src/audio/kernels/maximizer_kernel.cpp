/*
 * Turns the louder driven channel of each frame into a gain target in ring_, lets the lowest
 * target in the ring steer the smoothed gain g_, and multiplies the delayed sound by it. ring_,
 * dl_ and dr_ are all sized from look_, so prepare sets them together and only then calls reset.
 * Both channels share one gain, which keeps the stereo image in place.
 */
#include "audio/kernels/maximizer_kernel.h"

#include "audio/kernels/env.h"
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <algorithm>
#include <cmath>

namespace tx {

FXSpec MaximizerKernel::effectDef()
{
    FXSpec s = fxRow("mxmz", "Brickwall Maximizer", "Low End & Loudness");
    s.summary = QStringLiteral("Look-ahead loudness maximizer with a hard output ceiling");
    s.params = {
        FXParams::db("thr", "Threshold", -24, 0, -6),
        FXParams::db("ceil", "Ceiling", -3, 0, -0.3f),
        FXParams::ms("rel", "Release", 10, 1000, 120, true),
    };
    s.presets = {
        fxPreset("Gentle", {{"thr", -3}, {"ceil", -0.5f}, {"rel", 200}}),
        fxPreset("Streaming Loud", {{"thr", -6}, {"ceil", -1}, {"rel", 120}}),
        fxPreset("Club Slam", {{"thr", -10}, {"ceil", -0.2f}, {"rel", 60}}),
        fxPreset("Transparent", {{"thr", -2}, {"ceil", -0.3f}, {"rel", 400}}),
    };
    s.make = [](int count) { return std::make_unique<MaximizerKernel>(count); };
    return s;
}

MaximizerKernel::MaximizerKernel(int paramCount)
    : FXKernel(paramCount)
    , dl_(8)
    , dr_(8)
    , ring_(fxAlloc(64)) // as long as look_, so even a block before prepare stays in bounds
{
    std::fill_n(ring_.get(), look_, 1.0f);
}

void MaximizerKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    look_ = std::max(8, int(sampleRate * 0.0015));
    dl_ = DelayLine(look_ + 8);
    dr_ = DelayLine(look_ + 8);
    ring_ = fxAlloc(look_);
    reset();
}

void MaximizerKernel::reset()
{
    dl_.clear();
    dr_.clear();
    // 1 means no reduction; a zero left in the ring would count as the lowest target and pull the
    // gain towards silence.
    std::fill_n(ring_.get(), look_, 1.0f);
    pos_ = 0;
    g_ = 1;
}

void MaximizerKernel::process(float* left, float* right, int frames)
{
    const float drive = dbToGainIn<float>(-p(thr)); // −6 dB of threshold drives the input up by 6 dB
    const float ceiling = dbToGainIn<float>(p(ceil));
    const float rc = Env::coef(p(rel), sampleRate());
    // Closes all but e^-5, about 0.7 %, of the gap to a new target in look_ steps, the number of
    // gain updates between a peak's arrival and its output.
    const float a = float(1 - std::exp(-5.0 / look_));
    float m0 = 1;
    for (int i = 0; i < frames; ++i) {
        const float l = left[i] * drive;
        const float r = right[i] * drive;
        const float peak = std::max(std::fabs(l), std::fabs(r));
        // With a ceiling of 0.9, a driven peak of 1.8 asks for a gain of 0.5.
        ring_[std::size_t(pos_)] = peak > ceiling ? ceiling / peak : 1.0f;
        if (++pos_ == look_)
            pos_ = 0;
        const float m = std::min(1.0f, *std::min_element(ring_.get(), ring_.get() + look_));
        g_ = m < g_ ? g_ + (m - g_) * a : m + (g_ - m) * rc;
        dl_.write(l);
        dr_.write(r);
        // After the write, this reads the frame whose target is the oldest still in the ring.
        left[i] = clampf(dl_.read(float(look_)) * g_, -ceiling, ceiling);
        right[i] = clampf(dr_.read(float(look_)) * g_, -ceiling, ceiling);
        m0 = std::min(m0, g_);
    }
    reportGR(-gainToDBIn<float>(m0));
}

} // namespace tx
