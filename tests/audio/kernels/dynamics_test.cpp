/*
 * Checks a limiter and a transient shaper by feeding them synthetic signals and measuring what
 * comes out. A test builds a kernel for one sample rate with a few parameter overrides, runs left
 * and right buffers through it in place, then compares peaks, meter readings, delay or per-sample
 * gain with figures worked out beforehand. Because processing overwrites the buffers, a test that
 * needs its input afterwards copies it first. Kernels are built anew for each test or loop pass,
 * so no envelope or delay state carries over.
 */
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/maximizer_kernel.h"
#include "audio/kernels/transient_kernel.h"
#include "kernel_harness.h"
#include "signal_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tx {
namespace {

float peakOf(const std::vector<float>& x, std::size_t from = 0)
{
    float m = 0;
    for (std::size_t i = from; i < x.size(); ++i)
        m = std::max(m, std::fabs(x[i]));
    return m;
}

TEST(Maximizer, CeilingHoldsFromTheFirstSampleAfterSilence)
{
    // The ceiling as a linear level: 10^(−0.3/20) is about 0.966, so the lower bound further down
    // is about 0.918.
    const float ceiling = std::pow(10.0f, -0.3f / 20);
    for (double sr : {44100.0, 48000.0, 96000.0}) {
        auto k = test::makeKernel(MaximizerKernel::effectDef(), sr, {{"thr", 0}, {"ceil", -0.3f}});
        std::vector<float> l(std::size_t(sr) / 10, 0.0f);
        const std::vector<float> tone = test::sine(997, sr, int(sr) / 2);
        l.insert(l.end(), tone.begin(), tone.end());
        std::vector<float> r = l;
        // The right side is the left inverted, so a peak detector that summed the channels would
        // see nothing and let both through.
        for (std::size_t i = 0; i < r.size(); ++i)
            r[i] = -l[i];
        test::processStereo(*k, l, r, 300);
        EXPECT_LE(peakOf(l), ceiling) << sr;
        EXPECT_LE(peakOf(r), ceiling) << sr;
        EXPECT_GT(peakOf(l), ceiling * 0.95f) << sr; // limited, not muted
    }
}

TEST(Maximizer, FullScaleSineAtMinus24ReportsTheDrivePlusTheCeiling)
{
    auto k = test::makeKernel(MaximizerKernel::effectDef(), 48000, {{"thr", -24}, {"ceil", -0.3f}});
    std::vector<float> l = test::sine(1000, 48000, 48000), r = l;
    test::processStereo(*k, l, r, 4096);
    // The second of tone above lets the gain settle; the reading checked below follows a further
    // 4800 samples. A full-scale peak driven up by 24 dB has to come down to −0.3 dB, which is 24
    // + 0.3 = 24.3 dB of reduction.
    k->takeMeter(FXKernel::gainReduction);
    std::vector<float> more = test::sine(1000, 48000, 4800), moreR = more;
    k->process(more.data(), moreR.data(), 4800);
    EXPECT_NEAR(k->meter(FXKernel::gainReduction), 24.3, 0.05);
}

TEST(Maximizer, WindowFollowsTheRateAndDelaysByIt)
{
    // The expected windows are 1.5 ms long: 44100 × 0.0015 = 66.15 gives 66. At 4000 Hz that would
    // be 6, and the table expects a floor of 8.
    for (auto [sr, look] : {std::pair {44100.0, 66}, {48000.0, 72}, {96000.0, 144}, {4000.0, 8}}) {
        auto k = test::makeKernel(MaximizerKernel::effectDef(), sr, {{"thr", 0}, {"ceil", 0}});
        EXPECT_EQ(static_cast<MaximizerKernel*>(k.get())->lookAhead(), look) << sr;
        // A small impulse passes at unity gain, delayed by the window read at delay `look`: the
        // delay line returns the sample written look − 1 steps earlier.
        std::vector<float> l(400, 0.0f), r = l;
        l[10] = r[10] = 0.25f;
        k->process(l.data(), r.data(), 400);
        const auto at = std::max_element(l.begin(), l.end()) - l.begin();
        EXPECT_EQ(at, 10 + look - 1) << sr;
        EXPECT_FLOAT_EQ(l[std::size_t(at)], 0.25f) << sr;
    }
}

TEST(Maximizer, EmptyAndUnpreparedBlocksAreSafe)
{
    auto k = test::makeKernel(MaximizerKernel::effectDef(), 48000);
    float a = 0, b = 0;
    k->process(&a, &b, 0);
    EXPECT_EQ(k->meter(FXKernel::gainReduction), 0);

    // Before prepare the window already spans its 64 samples.
    const FXSpec def = MaximizerKernel::effectDef();
    std::unique_ptr<FXKernel> raw = def.make(int(def.params.size()));
    for (int i = 0; i < int(def.params.size()); ++i)
        raw->setParam(i, def.params[i].def);
    std::vector<float> l = test::sine(1000, 48000, 1024), r = l;
    raw->process(l.data(), r.data(), 1024);
    EXPECT_LE(peakOf(l), dbToGainIn<float>(-0.3f));
}

TEST(TransientShaper, ZeroAmountsApplyOnlyTheOutputGain)
{
    auto k = test::makeKernel(TransientKernel::effectDef(), 48000, {{"out", -6}});
    std::vector<float> l = test::sine(220, 48000, 9600, 0.5), r = test::sine(330, 48000, 9600, 0.3);
    const std::vector<float> l0 = l, r0 = r;
    test::processStereo(*k, l, r);
    const float g = dbToGainIn<float>(-6);
    // The first 480 samples, 10 ms, are left out of the comparison.
    for (std::size_t i = 480; i < l.size(); ++i) {
        ASSERT_NEAR(l[i], l0[i] * g, 1e-6f) << i;
        ASSERT_NEAR(r[i], r0[i] * g, 1e-6f) << i;
    }
}

TEST(TransientShaper, GainOffsetStaysWithin18dB)
{
    // Bursts after silence are the largest attack ratios; the decays the largest sustain ratios.
    for (float amount : {100.0f, -100.0f}) {
        auto k = test::makeKernel(TransientKernel::effectDef(), 48000, {{"atk", amount}, {"sus", amount}});
        std::vector<float> l(48000, 0.0f);
        // 300 samples of ±0.5 open each 12000-sample period: 6.25 ms of sound, then silence. No
        // sample inside a burst is zero, so the gain can be measured on each of them.
        for (std::size_t i = 0; i < l.size(); ++i)
            if (i % 12000 < 300)
                l[i] = (i % 2 ? 1.0f : -1.0f) * 0.5f;
        std::vector<float> in = l, r = l;
        test::processStereo(*k, l, r);
        float maxGainDB = -1000, minGainDB = 1000;
        // Output is divided by input at the same index, which relies on the shaper adding no
        // delay; silent samples are skipped to avoid dividing by zero.
        for (std::size_t i = 0; i < l.size(); ++i)
            if (in[i] != 0) {
                const float gdb = gainToDBIn<float>(std::fabs(l[i] / in[i]));
                maxGainDB = std::max(maxGainDB, gdb);
                minGainDB = std::min(minGainDB, gdb);
            }
        EXPECT_LE(maxGainDB, 18.0f + 1e-3f) << amount;
        EXPECT_GE(minGainDB, -18.0f - 1e-3f) << amount;
        // Without this lower limit on the effect, a kernel that did nothing would pass the two
        // range checks.
        if (amount > 0)
            EXPECT_GT(maxGainDB, 6) << "the attacks are emphasised";
        else
            EXPECT_LT(minGainDB, -6) << "the attacks are softened";
    }
}

} // namespace
} // namespace tx
