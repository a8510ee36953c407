/*
 * Splits off the low band twice: once from the mono sum to decide on a gain, and once per channel
 * to subtract the unwanted part. process compares the envelope of the low band with that of the
 * remainder and turns any excess into a reduction through reductionDB. One smoothed gain serves
 * both channels, so the stereo image holds.
 */
#include "audio/kernels/pop_filter_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"
#include "audio/kernels/smooth_toward.h"

#include <cmath>

namespace tx {

FXSpec PopFilterKernel::effectDef()
{
    FXSpec s = fxRow("popf", "Pop Filter", "Vocal Clean-Up");
    s.summary = QStringLiteral("Electronic pop filter — catches P and B blasts and low thumps");
    s.params = {
        FXParams::pct("sens", "Sensitivity", 50),
        FXParams::hz("freq", "Frequency", 60, 300, 150),
        FXParams::db("red", "Max Reduction", 0, 30, 18),
        FXParams::ms("rel", "Release", 10, 300, 80, true),
    };
    s.presets = {
        fxPreset("Standard", {{"sens", 50}, {"freq", 150}, {"red", 18}, {"rel", 80}}),
        fxPreset("Close Mic Rapper", {{"sens", 70}, {"freq", 180}, {"red", 24}, {"rel", 60}}),
        fxPreset("Gentle", {{"sens", 35}, {"freq", 120}, {"red", 12}, {"rel", 100}}),
        fxPreset("Podcast Plosives", {{"sens", 60}, {"freq", 160}, {"red", 20}, {"rel", 80}}),
    };
    s.make = [](int count) { return std::make_unique<PopFilterKernel>(count); };
    return s;
}

float PopFilterKernel::reductionDB(float excessDB, float maxDB)
{
    return std::min(1.5f * excessDB + 3, maxDB);
}

void PopFilterKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    lfEnv_.set(0.5, 30, sampleRate);
    restEnv_.set(0.5, 30, sampleRate);
    // No valid frequency equals -1, so the next process call designs the filters for the new rate.
    lastF_ = -1;
    reset();
}

void PopFilterKernel::reset()
{
    for (BQ* f : {&lp1L_, &lp2L_, &lp1R_, &lp2R_, &det1_, &det2_})
        f->reset();
    lfEnv_.v = restEnv_.v = 0;
    g_ = 1;
}

void PopFilterKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    if (p(freq) != lastF_) {
        lastF_ = p(freq);
        lp1L_.set(BQ::Kind::lowpass, lastF_, 0.7071, 0, sr);
        // One design for all sections makes the detector judge the same band that is turned down.
        lp2L_ = lp1R_ = lp2R_ = det1_ = det2_ = lp1L_;
    }
    const float s = p(sens) / 100;
    const float M = p(red);
    const float cr = Env::coef(p(rel), sr);
    const float ca = Env::coef(0.4, sr);
    // The low band must exceed the rest by 12 dB at Sensitivity 0, 5 dB at 50, −2 dB at 100.
    const float K = dbToGainIn<float>(12 - 14 * s);
    float minG = 1;
    for (int i = 0; i < frames; ++i) {
        const float m = (left[i] + right[i]) * 0.5f;
        const float low = det2_.run(det1_.run(m));
        const float lf = lfEnv_.run(std::fabs(low));
        const float rest = restEnv_.run(std::fabs(m - low));
        float x = 1;
        // The 0.01 floor ignores faint rumble. At Sensitivity 50, a low band 9 dB above the rest
        // exceeds the threshold by 4 dB and asks for 1.5 * 4 + 3 = 9 dB, if Max Reduction allows
        // it.
        if (lf > 0.01f && lf > rest * K)
            x = dbToGainIn<float>(-reductionDB(gainToDBIn<float>(lf / (rest * K)), M));
        smoothToward(g_, x, ca, cr);
        // At a gain of 1 nothing is subtracted and the input passes unchanged, yet the filters
        // keep running so their state is current when a blast arrives.
        left[i] -= lp2L_.run(lp1L_.run(left[i])) * (1 - g_);
        right[i] -= lp2R_.run(lp1R_.run(right[i])) * (1 - g_);
        minG = std::min(minG, g_);
    }
    // Reports the deepest reduction within the block, so that a short blast still shows.
    reportGR(-gainToDBIn<float>(minG));
}

} // namespace tx
