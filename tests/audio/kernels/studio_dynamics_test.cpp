/*
 * Pins down a compressor and a distortion kernel by comparing them with values worked out by hand.
 * Static functions such as the compressor's curve and the distortion's shape are tested directly,
 * without audio. The other checks build a fresh kernel from its effect definition plus parameter
 * overrides, run generated stereo buffers through it in place, then read the samples, meters or
 * current reduction. Kernel state carries over between process calls, so tests that feed several
 * buffers to one kernel depend on their order.
 */
#include "audio/kernels/distortion_kernel.h"
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/studio_comp_kernel.h"
#include "kernel_harness.h"
#include "signal_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace tx {
namespace {

// The cast is unchecked, so k must have been made from StudioCompKernel::effectDef(). The
// reference is valid only while k keeps its kernel.
StudioCompKernel& comp(std::unique_ptr<FXKernel>& k)
{
    return static_cast<StudioCompKernel&>(*k);
}

TEST(StudioCompressor, SteadyHalfScaleDCSettlesAtTheCurveWithAutoMakeup)
{
    // DC 0.5 is −6.02 dB: 11.98 dB over −18, so 8.985 dB of reduction at 4:1; auto make-up is
    // 18 · 0.75 / 2 = 6.75 dB.
    auto k = test::makeKernel(StudioCompKernel::effectDef(), 48000);
    // Two seconds of DC, so the smoothed reduction has settled before it is read. The net gain is
    // 6.75 − 8.985 = −2.235 dB, and 0.5 times that gain is 0.3866.
    std::vector<float> l(96000, 0.5f), r = l;
    test::processStereo(*k, l, r);
    EXPECT_NEAR(comp(k).reduction(), 8.985, 1e-3);
    EXPECT_NEAR(l.back(), 0.3866, 1e-4);
    EXPECT_NEAR(r.back(), 0.3866, 1e-4);
    EXPECT_NEAR(k->meter(FXKernel::gainReduction), 8.985, 1e-3);
    EXPECT_FLOAT_EQ(k->meter(FXKernel::detector), 0.5f);
}

TEST(StudioCompressor, CurveJoinsTheKneeContinuouslyAndPassesBelowIt)
{
    // The 6 dB knee is centred on the threshold and spans −21 to −15 dB. Above it the ratio line
    // applies: −6 dB is 12 over and maps to −18 + 12 / 4 = −15.
    const float thr = -18, ratio = 4, knee = 6;
    for (float x : {-40.0f, -21.0f, -21.001f})
        EXPECT_FLOAT_EQ(StudioCompKernel::curve(x, thr, ratio, knee), x) << x;
    for (float x : {-15.0f, -14.999f, -6.0f, 0.0f})
        EXPECT_NEAR(StudioCompKernel::curve(x, thr, ratio, knee), thr + (x - thr) / ratio, 1e-4) << x;
    // Both ends of the knee meet their neighbours, and the knee lies between the two lines.
    for (float edge : {-21.0f, -15.0f}) {
        // The two inputs are 2e-3 dB apart and the slope is at most 1, so a larger difference
        // means a jump at the edge.
        EXPECT_NEAR(StudioCompKernel::curve(edge - 1e-3f, thr, ratio, knee),
            StudioCompKernel::curve(edge + 1e-3f, thr, ratio, knee), 2e-3)
            << edge;
    }
    // Both straight lines give −18 here, so anything lower comes from the knee. The lower bound,
    // −20.25, allows no more reduction than the ratio line reaches at the upper edge, 3 dB over.
    const float mid = StudioCompKernel::curve(-18, thr, ratio, knee);
    EXPECT_LT(mid, -18);
    EXPECT_GT(mid, -18 - 0.75f * 3);
    // Knee 0 is a hard corner at the threshold.
    EXPECT_FLOAT_EQ(StudioCompKernel::curve(-18, thr, ratio, 0), -18);
    EXPECT_FLOAT_EQ(StudioCompKernel::curve(-17, thr, ratio, 0.01f), -17.75f);
}

TEST(StudioCompressor, RatioOneOrBelowNeverReduces)
{
    // Plain division by the ratio would turn 0.5 into expansion (−16 would become −14) and divide
    // by zero at 0, so these ratios must give the identity.
    for (float ratio : {1.0f, 0.5f, 0.0f})
        for (float x : {-30.0f, -18.0f, -16.0f, 0.0f, 12.0f})
            EXPECT_FLOAT_EQ(StudioCompKernel::curve(x, -18, ratio, 6), x) << ratio << " " << x;
    // Unclamped, the formula would give 18 · (1 − 2) / 2 = −9 dB, a cut instead of make-up.
    EXPECT_EQ(StudioCompKernel::autoMakeup(-18, 0.5f), 0);

    auto k = test::makeKernel(StudioCompKernel::effectDef(), 48000, {{"ratio", 1}, {"auto", 0}});
    std::vector<float> l = test::sine(440, 48000, 9600, 0.9), r = l;
    const std::vector<float> in = l;
    test::processStereo(*k, l, r);
    EXPECT_NEAR(k->meter(FXKernel::gainReduction), 0, 1e-5); // thr + d / 1 rounds in float
    for (std::size_t i = 0; i < l.size(); ++i)
        ASSERT_NEAR(l[i], in[i], 1e-6f) << i;
}

TEST(StudioCompressor, AutoGainAddsHalfTheFullScaleReductionToMakeup)
{
    // Full scale is 12 dB over and 2:1 removes 6 dB of it; half of that is 3.
    EXPECT_FLOAT_EQ(StudioCompKernel::autoMakeup(-12, 2), 3);
    EXPECT_EQ(StudioCompKernel::autoMakeup(0, 4), 0);

    // A quiet signal is not compressed; the output gain is Makeup plus the automatic part.
    auto k = test::makeKernel(
        StudioCompKernel::effectDef(), 48000, {{"thr", -12}, {"ratio", 2}, {"makeup", 2}, {"auto", 1}});
    std::vector<float> l(4800, 0.01f), r = l;
    test::processStereo(*k, l, r);
    EXPECT_NEAR(l.back(), 0.01f * dbToGainIn<float>(5), 1e-6);
}

TEST(StudioCompressor, AttackGovernsGrowingAndReleaseShrinkingReduction)
{
    // Knee 0, −18 dB threshold, 4:1: full scale wants 13.5 dB. After one time constant the
    // reduction has covered 1 − 1/e of the step, both ways.
    const double sr = 48000;
    auto k = test::makeKernel(
        StudioCompKernel::effectDef(), sr, {{"knee", 0}, {"atk", 10}, {"rel", 100}, {"auto", 0}, {"mix", 0}});
    // 480 frames are 10 ms, exactly one attack time constant, so the reduction should read about
    // 8.53 dB.
    std::vector<float> l(480, 1.0f), r = l;
    k->process(l.data(), r.data(), 480);
    EXPECT_NEAR(comp(k).reduction(), 13.5 * (1 - std::exp(-1.0)), 0.02);
    // One second is 100 attack constants, which brings the reduction to 13.5 dB so that the
    // release starts from a known value.
    std::vector<float> loud(48000, 1.0f), loudR = loud;
    test::processStereo(*k, loud, loudR);
    std::vector<float> quiet(4800, 0.0f), quietR = quiet;
    k->process(quiet.data(), quietR.data(), 4800);
    EXPECT_NEAR(comp(k).reduction(), 13.5 * std::exp(-1.0), 0.02);
}

TEST(StudioCompressor, MixZeroLeavesTheSignalButTheMetersRun)
{
    auto k = test::makeKernel(StudioCompKernel::effectDef(), 48000, {{"mix", 0}, {"makeup", 10}});
    // Unequal channels show that the detector follows the louder one: it must read 0.8, not an
    // average with 0.3.
    std::vector<float> l = test::sine(300, 48000, 9600, 0.8), r = test::sine(500, 48000, 9600, 0.3);
    const std::vector<float> l0 = l, r0 = r;
    test::processStereo(*k, l, r);
    EXPECT_EQ(l, l0);
    EXPECT_EQ(r, r0);
    EXPECT_GT(k->meter(FXKernel::gainReduction), 5);
    EXPECT_NEAR(k->meter(FXKernel::detector), 0.8, 1e-3);
}

TEST(Distortion, ShapesMapTheirLandmarks)
{
    struct Case {
        int mode;
        float x, y;
    };
    // Fold is a triangle wave of period 4, so 3 lands on −1. Crush clamps to ±1 and rounds to
    // sevenths: 0.5 · 7 = 3.5 goes to 4, while 0.07 · 7 = 0.49 goes to 0. Unknown modes fall back
    // to the soft curve.
    for (const Case c : {Case {DistortionKernel::fold, 0, 0}, Case {DistortionKernel::fold, 1, 1},
             Case {DistortionKernel::fold, 2, 0}, Case {DistortionKernel::fold, 3, -1},
             Case {DistortionKernel::fold, 4, 0}, Case {DistortionKernel::fold, -1, -1},
             Case {DistortionKernel::fold, -2.5f, 0.5f}, Case {DistortionKernel::crush, 0.5f, 4.0f / 7},
             Case {DistortionKernel::crush, 0.07f, 0}, Case {DistortionKernel::crush, -3, -1},
             Case {DistortionKernel::hard, 1.7f, 1}, Case {DistortionKernel::hard, -0.3f, -0.3f},
             Case {DistortionKernel::sine, 1, 1}, Case {DistortionKernel::sine, -1, -1},
             Case {DistortionKernel::soft, 0.5f, std::tanh(0.5f)}, Case {9, 0.5f, std::tanh(0.5f)},
             Case {-1, 2, std::tanh(2.0f)}}) {
        EXPECT_NEAR(DistortionKernel::shape(c.mode, c.x), c.y, 1e-6) << c.mode << " " << c.x;
    }
    // Asym is steeper for positive input than for negative.
    for (float x : {0.1f, 0.5f, 1.0f, 3.0f})
        EXPECT_GT(DistortionKernel::shape(DistortionKernel::asym, x),
            -DistortionKernel::shape(DistortionKernel::asym, -x))
            << x;
}

TEST(Distortion, ModeOutsideTheListClampsToTheNearestMode)
{
    // Drive 0, tone wide open: a hard clip and a crush of the same ramp differ clearly.
    const auto render = [](float mode) {
        auto k = test::makeKernel(
            DistortionKernel::effectDef(), 48000, {{"drive", 0}, {"tone", 18000}, {"out", 0}});
        k->setParam(DistortionKernel::mode, mode);
        std::vector<float> l(2048), r;
        for (std::size_t i = 0; i < l.size(); ++i)
            l[i] = 0.9f * std::sin(float(i) * 0.01f);
        r = l;
        k->process(l.data(), r.data(), int(l.size()));
        return l;
    };
    EXPECT_EQ(render(9), render(5));
    EXPECT_EQ(render(-3), render(0));
    EXPECT_EQ(render(4.5f), render(5)); // halves round away from zero
    // Guards the equalities above, which would also hold if the mode had no effect.
    EXPECT_NE(render(4), render(5));
}

TEST(Distortion, AsymOffsetIsRemovedByTheDCBlocker)
{
    const double sr = 48000;
    auto k = test::makeKernel(DistortionKernel::effectDef(), sr, {{"mode", 3}, {"drive", 24}, {"out", 0}});
    // The first second lets the DC blocker settle; the second one holds 200 whole cycles, so the
    // tone itself adds nothing to the mean.
    std::vector<float> l = test::sine(200, sr, int(sr) * 2), r = l;
    test::processStereo(*k, l, r);
    // The shaped wave is lopsided (mean ≈ 0.2); one whole second of the output averages to zero.
    const double mean = std::accumulate(l.begin() + int(sr), l.end(), 0.0) / sr;
    EXPECT_NEAR(mean, 0, 2e-3);
    // Rules out a silent output, which would pass the mean check too.
    EXPECT_GT(*std::max_element(l.begin() + int(sr), l.end()), 0.5f);
}

TEST(Distortion, ToneLowPassesAndMixZeroIsIdentity)
{
    const double sr = 48000;
    auto k = test::makeKernel(DistortionKernel::effectDef(), sr, {{"drive", 0}, {"tone", 1000}, {"out", 0}});
    // At 0.01 the shaper is nearly linear, so the drop measured over the last half second comes
    // from the tone filter. A first-order low-pass would lose only about 24 dB here, so the 35 dB
    // bound demands a steeper one.
    std::vector<float> l = test::sine(12000, sr, int(sr), 0.01), r = l;
    test::processStereo(*k, l, r);
    EXPECT_LT(test::toDB(test::toneAmplitude(l, 12000, sr, 24000, 24000)), test::toDB(0.01) - 35);

    auto dry = test::makeKernel(DistortionKernel::effectDef(), sr, {{"mix", 0}});
    std::vector<float> a = test::sine(440, sr, 4800, 0.7), b = test::sine(880, sr, 4800, 0.4);
    const std::vector<float> a0 = a, b0 = b;
    test::processStereo(*dry, a, b);
    EXPECT_EQ(a, a0);
    EXPECT_EQ(b, b0);
}

} // namespace
} // namespace tx
