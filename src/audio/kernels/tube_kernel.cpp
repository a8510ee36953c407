/*
 * Amplifies each channel into the inherited shape() curve, then filters the result and blends it
 * with the dry input. prepare() tunes a fixed high-pass, while process() recomputes the tone shelf
 * only when changed() reports a new setting. Both filters have one instance per channel.
 */
#include "audio/kernels/tube_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

namespace tx {

FXSpec TubeKernel::effectDef()
{
    FXSpec s = fxRow("tube", "Tube Drive", "Color & Air");
    s.summary = QStringLiteral("Valve saturation from subtle warmth to full grit");
    s.params = {
        FXParams::db("drive", "Drive", 0, 40, 12),
        FXParams::pct("tone", "Tone", -100, 100, 0),
        FXParams::pct("mix", "Mix", 0, 100, 100),
        FXParams::db("out", "Output", -24, 12, -6),
    };
    s.presets = {
        fxPreset("Warm Preamp", {{"drive", 6}, {"tone", -10}, {"mix", 100}, {"out", -2}}),
        fxPreset("Crunchy Bass", {{"drive", 20}, {"tone", 10}, {"mix", 70}, {"out", -8}}),
        fxPreset("Fuzz Box", {{"drive", 36}, {"tone", 30}, {"mix", 100}, {"out", -14}}),
        fxPreset("Vocal Grit", {{"drive", 14}, {"tone", 20}, {"mix", 35}, {"out", -4}}),
    };
    s.make = [](int count) { return std::make_unique<TubeKernel>(count); };
    return s;
}

void TubeKernel::prepare(double sampleRate, int maxFrames)
{
    // At 12 Hz this removes a constant offset left by the curve while sparing the audible bass.
    aL_.set(BQ::Kind::highpass, 12, 0.7, 0, sampleRate);
    aR_ = aL_;
    // The base class still has to see the call, since this override replaces its version.
    StereoShaperKernel::prepare(sampleRate, maxFrames);
}

void TubeKernel::process(float* left, float* right, int frames)
{
    if (changed(p(tone))) {
        bL_.set(BQ::Kind::highShelf, 2800, 0.7, 0.08 * p(tone), sampleRate()); // −8 to +8 dB
        bR_ = bL_;
    }
    const float g = dbToGainIn<float>(p(drive));
    const float w = p(mix) / 100;
    const float o = dbToGainIn<float>(p(out));
    auto drive = [&](float x, BQ& dc, BQ& toneFilter) {
        // Drive acts before the curve, so 20 dB means ten times the input level there; the dry x
        // in the blend is not driven.
        const float y = toneFilter.run(dc.run(shape(g * x)));
        return (x + (y - x) * w) * o;
    };
    for (int i = 0; i < frames; ++i) {
        left[i] = drive(left[i], aL_, bL_);
        right[i] = drive(right[i], aR_, bR_);
    }
}

} // namespace tx
