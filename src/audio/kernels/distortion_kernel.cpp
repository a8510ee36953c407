/*
 * Drives each channel into a memoryless curve, then filters and blends the result with the input.
 * The tone low-pass comes after the curve, so it also dulls the harmonics the curve adds, and the
 * DC blocker runs last on the wet path. prepare designs the DC blocker at once but leaves the tone
 * filter to the next process call by invalidating lastTone_. Left and right share settings but
 * keep separate filters.
 */
#include "audio/kernels/distortion_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <algorithm>
#include <cmath>

namespace tx {

const QStringList& DistortionKernel::modes()
{
    // The order must match the Mode enum, because the chosen index goes straight to shape.
    static const QStringList m {QStringLiteral("Soft"), QStringLiteral("Hard"), QStringLiteral("Fold"),
        QStringLiteral("Asym"), QStringLiteral("Sine"), QStringLiteral("Crush")};
    return m;
}

FXSpec DistortionKernel::effectDef()
{
    FXSpec s = fxRow("dist", "Multi-Mode Distortion", "Color & Air");
    s.summary = QStringLiteral("Six distortion shapes from warm overdrive to wavefolding and bit crush");
    s.params = {
        FXParams::choice("mode", "Mode", modes(), 0),
        FXParams::db("drive", "Drive", 0, 48, 18),
        FXParams::hz("tone", "Tone", 500, 18000, 7000),
        FXParams::db("out", "Output", -36, 12, -8),
        FXParams::pct("mix", "Mix", 0, 100, 100),
    };
    s.presets = {
        fxPreset("Warm Overdrive", {{"mode", 0}, {"drive", 12}, {"tone", 8000}, {"out", -6}, {"mix", 100}}),
        fxPreset("Hard Clip Bass", {{"mode", 1}, {"drive", 20}, {"tone", 5000}, {"out", -10}, {"mix", 70}}),
        fxPreset("Wavefolder", {{"mode", 2}, {"drive", 24}, {"tone", 9000}, {"out", -6}, {"mix", 100}}),
        fxPreset("Tube Asym", {{"mode", 3}, {"drive", 16}, {"tone", 7000}, {"out", -6}, {"mix", 100}}),
        fxPreset("Sine Shaper", {{"mode", 4}, {"drive", 18}, {"tone", 10000}, {"out", -4}, {"mix", 80}}),
        fxPreset("Bit Crush", {{"mode", 5}, {"drive", 10}, {"tone", 12000}, {"out", -4}, {"mix", 100}}),
    };
    s.make = [](int count) { return std::make_unique<DistortionKernel>(count); };
    return s;
}

float DistortionKernel::shape(int m, float x)
{
    switch (m) {
    case hard:
        return clampf(x, -1, 1);
    case fold: {
        // Triangle fold of period 4: 0 at 0, ±1 at ±1, back to 0 at ±2.
        float t = std::fmod(x + 1, 4.0f);
        // fmod keeps the sign of its first argument: x = -3 gives -2, which becomes 2 here and
        // shapes to 1.
        if (t < 0)
            t += 4;
        return 1 - std::fabs(t - 2);
    }
    case asym:
        // The slope at zero is 1.2 above and 0.48 below, and the limits are 1 and -0.8. Such
        // uneven halves shift the mean, which is what the DC blocker takes out.
        return x >= 0 ? std::tanh(1.2f * x) : 0.8f * std::tanh(0.6f * x);
    case sine:
        // The input is not clamped, so beyond ±1 the curve turns back: 2 gives about 0 and 3 about
        // -1.
        return std::sin(x * 3.1415925f * 0.5f);
    case crush:
        // For example 0.5 scales to 3.5, rounds to 4 and comes out as 4/7, about 0.57.
        return std::round(clampf(x, -1, 1) * 7) / 7; // 15 levels
    default:
        return std::tanh(x);
    }
}

void DistortionKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    dcL_.set(BQ::Kind::highpass, 12, 0.7, 0, sampleRate);
    dcR_ = dcL_;
    lastTone_ = -1;
    reset();
}

void DistortionKernel::reset()
{
    for (BQ* f : {&lpL_, &lpR_, &dcL_, &dcR_})
        f->reset();
}

void DistortionKernel::process(float* left, float* right, int frames)
{
    const int m = std::clamp(int(std::round(p(mode))), 0, 5);
    const float dr = dbToGainIn<float>(p(drive));
    const float o = dbToGainIn<float>(p(out));
    const float w = p(mix) / 100;
    if (p(tone) != lastTone_) {
        lastTone_ = p(tone);
        lpL_.set(BQ::Kind::lowpass, lastTone_, 0.7, 0, sampleRate());
        lpR_ = lpL_;
    }
    for (int i = 0; i < frames; ++i) {
        const float yl = dcL_.run(lpL_.run(shape(m, left[i] * dr)));
        const float yr = dcR_.run(lpR_.run(shape(m, right[i] * dr)));
        // The output gain acts on the wet signal only; w = 0 leaves the input as it was and w = 1
        // replaces it.
        left[i] += w * (yl * o - left[i]);
        right[i] += w * (yr * o - right[i]);
    }
}

} // namespace tx
