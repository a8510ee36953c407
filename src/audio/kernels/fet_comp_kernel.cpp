/*
 * Compresses both channels with one shared gain reduction, so the stereo balance holds when only
 * one side is loud. For each sample the louder side after the input gain sets a target in dB, gr_
 * glides towards it, and the resulting gain drives a tanh stage. The output gain and the dry blend
 * follow. gr_ is the only state kept between blocks, and reset returns it to no reduction.
 */
#include "audio/kernels/fet_comp_kernel.h"

#include "audio/kernels/env.h"
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <algorithm>
#include <cmath>

namespace tx {

FXSpec FETCompKernel::effectDef()
{
    FXSpec s = fxRow("fetc", "Vintage FET Compressor", "Dynamics");
    s.summary = QStringLiteral("Fast, aggressive '76-style compression with character");
    s.params = {
        FXParams::db("in", "Input", 0, 40, 12),
        FXParams::db("out", "Output", -30, 10, -6),
        FXParams::ms("atk", "Attack", 0.02f, 0.8f, 0.2f, true),
        FXParams::ms("rel", "Release", 50, 1100, 300, true),
        FXParams::choice("ratio", "Ratio",
            {QStringLiteral("4:1"), QStringLiteral("8:1"), QStringLiteral("12:1"), QStringLiteral("20:1"),
                QStringLiteral("ALL")},
            0),
        FXParams::pct("mix", "Mix", 0, 100, 100),
    };
    s.presets = {
        fxPreset("Vocal Upfront",
            {{"in", 18}, {"out", -8}, {"atk", 0.3f}, {"rel", 250}, {"ratio", 0}, {"mix", 100}}),
        fxPreset("Drum Smash",
            {{"in", 30}, {"out", -14}, {"atk", 0.05f}, {"rel", 120}, {"ratio", 4}, {"mix", 50}}),
        fxPreset("Bass Control",
            {{"in", 14}, {"out", -6}, {"atk", 0.5f}, {"rel", 400}, {"ratio", 1}, {"mix", 100}}),
        fxPreset("NY Parallel",
            {{"in", 28}, {"out", -10}, {"atk", 0.1f}, {"rel", 200}, {"ratio", 3}, {"mix", 35}}),
    };
    s.make = [](int count) { return std::make_unique<FETCompKernel>(count); };
    return s;
}

void FETCompKernel::reset()
{
    gr_ = 0;
}

void FETCompKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const float gi = dbToGainIn<float>(p(in));
    const float go = dbToGainIn<float>(p(out));
    // The shortest attack, 0.02 ms, is under one sample at 48 kHz; coef holds it to one sample.
    const float ca = Env::coef(p(atk), sr);
    const float cr = Env::coef(p(rel), sr);
    const int c = int(std::round(p(ratio)));
    // The share of the overshoot to remove: at 4:1 it is 0.75, so a peak at 0 dB, 18 dB over, is
    // cut by 13.5 dB and lands 4.5 dB above the threshold.
    const float s = 1 - 1 / ratios[std::size_t(std::clamp(c, 0, 4))];
    const float w = p(mix) / 100;
    float r0 = 0;
    for (int i = 0; i < frames; ++i) {
        const float l = left[i] * gi;
        const float r = right[i] * gi;
        const float peak = std::max(std::fabs(l), std::fabs(r));
        reportDetector(peak);
        const float over = gainToDBIn<float>(peak) + 18; // dB above the fixed −18 dB threshold
        float target = 0;
        if (over > 0) {
            target = s * over;
            // The extra cut grows by a quarter dB per dB over the threshold and stops at 1.5 dB.
            if (c >= 4)
                target += 0.25f * std::min(6.0f, over);
        }
        // The release coefficient comes before the attack one. Growing reduction uses the attack,
        // shrinking reduction the release.
        smoothToward(gr_, target, cr, ca);
        r0 = std::max(r0, gr_);
        const float g = dbToGainIn<float>(-gr_);
        // Dividing by the same 0.85 keeps quiet signals at unity gain; loud ones level off at 1 /
        // 0.85, about 1.18, before the output gain.
        const float yl = std::tanh(0.85f * l * g) / 0.85f * go;
        const float yr = std::tanh(0.85f * r * g) / 0.85f * go;
        left[i] += (yl - left[i]) * w; // the dry part is the input before the input gain
        right[i] += (yr - right[i]) * w;
    }
    // The meter gets the deepest reduction of the block, so short dips still show.
    reportGR(r0);
}

} // namespace tx
