/*
 * Renders synthetic sines, or silence, through colouring and compression effects and checks what
 * comes out against gains, harmonic levels and bounds worked out by hand. Apart from the tube
 * curve check, which calls the static shape function directly, the tests build a kernel from its
 * effect definition plus a few parameter overrides. Rendering overwrites the buffers, so a test
 * that compares with the input copies it first. Tone levels are measured over the second half of a
 * one-second render, once filters have had time to settle.
 */
#include "audio/kernels/exciter_kernel.h"
#include "audio/kernels/fet_comp_kernel.h"
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/sp12_kernel.h"
#include "audio/kernels/sub_harmonix_kernel.h"
#include "audio/kernels/tape_kernel.h"
#include "audio/kernels/tube_kernel.h"
#include "kernel_harness.h"
#include "signal_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace tx {
namespace {

// Leaves only what an effect added to its input. The length comes from a, and b is read without a
// check, so b must be at least as long.
std::vector<float> minus(const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<float> d(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        d[i] = a[i] - b[i];
    return d;
}

TEST(SubHarmonics, NoHarmonicsAndAllTheBassIsOnlyTheOutputGain)
{
    // Different tones left and right would expose swapped or mixed channels. The comparison below
    // is exact, so even the rounding error of splitting off the bass and adding it back would
    // fail.
    auto k = test::makeKernel(SubHarmonixKernel::effectDef(), 48000, {{"amt", 0}, {"orig", 100}, {"out", 3}});
    std::vector<float> l = test::sine(60, 48000, 9600, 0.5), r = test::sine(1000, 48000, 9600, 0.5);
    const std::vector<float> l0 = l, r0 = r;
    test::processStereo(*k, l, r);
    const float o = dbToGainIn<float>(3);
    for (std::size_t i = 0; i < l.size(); ++i) {
        ASSERT_EQ(l[i], l0[i] * o) << i;
        ASSERT_EQ(r[i], r0[i] * o) << i;
    }
}

TEST(SubHarmonics, NoOriginalBassSubtractsTheLowBand)
{
    // The two tones sit far on either side of the 200 Hz setting: 20 Hz must drop by more than 8
    // dB, from 0.4 to below about 0.16, while 5 kHz may move by only 0.05 dB.
    auto k
        = test::makeKernel(SubHarmonixKernel::effectDef(), 48000, {{"freq", 200}, {"amt", 0}, {"orig", 0}});
    std::vector<float> l(48000), r;
    const std::vector<float> lo = test::sine(20, 48000, 48000, 0.4), hi = test::sine(5000, 48000, 48000, 0.4);
    for (std::size_t i = 0; i < l.size(); ++i)
        l[i] = lo[i] + hi[i];
    r = l;
    test::processStereo(*k, l, r);
    EXPECT_LT(test::toDB(test::toneAmplitude(l, 20, 48000, 24000, 24000)), test::toDB(0.4) - 8);
    EXPECT_NEAR(test::toDB(test::toneAmplitude(l, 5000, 48000, 24000, 24000)), test::toDB(0.4), 0.05);
}

TEST(SubHarmonics, SineAtTheFrequencyGainsItsSecondAndThirdHarmonics)
{
    auto k = test::makeKernel(SubHarmonixKernel::effectDef(), 48000, {{"freq", 100}, {"amt", 100}});
    std::vector<float> l = test::sine(100, 48000, 48000, 0.5), r = l;
    const std::vector<float> in = l;
    test::processStereo(*k, l, r);
    // Only 200, 300 and 1000 Hz are measured in the difference, so a remainder at 100 Hz itself
    // has no effect on the result.
    const std::vector<float> added = minus(l, in);
    const double second = test::toneAmplitude(added, 200, 48000, 24000, 24000);
    const double third = test::toneAmplitude(added, 300, 48000, 24000, 24000);
    EXPECT_GT(second, 0.05);
    EXPECT_GT(third, 0.05);
    // Band-limited to 140 Hz … 500 Hz: what lies outside is far smaller.
    EXPECT_LT(test::toneAmplitude(added, 1000, 48000, 24000, 24000), 0.05 * std::min(second, third));
}

struct MixZeroCase {
    const char* name;
    // A pointer to the factory, so the definition is built inside the running test and not while
    // the cases are being registered.
    FXSpec (*effectDef)();
    QMap<QString, float> values;
};

class MixZero : public ::testing::TestWithParam<MixZeroCase> { };

// The dry part is the input itself: at "Mix" 0 the output is the input bit for bit.
TEST_P(MixZero, PassesTheInputUnchanged)
{
    auto k = test::makeKernel(GetParam().effectDef(), 48000, GetParam().values);
    std::vector<float> l = test::sine(5000, 48000, 4800, 0.9), r = test::sine(300, 48000, 4800, 0.9);
    const std::vector<float> l0 = l, r0 = r;
    test::processStereo(*k, l, r);
    EXPECT_EQ(l, l0);
    EXPECT_EQ(r, r0);
}

// Each case pairs "mix" 0 with a strong setting, so a small leak of the processed signal would
// show. The lambda turns the case name into the test's suffix, which GoogleTest requires to be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Kernels, MixZero,
    ::testing::Values(MixZeroCase {"Exciter", &ExciterKernel::effectDef, {{"mix", 0}, {"drive", 100}}},
        MixZeroCase {"FETCompressor", &FETCompKernel::effectDef, {{"mix", 0}, {"in", 40}}},
        MixZeroCase {"SP12", &SP12Kernel::effectDef, {{"mix", 0}, {"bits", 4}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Parity survives folding because 48 kHz is 12 × 4 kHz, an even multiple: the 7th harmonic at 28
// kHz lands on 20 kHz (5 × 4), the 8th at 32 kHz on 16 kHz (4 × 4).
TEST(Exciter, EvenOddBlendSelectsTheHarmonics)
{
    // A 4 kHz tone at 48 kHz: aliases of odd harmonics fold onto odd multiples of 4 kHz and those
    // of even ones onto even multiples, so the split stays clean.
    auto added = [](float even) {
        auto k = test::makeKernel(
            ExciterKernel::effectDef(), 48000, {{"freq", 3000}, {"drive", 60}, {"mix", 100}, {"even", even}});
        std::vector<float> l = test::sine(4000, 48000, 48000, 0.5), r = l;
        const std::vector<float> in = l;
        test::processStereo(*k, l, r);
        return minus(l, in);
    };
    const std::vector<float> evenOnly = added(100), oddOnly = added(0);
    auto amp = [](const std::vector<float>& x, double f) {
        return test::toneAmplitude(x, f, 48000, 24000, 24000);
    };
    EXPECT_GT(amp(evenOnly, 8000), 0.01);
    EXPECT_LT(amp(evenOnly, 4000), 1e-4);
    EXPECT_LT(amp(evenOnly, 12000), 1e-4);
    // Odd shaping also produces the fundamental, so the added signal has a 4 kHz part here,
    // whereas the even setting must add none.
    EXPECT_GT(amp(oddOnly, 4000), 0.01);
    EXPECT_GT(amp(oddOnly, 12000), 0.01);
    EXPECT_LT(amp(oddOnly, 8000), 1e-4);
}

TEST(Exciter, DesignsOnceAfterPrepareAndKeepsStatesWhileUnchanged)
{
    const std::vector<float> in = test::sine(5000, 44100, 8192, 0.7);
    auto fresh = test::makeKernel(ExciterKernel::effectDef(), 44100);
    // Both channels are processed in place, so each needs its own copy even though only the left
    // one is compared.
    std::vector<float> want = in, wantR = in;
    fresh->process(want.data(), wantR.data(), int(want.size()));

    // Run at another rate first, then prepare at 44.1 kHz: the first block designs the filters
    // again (clearing their states), and small blocks leave them running.
    auto k = test::makeKernel(ExciterKernel::effectDef(), 96000);
    // Leaves non-zero filter states and 96 kHz coefficients behind; if either survived prepare,
    // the output would differ from the fresh kernel's.
    std::vector<float> warm = test::sine(900, 96000, 4096, 0.7), warmR = warm;
    k->process(warm.data(), warmR.data(), 4096);
    k->prepare(44100, 4096);
    std::vector<float> l = in, r = in;
    // 8192 frames in blocks of 37 make 221 full blocks and one of 15. Clearing the states at any
    // block boundary would break the exact match with the single-block render.
    test::processStereo(*k, l, r, 37);
    EXPECT_EQ(l, want);
}

TEST(Tape, SilenceStaysSilentAtAnyDrive)
{
    // A biased tanh is not zero at zero input, so this checks that the constant does not reach the
    // output, whatever the drive.
    for (float drive : {0.0f, 6.0f, 24.0f}) {
        auto k = test::makeKernel(TapeKernel::effectDef(), 48000, {{"drive", drive}, {"warm", 100}});
        std::vector<float> l(48000, 0.0f), r = l;
        test::processStereo(*k, l, r);
        for (float v : l)
            ASSERT_LT(std::fabs(v), 1e-6f) << drive;
    }
}

TEST(Tape, SaturatesLoudInputAndMixZeroIsTheOutputGain)
{
    auto k = test::makeKernel(TapeKernel::effectDef(), 48000, {{"drive", 24}, {"warm", 0}, {"out", 0}});
    std::vector<float> l = test::sine(200, 48000, 48000, 1), r = l;
    test::processStereo(*k, l, r);
    float peak = 0;
    // At 24 dB, g is about 15.85 and 1/√g about 0.25, so the limit is near 0.276; an unprocessed
    // sine would peak at 1.
    for (std::size_t i = 24000; i < l.size(); ++i)
        peak = std::max(peak, std::fabs(l[i]));
    // tanh bounds the shaped value by 1 (plus the bias offset); the level compensation 1/√g scales it.
    EXPECT_LT(peak, 1.1f / std::sqrt(dbToGainIn<float>(24)));

    // Drive stays at its default here, so the saturation must drop out entirely and leave a factor
    // of about 0.501. The comparison allows a few units of float rounding.
    auto dry = test::makeKernel(TapeKernel::effectDef(), 48000, {{"mix", 0}, {"out", -6}});
    std::vector<float> a = test::sine(200, 48000, 4800, 0.5), b = a;
    const std::vector<float> a0 = a;
    test::processStereo(*dry, a, b);
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_FLOAT_EQ(a[i], a0[i] * dbToGainIn<float>(-6)) << i;
}

TEST(Tube, CurveIsBoundedAsymmetricallyWithUnitSlope)
{
    // The huge inputs also catch overflow, since a NaN fails these comparisons. The values at ±50
    // show that the limits are actually reached, and the ratios at ±1e-4 that the two halves meet
    // at zero with the same slope.
    EXPECT_GE(TubeKernel::shape(-1e6f), -0.8f);
    EXPECT_NEAR(TubeKernel::shape(-50), -0.8f, 1e-6);
    EXPECT_LE(TubeKernel::shape(1e6f), 1.0f);
    EXPECT_NEAR(TubeKernel::shape(50), 1.0f, 1e-6);
    EXPECT_NEAR(TubeKernel::shape(1e-4f) / 1e-4f, 1, 1e-3);
    EXPECT_NEAR(TubeKernel::shape(-1e-4f) / -1e-4f, 1, 1e-3);
}

TEST(Tube, DCBlockerRemovesTheOffsetOfAsymmetricClipping)
{
    // A wave clipped hard to +1 and −0.8 has a mean near (1 − 0.8) / 2 = 0.1, a hundred times the
    // limit below. The first second is left for the blocker to settle.
    auto k = test::makeKernel(TubeKernel::effectDef(), 48000, {{"drive", 40}, {"out", 0}});
    std::vector<float> l = test::sine(100, 48000, 96000, 1), r = l;
    test::processStereo(*k, l, r);
    // The last second, whole cycles: the mean of the clipped wave is gone.
    const double mean = std::accumulate(l.begin() + 48000, l.end(), 0.0) / 48000;
    EXPECT_LT(std::fabs(mean), 1e-3);
    float lo = 0, hi = 0;
    for (std::size_t i = 48000; i < l.size(); ++i)
        lo = std::min(lo, l[i]), hi = std::max(hi, l[i]);
    // Full clipping swings by 1.8, so 1.5 leaves some margin. Without this check, a silent output
    // would pass the mean test.
    EXPECT_GT(hi - lo, 1.5f); // clipped near +1 and −0.8, then re-centred
}

} // namespace
} // namespace tx
