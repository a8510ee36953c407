#include "audio/kernels/de_esser_kernel.h"
#include "audio/kernels/fet_comp_kernel.h"
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/opto_kernel.h"
#include "kernel_harness.h"
#include "signal_harness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tx {
namespace {

// Steady reduction in dB for a DC level of 1 (18 dB over the threshold at 0 dB of input gain) at
// the given ratio choice.
float fetReduction(float ratioChoice)
{
    auto k = test::makeKernel(FETCompKernel::effectDef(), 48000, {{"in", 0}, {"ratio", ratioChoice}});
    std::vector<float> l(48000, 1.0f), r = l;
    test::processStereo(*k, l, r);
    k->takeMeter(FXKernel::gainReduction);
    std::vector<float> more(480, 1.0f), moreR = more;
    k->process(more.data(), moreR.data(), 480);
    return k->meter(FXKernel::gainReduction);
}

TEST(FETCompressor, RatioChoicesRoundAndAllAddsExtraReduction)
{
    // 18 dB over: s · 18 with s = 1 − 1/ratio; "ALL" adds 0.25 · min(6, 18) = 1.5 dB.
    EXPECT_NEAR(fetReduction(0), 0.75f * 18, 0.05);
    EXPECT_NEAR(fetReduction(1.4f), 0.875f * 18, 0.05);
    EXPECT_NEAR(fetReduction(3.49f), 0.95f * 18, 0.05);
    EXPECT_NEAR(fetReduction(3.5f), 0.98f * 18 + 1.5f, 0.05);
}

TEST(FETCompressor, BelowThresholdOnlySaturatesAndScales)
{
    auto k = test::makeKernel(FETCompKernel::effectDef(), 48000, {{"in", 0}, {"out", -6}});
    std::vector<float> l = test::sine(440, 48000, 4800, 0.1), r = test::sine(660, 48000, 4800, 0.05);
    const std::vector<float> l0 = l, r0 = r;
    test::processStereo(*k, l, r);
    const float go = dbToGainIn<float>(-6);
    for (std::size_t i = 0; i < l.size(); ++i) {
        ASSERT_NEAR(l[i], std::tanh(0.85f * l0[i]) / 0.85f * go, 1e-6f) << i;
        ASSERT_NEAR(r[i], std::tanh(0.85f * r0[i]) / 0.85f * go, 1e-6f) << i;
    }
    EXPECT_EQ(k->meter(FXKernel::gainReduction), 0);
    EXPECT_NEAR(k->meter(FXKernel::detector), 0.1, 1e-3); // the peak after the input gain, linear
}

TEST(OptoLeveler, ThresholdAndSlopeOfTheMeanSquareDetector)
{
    // A DC level of −3 dB reads −3 dB of mean square; at 0 % the threshold is −6 dB, so 3 dB over.
    for (auto [limit, slope] : {std::pair {0.0f, 0.6666666f}, {1.0f, 0.9f}}) {
        auto k = test::makeKernel(OptoKernel::effectDef(), 48000, {{"pr", 0}, {"gain", 0}, {"lim", limit}});
        const float x = dbToGainIn<float>(-3);
        std::vector<float> l(48000, x), r = l;
        test::processStereo(*k, l, r);
        const float gr = static_cast<OptoKernel*>(k.get())->reduction();
        EXPECT_NEAR(gr, slope * 3, 0.01) << limit;
        EXPECT_NEAR(l.back(), x * dbToGainIn<float>(-gr), 1e-5) << limit;
    }
    auto quiet = test::makeKernel(OptoKernel::effectDef(), 48000, {{"pr", 0}, {"gain", 6}});
    std::vector<float> l(9600, dbToGainIn<float>(-7)), r = l;
    test::processStereo(*quiet, l, r);
    EXPECT_EQ(quiet->meter(FXKernel::gainReduction), 0);
    EXPECT_NEAR(l.back(), dbToGainIn<float>(-1), 1e-5); // makeup only
}

TEST(OptoLeveler, ReleaseSlowsWithDeeperReduction)
{
    // Time for the reduction to fall from its level to a third of it, after the signal stops.
    auto releaseFrames = [](float level) {
        auto k = test::makeKernel(OptoKernel::effectDef(), 48000, {{"pr", 100}, {"gain", 0}});
        auto* opto = static_cast<OptoKernel*>(k.get());
        std::vector<float> l(96000, level), r = l;
        test::processStereo(*k, l, r);
        const float start = opto->reduction();
        int n = 0;
        for (float a = 0, b = 0; opto->reduction() > start / 3 && n < 48000 * 30; ++n) {
            a = b = 0;
            k->process(&a, &b, 1);
        }
        return std::pair {start, n};
    };
    const auto [shallow, shallowFrames] = releaseFrames(dbToGainIn<float>(-40));
    const auto [deep, deepFrames] = releaseFrames(dbToGainIn<float>(-6));
    ASSERT_LT(shallow, 5);
    ASSERT_GT(deep, 20);
    EXPECT_GT(deepFrames, 4 * shallowFrames);
}

TEST(DeEsser, ListenOutputsTheSidechainBandOnBothChannels)
{
    auto k = test::makeKernel(DeEsserKernel::effectDef(), 48000, {{"listen", 1}, {"range", 0}});
    std::vector<float> l = test::sine(6500, 48000, 4800, 0.5), r = test::sine(300, 48000, 4800, 0.5);
    const std::vector<float> l0 = l, r0 = r;
    test::processStereo(*k, l, r);
    EXPECT_EQ(l, r);
    BQ bp;
    bp.set(BQ::Kind::bandpass, 6500, 1.4, 0, 48000);
    for (std::size_t i = 0; i < l.size(); ++i)
        ASSERT_FLOAT_EQ(l[i], bp.run((l0[i] + r0[i]) * 0.5f)) << i;
}

TEST(DeEsser, ReducesOnlyTheUpperBandAndNeverBeyondTheRange)
{
    auto k = test::makeKernel(DeEsserKernel::effectDef(), 48000, {{"thr", -60}, {"range", 10}});
    std::vector<float> l(48000), r;
    const std::vector<float> hi = test::sine(8000, 48000, 48000, 0.5),
                             lo = test::sine(200, 48000, 48000, 0.5);
    for (std::size_t i = 0; i < l.size(); ++i)
        l[i] = hi[i] + lo[i];
    r = l;
    const std::vector<float> in = r;
    test::processStereo(*k, l, r);
    // Once settled the reduction sits at the range: the output is the high-passed part at −10 dB
    // plus the rest of the input, which a filter of our own reproduces.
    BQ hp;
    hp.set(BQ::Kind::highpass, 0.75 * 6500, 0.7, 0, 48000);
    std::vector<float> want(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const float h = hp.run(in[i]);
        want[i] = h * dbToGainIn<float>(-10) + (in[i] - h);
    }
    for (double f : {8000.0, 200.0})
        EXPECT_NEAR(test::toDB(test::toneAmplitude(l, f, 48000, 24000, 24000)),
            test::toDB(test::toneAmplitude(want, f, 48000, 24000, 24000)), 0.01)
            << f;
    EXPECT_LT(test::toneAmplitude(l, 8000, 48000, 24000, 24000), 0.5 * dbToGainIn<float>(-2));
    EXPECT_NEAR(test::toDB(test::toneAmplitude(l, 200, 48000, 24000, 24000)), test::toDB(0.5), 0.1);
    EXPECT_LE(k->meter(FXKernel::gainReduction), 10.0f);
    EXPECT_GT(k->meter(FXKernel::gainReduction), 9.9f);
}

TEST(DeEsser, FiltersAreRedesignedOnlyWhenTheFrequencyChanges)
{
    auto k = test::makeKernel(DeEsserKernel::effectDef(), 48000);
    auto* d = static_cast<DeEsserKernel*>(k.get());
    std::vector<float> l = test::sine(5000, 48000, 1000, 0.5), r = l;
    k->process(l.data(), r.data(), 1000);
    const BQ before = d->sidechain();
    k->setParam(DeEsserKernel::freq, 6500); // unchanged value: state runs on, nothing re-set
    float a = 0, b = 0;
    k->process(&a, &b, 0);
    EXPECT_EQ(d->sidechain().z1, before.z1);
    k->setParam(DeEsserKernel::freq, 9000);
    k->process(&a, &b, 0);
    BQ want;
    want.set(BQ::Kind::bandpass, 9000, 1.4, 0, 48000);
    EXPECT_EQ(d->sidechain().b0, want.b0);
    EXPECT_EQ(d->sidechain().z1, before.z1); // a retune keeps the filter state
}

} // namespace
} // namespace tx
