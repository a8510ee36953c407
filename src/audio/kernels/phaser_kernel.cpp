/*
 * Sends each channel through a chain of all-pass sections and mixes the chain with the dry signal,
 * so that frequencies the chain turns by half a cycle cancel. A sine LFO moves the coefficient
 * shared by all sections of a side, and the right side reads the same LFO at a phase offset. The
 * chain's last output returns to its input one frame later, across block borders too. All values
 * that depend on the sample rate are worked out inside process, so there is no design step to
 * repeat when it changes.
 */
#include "audio/kernels/phaser_kernel.h"

#include "audio/kernels/fx_row.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tx {

// The labels must stay in the order of stageCounts, since the same choice index selects from both.
const QStringList& PhaserKernel::stageNames()
{
    static const QStringList s {QStringLiteral("4 Stages"), QStringLiteral("6 Stages"),
        QStringLiteral("8 Stages"), QStringLiteral("12 Stages")};
    return s;
}

FXSpec PhaserKernel::effectDef()
{
    FXSpec s = fxRow("phsr", "Phaser", "Modulation");
    s.summary = QStringLiteral("Classic swooshing phase shifter — 4 to 12 stages");
    s.params = {
        FXParams::hz("rate", "Rate", 0.02f, 10, 0.4f),
        FXParams::pct("depth", "Depth", 70),
        FXParams::choice("stages", "Stages", stageNames(), 1),
        FXParams::hz("center", "Center", 200, 4000, 900),
        FXParams::pct("fb", "Feedback", 40),
        FXParams::num("st", "Stereo", 0, 180, 90, "°"),
        FXParams::pct("mix", "Mix", 50),
    };
    s.presets = {
        fxPreset("Classic 70s",
            {{"rate", 0.4f}, {"depth", 70}, {"stages", 0}, {"center", 900}, {"fb", 40}, {"st", 90},
                {"mix", 50}}),
        fxPreset("Deep 12-Stage",
            {{"rate", 0.2f}, {"depth", 80}, {"stages", 3}, {"center", 700}, {"fb", 60}, {"st", 120},
                {"mix", 60}}),
        fxPreset("Fast Wobble",
            {{"rate", 3}, {"depth", 50}, {"stages", 1}, {"center", 1200}, {"fb", 30}, {"st", 45},
                {"mix", 45}}),
        fxPreset("Keys Swirl",
            {{"rate", 0.6f}, {"depth", 60}, {"stages", 2}, {"center", 1000}, {"fb", 50}, {"st", 90},
                {"mix", 50}}),
    };
    s.make = [](int count) { return std::make_unique<PhaserKernel>(count); };
    return s;
}

void PhaserKernel::reset()
{
    for (auto* chain : {&apL_, &apR_})
        for (AP1& a : *chain)
            a.s = 0;
    lfo_.reset();
    fbL_ = fbR_ = 0;
    // Zero makes the next frame compute both coefficients before they are used, so the zeros set
    // below never reach a filter.
    counter_ = 0;
    aL_ = aR_ = 0;
}

void PhaserKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const double hz = p(rate);
    const float d = p(depth) / 100;
    // Rounded and clamped before indexing: choice 1 gives 6 stages, and anything above 3 gives 12.
    const int n = stageCounts[std::size_t(std::clamp(int(std::round(p(stages))), 0, 3))];
    const float fc = p(center);
    // Full Feedback returns 0.9 of the output, which keeps the loop gain below 1.
    const float g = p(fb) / 100 * 0.9f;
    const double so = p(st) / 360.0;
    const float m = p(mix) / 100;
    // The dry and wet weights add up to 1: Mix 50 gives 0.75 and 0.25, Mix 100 gives 0.5 each,
    // where cancellation is deepest.
    const float dry = 1 - 0.5f * m;
    const float srf = float(sr);
    const float fmax = srf * 0.45f;
    // All-pass coefficient of a sweep position s in [−1, 1]: up to two octaves either side of fc.
    auto coef = [&](double s) {
        // With Center 900 and Depth 70 the sweep spans 1.4 octaves each way, about 341 to 2375 Hz.
        // The cap at 0.45 of the sample rate keeps the tangent below its pole at half the rate.
        const float f = std::min(fc * std::exp2(2 * d * float(s)), fmax);
        const float t = std::tan(3.1415925f * f / srf);
        return (t - 1) / (t + 1);
    };
    for (int i = 0; i < frames; ++i) {
        if (counter_ == 0) {
            const double ph = lfo_.phase;
            aL_ = coef(std::sin(2 * std::numbers::pi * ph));
            // The offset is in cycles, so Stereo 90 puts the right side a quarter cycle ahead; the
            // sine needs no wrap when the sum passes 1.
            aR_ = coef(std::sin(2 * std::numbers::pi * (ph + so)));
        }
        lfo_.next(hz, sr, LFO::Shape::sine);
        counter_ = (counter_ + 1) % 8;
        float xL = left[i] + fbL_ * g;
        float xR = right[i] + fbR_ * g;
        for (int k = 0; k < n; ++k) {
            apL_[std::size_t(k)].a = aL_;
            xL = apL_[std::size_t(k)].run(xL);
            apR_[std::size_t(k)].a = aR_;
            xR = apR_[std::size_t(k)].run(xR);
        }
        fbL_ = xL;
        fbR_ = xR;
        left[i] = m * 0.5f * xL + dry * left[i];
        right[i] = m * 0.5f * xR + dry * right[i];
    }
}

} // namespace tx
