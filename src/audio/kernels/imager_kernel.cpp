/*
 * Splits the signal into half-sum and half-difference, scales and high-passes the difference, and
 * rebuilds both channels with the output gain. The half-sum bypasses the filter, so bass common to
 * both channels is kept. prepare() forces a filter design for the new sample rate; after that
 * process() designs again only when Mono Bass changes.
 */
#include "audio/kernels/imager_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <algorithm>

namespace tx {

FXSpec ImagerKernel::effectDef()
{
    FXSpec s = fxRow("imgr", "Stereo Imager", "Space & Width");
    s.summary = QStringLiteral("Widen or narrow the stereo image, with mono-safe low end");
    s.params = {
        FXParams::pct("width", "Width", 0, 200, 100),
        FXParams::hz("mono", "Mono Bass", 20, 300, 120),
        FXParams::db("out", "Output", -12, 12, 0),
    };
    s.presets = {
        fxPreset("Wide Master", {{"width", 130}, {"mono", 120}, {"out", 0}}),
        fxPreset("Super Wide", {{"width", 175}, {"mono", 150}, {"out", -1}}),
        fxPreset("Mono Check", {{"width", 0}, {"mono", 20}, {"out", 0}}),
        fxPreset("Tight Low End", {{"width", 100}, {"mono", 200}, {"out", 0}}),
    };
    s.make = [](int count) { return std::make_unique<ImagerKernel>(count); };
    return s;
}

void ImagerKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    lastF_ = -1;
    reset();
}

void ImagerKernel::reset()
{
    // The coefficients stay, so lastF_ remains valid.
    hp_.reset();
}

void ImagerKernel::process(float* left, float* right, int frames)
{
    const float f = p(mono);
    if (f != lastF_) {
        lastF_ = f;
        hp_.set(BQ::Kind::highpass, std::max(20.0f, f), 0.7, 0, sampleRate());
    }
    const float w = p(width) / 100;
    const float o = dbToGainIn<float>(p(out));
    const bool filterSide = f > 20; // at exactly 20 Hz the side signal passes unfiltered
    for (int i = 0; i < frames; ++i) {
        // Both halves are computed before either channel is overwritten. Left 1 and right 0 at 200
        // % give s = 1 and m = 0.5, hence 1.5 and −0.5 with no filter and 0 dB output.
        float s = (left[i] - right[i]) * 0.5f * w;
        if (filterSide)
            s = hp_.run(s);
        const float m = (left[i] + right[i]) * 0.5f;
        left[i] = (m + s) * o;
        right[i] = (m - s) * o;
    }
}

} // namespace tx
