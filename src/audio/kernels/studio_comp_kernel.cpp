/*
 * Compresses both channels by one gain worked out anew for each frame. The path runs from the peak
 * to dB, through curve to a target reduction, through the smoothing into gr_, and back to a linear
 * factor that includes the make-up. gr_ carries over from block to block, while the settings are
 * read once per block.
 */
#include "audio/kernels/studio_comp_kernel.h"

#include "audio/kernels/env.h"
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <algorithm>
#include <cmath>

namespace tx {

FXSpec StudioCompKernel::effectDef()
{
    FXSpec s = fxRow("scmp", "Studio Compressor", "Dynamics");
    s.summary = QStringLiteral("Clean, precise VCA compression with soft knee and auto makeup");
    s.params = {
        FXParams::db("thr", "Threshold", -60, 0, -18),
        FXParams::num("ratio", "Ratio", 1, 20, 4, ":1"),
        FXParams::ms("atk", "Attack", 0.1f, 100, 10, true),
        FXParams::ms("rel", "Release", 10, 2000, 150, true),
        FXParams::db("knee", "Knee", 0, 24, 6),
        FXParams::db("makeup", "Makeup", 0, 24, 0),
        FXParams::toggle("auto", "Auto Gain", true),
        FXParams::pct("mix", "Mix", 0, 100, 100),
    };
    s.presets = {
        fxPreset("Vocal Leveler",
            {{"thr", -22}, {"ratio", 3}, {"atk", 8}, {"rel", 120}, {"knee", 8}, {"makeup", 0}, {"auto", 1},
                {"mix", 100}}),
        fxPreset("Drum Bus Glue",
            {{"thr", -16}, {"ratio", 4}, {"atk", 30}, {"rel", 100}, {"knee", 6}, {"makeup", 0}, {"auto", 1},
                {"mix", 100}}),
        fxPreset("Bass Squash",
            {{"thr", -24}, {"ratio", 8}, {"atk", 3}, {"rel", 80}, {"knee", 4}, {"makeup", 0}, {"auto", 1},
                {"mix", 100}}),
        fxPreset("Parallel Crush",
            {{"thr", -35}, {"ratio", 20}, {"atk", 0.5f}, {"rel", 60}, {"knee", 0}, {"makeup", 0}, {"auto", 1},
                {"mix", 35}}),
        fxPreset("Mix Bus 2:1",
            {{"thr", -12}, {"ratio", 2}, {"atk", 30}, {"rel", 300}, {"knee", 12}, {"makeup", 0}, {"auto", 1},
                {"mix", 100}}),
    };
    s.make = [](int count) { return std::make_unique<StudioCompKernel>(count); };
    return s;
}

float StudioCompKernel::curve(float x, float thr, float ratio, float knee)
{
    const float r = std::max(1.0f, ratio);
    const float d = x - thr;
    // The parabola meets both straight parts at the knee's edges: at d = −knee / 2 it adds
    // nothing, at d = +knee / 2 it equals thr + d / r. With ratio 4 and knee 6, a level right at
    // the threshold is lowered by 0.75 × 9 / 12 ≈ 0.56 dB. The test on knee also keeps the
    // division away from zero.
    if (knee > 0.01f && knee / 2 >= std::fabs(d)) {
        const float u = d + knee / 2;
        return x + (1 / r - 1) * u * u / (2 * knee);
    }
    return d <= 0 ? x : thr + d / r;
}

float StudioCompKernel::autoMakeup(float thr, float ratio)
{
    // Threshold −18 dB at 4:1 would reduce 0 dB by 13.5 dB, so the make-up is 6.75 dB.
    return std::max(0.0f, thr * (1 - 1 / std::max(1.0f, ratio)) * -0.5f);
}

void StudioCompKernel::reset()
{
    gr_ = 0;
}

void StudioCompKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const float t = p(thr);
    const float r = p(ratio);
    const float k = p(knee);
    const float ca = Env::coef(p(atk), sr);
    const float cr = Env::coef(p(rel), sr);
    const float m = p(mix) / 100;
    // The automatic part adds to the manual make-up.
    const float mk = dbToGainIn<float>(p(makeup) + (p(autoGain) > 0.5f ? autoMakeup(t, r) : 0));
    float r0 = 0;
    for (int i = 0; i < frames; ++i) {
        // Sharing the louder channel's peak keeps the stereo balance: both channels get the same
        // gain.
        const float det = std::max(std::fabs(left[i]), std::fabs(right[i]));
        reportDetector(det);
        const float x = gainToDBIn<float>(det);
        // The target is a positive number of dB: an input of −6 dB with threshold −18, ratio 4 and
        // the default knee comes out at −15, a reduction of 9. Because gr_ grows as the gain
        // falls, the release coefficient goes first below, where smoothToward expects the one for
        // a falling value.
        const float target = x - curve(x, t, r, k);
        // Attack governs growing reduction, release shrinking reduction.
        smoothToward(gr_, target, cr, ca);
        r0 = std::max(r0, gr_);
        const float g = dbToGainIn<float>(-gr_) * mk;
        // The make-up is part of the wet path: Mix blends dry with compressed and made up.
        left[i] += m * (left[i] * g - left[i]);
        right[i] += m * (right[i] * g - right[i]);
    }
    reportGR(r0);
}

} // namespace tx
