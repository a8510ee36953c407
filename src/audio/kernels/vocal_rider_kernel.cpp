/*
 * Measures the mono level with a 60 ms mean square and steers one gain for both channels toward
 * the target. The gain is smoothed in dB at the Response time, then combined with the output gain.
 * Smoothing coefficients are worked out per block from the current rate, so just the level and
 * gain carry over between blocks.
 */
#include "audio/kernels/vocal_rider_kernel.h"

#include "audio/kernels/env.h"
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <cmath>

namespace tx {

FXSpec VocalRiderKernel::effectDef()
{
    FXSpec s = fxRow("vrid", "Vocal Rider", "Vocal");
    s.summary = QStringLiteral("Rides the vocal fader for you — every word sits at the same level");
    s.params = {
        FXParams::db("target", "Target Level", -36, -6, -18),
        FXParams::db("range", "Range", 0, 12, 6),
        FXParams::ms("resp", "Response", 20, 2000, 200, true),
        FXParams::db("floor", "Ignore Below", -80, -30, -50),
        FXParams::db("out", "Output", -12, 12, 0),
    };
    s.presets = {
        fxPreset("Gentle Ride", {{"target", -18}, {"range", 4}, {"resp", 400}, {"floor", -50}, {"out", 0}}),
        fxPreset(
            "Tight Rap Vocal", {{"target", -16}, {"range", 8}, {"resp", 120}, {"floor", -45}, {"out", 0}}),
        fxPreset(
            "Podcast Leveler", {{"target", -20}, {"range", 10}, {"resp", 300}, {"floor", -55}, {"out", 0}}),
        fxPreset("Ballad", {{"target", -20}, {"range", 5}, {"resp", 600}, {"floor", -55}, {"out", 0}}),
    };
    s.make = [](int count) { return std::make_unique<VocalRiderKernel>(count); };
    return s;
}

void VocalRiderKernel::reset()
{
    // The rider restarts from silence and 0 dB, so the first words fade from unity toward their
    // wanted gain.
    ms_ = 0;
    gainDB_ = 0;
}

void VocalRiderKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const float T = p(target);
    const float R = p(range);
    const float cr = Env::coef(p(resp), sr);
    const float F = p(floor);
    const float o = dbToGainIn<float>(p(out));
    const float cp = Env::coef(60, sr);
    for (int i = 0; i < frames; ++i) {
        const float x = (left[i] + right[i]) * 0.5f;
        const float x2 = x * x;
        ms_ = x2 + (ms_ - x2) * cp;
        // dB; the +3 makes a full-scale sine read about 0 dB.
        const float lv = 10 * std::log10(ms_ + 1e-12f) + 3;
        // Silence reads −117 dB thanks to the 1e-12 term, below the lowest floor of −80, so the
        // gain holds. A level of −30 dB with target −18 and range 6 asks for +12 and gets +6.
        if (lv > F) {
            const float want = clampf(T - lv, -R, R);
            gainDB_ = want + (gainDB_ - want) * cr;
        }
        const float g = dbToGainIn<float>(gainDB_) * o;
        left[i] *= g;
        right[i] *= g;
    }
    // Shows cuts alone, taken at the block's last sample: a gain of −4 dB reports 4, a boost
    // reports 0.
    reportGR(std::max(0.0f, -gainDB_));
    // Unity gain reads 0.25 on the detector meter.
    reportDetector(dbToGainIn<float>(gainDB_) * 0.25f);
}

} // namespace tx
