// De-breath, pop filter and mouth-click remover, measured on generated signals.
#include "audio/kernels/de_breath_kernel.h"
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/mouth_click_kernel.h"
#include "audio/kernels/pop_filter_kernel.h"
#include "audio/test_rate.h"
#include "kernel_harness.h"
#include "signal_harness.h"
#include "vocal_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tx {
namespace {

using test::sr;

std::vector<float> operator+(std::vector<float> a, const std::vector<float>& b)
{
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        a[i] += b[i];
    return a;
}

void append(std::vector<float>& a, const std::vector<float>& b)
{
    a.insert(a.end(), b.begin(), b.end());
}

double cleanupRms(const std::vector<float>& x, double fromS, double toS)
{
    double e = 0;
    const auto a = std::size_t(fromS * sr), b = std::size_t(toS * sr);
    for (std::size_t i = a; i < b; ++i)
        e += double(x[i]) * x[i];
    return std::sqrt(e / double(b - a));
}

// ---- De-Breath ----

// A voiced phrase (300 and 700 Hz) at about −6 dBFS for 0.5 s, then 5 s of airy white noise at
// `breath` amplitude.
std::vector<float> phraseThenBreath(float breath)
{
    std::vector<float> x = test::sine(300, sr, int(sr / 2), 0.3) + test::sine(700, sr, int(sr / 2), 0.2);
    append(x, test::noise(5, breath));
    return x;
}

TEST(DeBreath, ReductionZeroNeverChangesTheSignal)
{
    for (const float sens : {0.0f, 50.0f, 100.0f}) {
        auto k = test::makeKernel(DeBreathKernel::effectDef(), sr, {{"sens", sens}, {"red", 0}, {"atk", 1}});
        const std::vector<float> in = phraseThenBreath(0.01f);
        std::vector<float> l = in, r = in;
        test::processStereo(*k, l, r, 333);
        ASSERT_TRUE(l == in && r == in) << sens;
        EXPECT_EQ(k->meter(FXKernel::gainReduction), 0) << sens;
    }
}

TEST(DeBreath, BreathIsTurnedDownWhileThePhrasePeakIsNear)
{
    auto k = test::makeKernel(DeBreathKernel::effectDef(), sr, {{"sens", 50}, {"red", 12}});
    const std::vector<float> in = phraseThenBreath(0.01f); // about 30 dB under the phrase
    std::vector<float> l = in, r = in;
    test::processStereo(*k, l, r);
    // Right after the phrase the breath is 12 dB down...
    EXPECT_NEAR(test::toDB(cleanupRms(l, 0.7, 1.2) / cleanupRms(in, 0.7, 1.2)), -12, 0.3);
    EXPECT_NEAR(k->meter(FXKernel::gainReduction), 12, 0.01);
    // ...and once the peak has decayed to within 19 dB of it, it is no longer a breath.
    EXPECT_NEAR(test::toDB(cleanupRms(l, 4.5, 5.5) / cleanupRms(in, 4.5, 5.5)), 0, 0.05);
    // The phrase itself passes untouched.
    EXPECT_NEAR(test::toDB(cleanupRms(l, 0.05, 0.45) / cleanupRms(in, 0.05, 0.45)), 0, 1e-4);
}

TEST(DeBreath, NearSilenceAndQuietVoiceAreLeftAlone)
{
    // Noise at 0.0001 is below the 0.0003 detection floor.
    auto k = test::makeKernel(DeBreathKernel::effectDef(), sr, {{"red", 30}});
    const std::vector<float> in = phraseThenBreath(0.0001f);
    std::vector<float> l = in, r = in;
    test::processStereo(*k, l, r);
    EXPECT_EQ(test::as<DeBreathKernel>(k).gain(), 1);

    // A quiet voiced tone after the phrase has no air: not a breath.
    auto v = test::makeKernel(DeBreathKernel::effectDef(), sr, {{"red", 30}});
    std::vector<float> voiced = test::sine(700, sr, int(sr / 2), 0.5);
    append(voiced, test::sine(700, sr, int(sr), 0.01));
    std::vector<float> vr = voiced;
    test::processStereo(*v, voiced, vr);
    EXPECT_NEAR(v->meter(FXKernel::gainReduction), 0, 1e-6);
}

// ---- Pop Filter ----

TEST(PopFilter, ReductionLaw)
{
    struct Case {
        float excess, max, want;
    };
    // 10 dB over the ratio asks for 1.5 × 10 + 3 = 18 dB, capped by Max Reduction.
    for (const Case c : {Case {10, 30, 18}, Case {10, 12, 12}, Case {0, 30, 3}, Case {10, 0, 0}})
        EXPECT_FLOAT_EQ(PopFilterKernel::reductionDB(c.excess, c.max), c.want) << c.excess << " " << c.max;
}

// A 2 kHz voice at −34 dBFS with a 40 Hz blast at −6 dBFS from 0.2 s to 0.5 s.
std::vector<float> voiceWithBlast()
{
    std::vector<float> x = test::sine(2000, sr, int(sr), 0.02);
    const std::vector<float> blast = test::sine(40, sr, int(sr * 0.3), 0.5);
    for (std::size_t i = 0; i < blast.size(); ++i)
        x[std::size_t(sr * 0.2) + i] += blast[i];
    return x;
}

TEST(PopFilter, BlastLosesItsLowBandOnly)
{
    auto k = test::makeKernel(
        PopFilterKernel::effectDef(), sr, {{"sens", 100}, {"freq", 300}, {"red", 12}, {"rel", 80}});
    const std::vector<float> in = voiceWithBlast();
    std::vector<float> l = in, r = in;
    test::processStereo(*k, l, r);
    EXPECT_NEAR(k->meter(FXKernel::gainReduction), 12, 0.05); // capped by Max Reduction
    const int from = int(sr * 0.3), count = int(sr * 0.2);
    EXPECT_LT(test::toDB(
                  test::toneAmplitude(l, 40, sr, from, count) / test::toneAmplitude(in, 40, sr, from, count)),
        -4);
    EXPECT_NEAR(test::toDB(test::toneAmplitude(l, 2000, sr, from, count)
                    / test::toneAmplitude(in, 2000, sr, from, count)),
        0, 0.05);
    // Released with Release after the blast.
    EXPECT_NEAR(test::as<PopFilterKernel>(k).gain(), 1, 0.01);
}

TEST(PopFilter, QuietThumpOrNoReductionLeavesTheSignal)
{
    for (const auto& [amp, red] : {std::pair {0.004, 18.0f}, std::pair {0.5, 0.0f}}) {
        auto k = test::makeKernel(PopFilterKernel::effectDef(), sr, {{"sens", 100}, {"red", red}});
        std::vector<float> in = test::sine(40, sr, int(sr / 2), amp);
        std::vector<float> l = in, r = in;
        test::processStereo(*k, l, r);
        for (std::size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(l[i], in[i]) << amp << " " << i;
        EXPECT_EQ(k->meter(FXKernel::gainReduction), 0) << amp;
    }
}

TEST(PopFilter, FrequencyChangeRedesignsTheBand)
{
    auto k = test::makeKernel(PopFilterKernel::effectDef(), sr, {{"freq", 150}});
    std::vector<float> l = test::noise(0.01, 0.1f), r = l;
    test::processStereo(*k, l, r);
    k->setParam(PopFilterKernel::freq, 220);
    k->setParameters(PopFilterKernel::freq);
    test::processStereo(*k, l, r);
    BQ want;
    want.set(BQ::Kind::lowpass, 220, 0.7071, 0, sr);
    EXPECT_EQ(test::as<PopFilterKernel>(k).band().b0, want.b0);
    EXPECT_EQ(test::as<PopFilterKernel>(k).band().a1, want.a1);
}

// ---- Mouth Click Remover ----

class MouthClickLatency : public ::testing::TestWithParam<std::pair<double, int>> { };

TEST_P(MouthClickLatency, ReportedLatencyIsTheMeasuredDelay)
{
    const auto [rate, latency] = GetParam();
    auto k = test::makeKernel(MouthClickKernel::effectDef(), rate);
    EXPECT_EQ(k->latencySamples(), latency);
    // An impulse too small to count as a click comes out at its largest `latency` frames later.
    std::vector<float> l(600, 0.0f), r = l;
    l[100] = r[100] = 0.001f;
    test::processStereo(*k, l, r, 128);
    const auto peak = std::max_element(l.begin(), l.end()) - l.begin();
    EXPECT_EQ(int(peak) - 100, k->latencySamples());
}

INSTANTIATE_TEST_SUITE_P(MouthClick, MouthClickLatency,
    ::testing::Values(std::pair {48000.0, 95}, std::pair {44100.0, 87}, std::pair {96000.0, 191}),
    [](const auto& info) { return std::to_string(int(info.param.first)); });

TEST(MouthClick, WithoutClicksTheOutputIsTheDelayedInput)
{
    auto k = test::makeKernel(MouthClickKernel::effectDef(), sr);
    const std::vector<float> in = test::noise(0.5, 0.0015f);
    std::vector<float> l = in, r = in;
    test::processStereo(*k, l, r, 300);
    const int d = k->latencySamples();
    for (std::size_t i = std::size_t(d); i < in.size(); ++i)
        ASSERT_EQ(l[i], in[i - std::size_t(d)]) << i;
    EXPECT_EQ(k->meter(FXKernel::gainReduction), 0);
}

// A 200 Hz voice with 0.5 ms bursts of 7 kHz at the given times in seconds.
std::vector<float> voiceWithClicks(std::initializer_list<double> at)
{
    std::vector<float> x = test::sine(200, sr, int(sr / 2), 0.05);
    for (double t : at) {
        const std::vector<float> click = test::sine(7000, sr, int(sr * 0.0005), 0.5);
        for (std::size_t i = 0; i < click.size(); ++i)
            x[std::size_t(t * sr) + i] += click[i];
    }
    return x;
}

// Frames during which the reduced band is at least 12 dB down, processing one frame at a time.
int reducedFrames(const std::vector<float>& in)
{
    auto k = test::makeKernel(MouthClickKernel::effectDef(), sr, {{"red", 24}, {"len", 3}});
    std::vector<float> l = in, r = in;
    int n = 0;
    for (std::size_t i = 0; i < l.size(); ++i) {
        k->process(&l[i], &r[i], 1);
        n += test::as<MouthClickKernel>(k).gain() < 0.25f;
    }
    return n;
}

TEST(MouthClick, ClickIsCutForLookAheadPlusLength)
{
    auto k = test::makeKernel(MouthClickKernel::effectDef(), sr, {{"red", 24}, {"len", 3}});
    const std::vector<float> in = voiceWithClicks({0.2});
    std::vector<float> l = in, r = in;
    test::processStereo(*k, l, r);
    EXPECT_NEAR(k->meter(FXKernel::gainReduction), 24, 0.01);
    // The click (delayed by the latency) is turned down; the voice around it is not. Each channel
    // loses (1 − gain) of its high-passed copy, which at 7 kHz still carries a phase shift, so the
    // click drops by about 5 dB rather than the full 24.
    const double shift = k->latencySamples() / sr;
    const double click = cleanupRms(l, 0.2 + shift, 0.2005 + shift) / cleanupRms(in, 0.2, 0.2005);
    EXPECT_LT(test::toDB(click), -4);
    EXPECT_NEAR(test::toDB(cleanupRms(l, 0.3, 0.45) / cleanupRms(in, 0.3 - shift, 0.45 - shift)), 0, 0.01);

    // Look-ahead (96) plus Click Length (144) frames after the last detected frame (the click's
    // 24 frames and its fading detector tail come before); a second click 3 ms (144 frames) later
    // restarts the hold.
    const int one = reducedFrames(voiceWithClicks({0.2}));
    const int two = reducedFrames(voiceWithClicks({0.2, 0.203}));
    EXPECT_GE(one, 240);
    EXPECT_LE(one, 240 + 24 + 150);
    EXPECT_GT(two - one, 72);
    EXPECT_LE(two - one, 144);
}

} // namespace
} // namespace tx
