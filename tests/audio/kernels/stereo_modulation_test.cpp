#include "audio/kernels/chorus_kernel.h"
#include "audio/kernels/doubler_kernel.h"
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/imager_kernel.h"
#include "audio/kernels/noise.h"
#include "audio/kernels/svf.h"
#include "audio/kernels/zmorph_kernel.h"
#include "kernel_harness.h"
#include "signal_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace tx {
namespace {

struct StereoPair {
    std::vector<float> l, r;
};

// Independent noise on each side, so the side signal is as strong as the mid.
StereoPair stereoNoise(int frames)
{
    StereoPair s {std::vector<float>(std::size_t(frames)), std::vector<float>(std::size_t(frames))};
    Noise a, b;
    b.s = 4242;
    for (int i = 0; i < frames; ++i) {
        s.l[std::size_t(i)] = 0.5f * a.next();
        s.r[std::size_t(i)] = 0.5f * b.next();
    }
    return s;
}

TEST(Imager, WidthZeroPutsTheMidOnBothSidesTimesTheOutput)
{
    auto k = test::makeKernel(ImagerKernel::effectDef(), 48000, {{"width", 0}, {"out", -6}});
    StereoPair in = stereoNoise(9600), x = in;
    test::processStereo(*k, x.l, x.r);
    const float o = dbToGainIn<float>(-6);
    for (std::size_t i = 0; i < x.l.size(); ++i) {
        ASSERT_EQ(x.l[i], x.r[i]) << i;
        ASSERT_NEAR(x.l[i], (in.l[i] + in.r[i]) * 0.5f * o, 1e-6f) << i;
    }
}

TEST(Imager, AtTwentyHertzTheSideIsUnfilteredAndScaledByTheWidth)
{
    for (float width : {100.0f, 200.0f}) {
        auto k = test::makeKernel(ImagerKernel::effectDef(), 48000, {{"width", width}, {"mono", 20}});
        StereoPair in = stereoNoise(4800), x = in;
        test::processStereo(*k, x.l, x.r);
        const float w = width / 100;
        for (std::size_t i = 0; i < x.l.size(); ++i) {
            const float m = (in.l[i] + in.r[i]) * 0.5f, s = (in.l[i] - in.r[i]) * 0.5f * w;
            ASSERT_NEAR(x.l[i], m + s, 1e-6f) << width << "% at " << i;
            ASSERT_NEAR(x.r[i], m - s, 1e-6f) << width << "% at " << i;
        }
    }
}

TEST(Imager, MonoBassRemovesTheSideBelowItsFrequency)
{
    auto k = test::makeKernel(ImagerKernel::effectDef(), 48000, {{"mono", 300}});
    // Out of phase: all side, no mid. 40 Hz is taken out, 5 kHz kept.
    std::vector<float> lo = test::sine(40, 48000, 48000, 0.5), hi = test::sine(5000, 48000, 48000, 0.5);
    std::vector<float> l(lo.size()), r(lo.size());
    for (std::size_t i = 0; i < l.size(); ++i) {
        l[i] = lo[i] + hi[i];
        r[i] = -l[i];
    }
    test::processStereo(*k, l, r);
    EXPECT_LT(test::toDB(test::toneAmplitude(l, 40, 48000, 24000, 24000)), test::toDB(0.5) - 20);
    EXPECT_NEAR(test::toDB(test::toneAmplitude(l, 5000, 48000, 24000, 24000)), test::toDB(0.5), 0.1);
}

TEST(Doubler, NoDetuneGivesTwoStaticCopiesAtTheBaseDelays)
{
    // 20 ms at 48 kHz: reads at 960 and 1.35 × 960 = 1296 samples. The kernel writes before it
    // reads, so a read of d returns the input d − 1 frames back: the copies land at 959 and 1295.
    // Width 100 % puts A left only and B right only.
    auto k = test::makeKernel(
        DoublerKernel::effectDef(), 48000, {{"det", 0}, {"delay", 20}, {"width", 100}, {"mix", 100}});
    std::vector<float> l(4096), r(4096);
    l[0] = r[0] = 1;
    test::processStereo(*k, l, r, 333);
    for (std::size_t i = 1; i < l.size(); ++i) {
        ASSERT_NEAR(l[i], i == 959 ? 1.0f : 0.0f, 1e-6f) << i;
        ASSERT_NEAR(r[i], i == 1295 ? 1.0f : 0.0f, 1e-6f) << i;
    }
    EXPECT_EQ(l[0], 1);
    EXPECT_EQ(r[0], 1);
}

TEST(Doubler, DetuneBendsThePitchByAtMostTheCents)
{
    // 30 cents on a 1 kHz tone: the wet copy's instantaneous frequency stays within
    // 1000 · 2^(±30/1200) ≈ 982.8 … 1017.5 Hz and reaches close to both ends over a cycle of 0.23 Hz.
    const double sr = 48000;
    auto k = test::makeKernel(
        DoublerKernel::effectDef(), sr, {{"det", 30}, {"delay", 5}, {"width", 100}, {"mix", 100}});
    const int n = int(sr * 5);
    std::vector<float> l = test::sine(1000, sr, n, 0.5), r = l;
    const std::vector<float> dry = l;
    test::processStereo(*k, l, r);
    // Left minus dry is voice A alone: width 100 % keeps voice B off the left.
    double lo = 1e9, hi = 0;
    int lastCross = -1;
    for (int i = int(sr * 0.2); i < n; ++i) {
        const float a = l[std::size_t(i - 1)] - dry[std::size_t(i - 1)];
        const float b = l[std::size_t(i)] - dry[std::size_t(i)];
        if (a < 0 && b >= 0) {
            if (lastCross >= 0) {
                const double f = sr / (i - lastCross);
                lo = std::min(lo, f);
                hi = std::max(hi, f);
            }
            lastCross = i;
        }
    }
    EXPECT_GT(lo, 1000 * std::exp2(-32.0 / 1200) - 25); // one-sample period quantisation ≈ ±21 Hz
    EXPECT_LT(hi, 1000 * std::exp2(32.0 / 1200) + 25);
    EXPECT_LT(lo, 1000 - 5);
    EXPECT_GT(hi, 1000 + 5);
}

struct ChorusCase {
    float voices;
    int count;
};

class ChorusVoices : public ::testing::TestWithParam<ChorusCase> { };

TEST_P(ChorusVoices, WidthZeroCentresEveryVoiceAndDepthZeroHoldsElevenMilliseconds)
{
    // Depth 0: every voice reads the line at 11 ms (528 samples at 48 kHz, written before it is
    // read, so the echo lands 527 frames after the impulse); the wet sum is
    // N voices × 0.5 each × 2/N = 1, so an impulse comes back once at full level, on both sides.
    auto k = test::makeKernel(ChorusKernel::effectDef(), 48000,
        {{"depth", 0}, {"voices", GetParam().voices}, {"width", 0}, {"mix", 100}});
    std::vector<float> l(2048), r(2048);
    l[0] = r[0] = 1;
    test::processStereo(*k, l, r);
    for (std::size_t i = 1; i < l.size(); ++i) {
        ASSERT_NEAR(l[i], i == 527 ? 1.0f : 0.0f, 1e-6f) << i;
        ASSERT_EQ(l[i], r[i]) << i;
    }
}

TEST_P(ChorusVoices, VoicesSitEvenlyInLfoPhase)
{
    // Full depth, slowest rate: voice i reads at (sin(2π·i/N) + 1) × 144 + 528 samples, each with
    // weight 1/N per side at width 0. Two voices (phases 0 and ½) coincide at 672; three sit at
    // 672, 796.7 and 547.3; four at 672 (two), 816 and 528.
    const int n = GetParam().count;
    auto k = test::makeKernel(ChorusKernel::effectDef(), 48000,
        {{"rate", 0.05f}, {"depth", 100}, {"voices", GetParam().voices}, {"width", 0}, {"mix", 100}});
    std::vector<float> l(1024), r(1024);
    l[0] = r[0] = 1;
    test::processStereo(*k, l, r);
    std::vector<double> expected(l.size());
    for (int v = 0; v < n; ++v) {
        const double t = (std::sin(2 * std::numbers::pi * v / n) + 1) * 144 + 528;
        expected[std::size_t(std::lround(t)) - 1] += 1.0 / n;
    }
    for (std::size_t at = 500; at < 830; ++at) {
        if (expected[at] == 0)
            continue;
        double got = 0;
        for (std::size_t j = at - 2; j <= at + 2; ++j)
            got += l[j];
        EXPECT_NEAR(got, expected[at], 1e-3) << n << " voices, tap at " << at;
    }
}

INSTANTIATE_TEST_SUITE_P(Chorus, ChorusVoices,
    ::testing::Values(ChorusCase {0, 2}, ChorusCase {1, 3}, ChorusCase {2, 4}, ChorusCase {1.5f, 4}),
    [](const auto& info) {
        std::string v = std::to_string(info.param.voices);
        for (char& c : v)
            if (c == '.')
                c = '_';
        return "value_" + v + "_is_" + std::to_string(info.param.count) + "_voices";
    });

TEST(Chorus, DepthSweepsTheDelayBetweenElevenAndSeventeenMilliseconds)
{
    // Two voices at full depth, rate 5 Hz, on an impulse train: every echo lands within
    // [11, 17] ms of its impulse (reads of 528 … 816 samples land 527 … 815 frames later).
    const double sr = 48000;
    auto k = test::makeKernel(ChorusKernel::effectDef(), sr,
        {{"rate", 5}, {"depth", 100}, {"voices", 0}, {"width", 0}, {"mix", 100}});
    const int period = 2400; // 50 ms apart, so echoes never overlap the next impulse's
    std::vector<float> l(static_cast<std::size_t>(sr)), r(l.size());
    for (std::size_t i = 0; i < l.size(); i += period)
        l[i] = r[i] = 1;
    test::processStereo(*k, l, r);
    for (std::size_t i = 0; i < l.size(); ++i) {
        const std::size_t off = i % period;
        if (off == 0)
            continue;
        if (std::fabs(l[i]) > 1e-6f) {
            ASSERT_GE(off, 527u) << i;
            ASSERT_LE(off, 816u) << i;
        }
    }
}

struct MorphCase {
    const char* name;
    float morph; // percent
    float low, band, high; // expected weights of the three outputs
};

class Morph : public ::testing::TestWithParam<MorphCase> { };

TEST_P(Morph, OutputIsTheWeightedFilterOutputsAtTheFixedCutoff)
{
    const MorphCase& c = GetParam();
    const double sr = 48000;
    auto k = test::makeKernel(ZMorphKernel::effectDef(), sr, {{"morph", c.morph}, {"cut", 900}, {"res", 40}});
    StereoPair in = stereoNoise(6000), x = in;
    test::processStereo(*k, x.l, x.r, 257);
    SVF ref;
    ref.set(900, 0.4, sr);
    for (std::size_t i = 0; i < in.l.size(); ++i) {
        const SVF::Out o = ref.run(in.l[i]);
        ASSERT_NEAR(x.l[i], c.low * o.low + c.band * o.band + c.high * o.high, 2e-5f) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(ZMorph, Morph,
    ::testing::Values(MorphCase {"lowpass", 0, 1, 0, 0}, MorphCase {"bandpass", 100.0f / 3, 0, 1, 0},
        MorphCase {"highpass", 200.0f / 3, 0, 0, 1}, MorphCase {"notch", 100, 1, 0, 1},
        MorphCase {"low_to_band_half", 50.0f / 3, 0.5f, 0.5f, 0},
        MorphCase {"high_to_notch_half", 250.0f / 3, 0.5f, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZMorph, EnvelopeRaisesTheCutoffAndMixZeroIsIdentity)
{
    const double sr = 48000;
    std::vector<float> tone = test::sine(4000, sr, 24000, 0.5);
    auto lowpass = [&](float envPct) {
        auto k = test::makeKernel(ZMorphKernel::effectDef(), sr, {{"cut", 500}, {"env", envPct}});
        std::vector<float> l = tone, r = tone;
        test::processStereo(*k, l, r);
        return test::toDB(test::toneAmplitude(l, 4000, sr, 12000, 12000));
    };
    // 0.5 full scale saturates the envelope term (min(1, 4e)): 4 octaves up puts 500 Hz at 8 kHz.
    EXPECT_GT(lowpass(100), lowpass(0) + 20);

    auto k = test::makeKernel(ZMorphKernel::effectDef(), sr, {{"mix", 0}});
    StereoPair in = stereoNoise(4800), x = in;
    test::processStereo(*k, x.l, x.r);
    EXPECT_EQ(x.l, in.l);
    EXPECT_EQ(x.r, in.r);
}

} // namespace
} // namespace tx
