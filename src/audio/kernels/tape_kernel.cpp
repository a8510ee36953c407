/*
 * Drives each channel through a biased tanh curve, then through a low shelf and a low-pass, and
 * blends the result with the dry input. The two filters follow the warmth and are recomputed only
 * when changed() reports a new value. Each channel runs its own pair, so their states stay
 * separate.
 */
#include "audio/kernels/tape_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <cmath>

namespace tx {

FXSpec TapeKernel::effectDef()
{
    FXSpec s = fxRow("tape", "Tape Saturator", "Color & Air");
    s.summary = QStringLiteral("Analog tape warmth, head bump and soft compression");
    s.params = {
        FXParams::db("drive", "Drive", 0, 24, 6),
        FXParams::pct("warm", "Warmth", 0, 100, 50),
        FXParams::db("out", "Output", -12, 12, 0),
        FXParams::pct("mix", "Mix", 0, 100, 100),
    };
    s.presets = {
        fxPreset("Light Glue", {{"drive", 3}, {"warm", 30}, {"out", 0}, {"mix", 100}}),
        fxPreset("Warm 15 IPS", {{"drive", 8}, {"warm", 55}, {"out", 0}, {"mix", 100}}),
        fxPreset("Hot Cassette", {{"drive", 16}, {"warm", 80}, {"out", -2}, {"mix", 100}}),
        fxPreset("Parallel Smash", {{"drive", 20}, {"warm", 60}, {"out", -3}, {"mix", 40}}),
    };
    s.make = [](int count) { return std::make_unique<TapeKernel>(count); };
    return s;
}

void TapeKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    if (changed(p(warm))) {
        const double w = p(warm);
        aL_.set(BQ::Kind::lowShelf, 95, 0.8, 0.04 * w, sr); // head bump, 0 to +4 dB
        aR_ = aL_;
        // Warmth 55 gives a bump of 2.2 dB and a low-pass at 14.5 kHz.
        bL_.set(BQ::Kind::lowpass, 20000 - 100 * w, 0.6, 0, sr); // treble loss, 20 down to 10 kHz
        bR_ = bL_;
    }
    const float g = dbToGainIn<float>(p(drive));
    // Takes back half of the drive in decibels: a 16 dB drive leaves quiet passages about 8 dB
    // louder, while peaks are held by the tanh.
    const float c = 1 / std::sqrt(g);
    const float o = dbToGainIn<float>(p(out));
    const float w = p(mix) / 100;
    auto saturate = [&](float x, BQ& bump, BQ& lp) {
        // The bias makes the curve asymmetric, which adds even harmonics to the odd ones of a
        // plain tanh.
        const float t = std::tanh(g * x + 0.08f) - 0.07982977f; // bias 0.08 minus tanh(0.08)
        const float y = lp.run(bump.run(t)) * c;
        // The output gain comes after the blend, so it scales the dry part as well.
        return (x + (y - x) * w) * o;
    };
    for (int i = 0; i < frames; ++i) {
        left[i] = saturate(left[i], aL_, bL_);
        right[i] = saturate(right[i], aR_, bR_);
    }
}

} // namespace tx
