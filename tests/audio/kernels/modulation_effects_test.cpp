#include "audio/kernels/auto_wah_kernel.h"
#include "audio/kernels/flanger_kernel.h"
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/kalmora_fx.h"
#include "audio/kernels/phaser_kernel.h"
#include "audio/kernels/rotary_kernel.h"
#include "audio/kernels/tremolo_kernel.h"
#include "kernel_harness.h"
#include "signal_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tx {
namespace {

TEST(Flanger, ShortestDelayBottomsOutAtTwoSamples)
{
    // 0.2 ms at 48 kHz is 9.6 samples; at full depth the sweep would reach 0.48 samples. At 10 Hz
    // the LFO trough (phase 0.75) falls on frame 3600, where an impulse must come back exactly two
    // samples later, with the wet gain of 0.7 and no interpolation.
    auto k = test::makeKernel(FlangerKernel::effectDef(), 48000,
        {{"rate", 10}, {"depth", 100}, {"dly", 0.2f}, {"fb", 0}, {"st", 0}, {"mix", 100}});
    std::vector<float> l(4800), r(4800);
    l[3600] = r[3600] = 1;
    test::processStereo(*k, l, r);
    EXPECT_FLOAT_EQ(l[3600], 0.5f); // dry = 1 − 0.5 × mix
    EXPECT_FLOAT_EQ(l[3601], 0.0f);
    EXPECT_FLOAT_EQ(l[3602], 0.7f);
    EXPECT_FLOAT_EQ(r[3602], 0.7f);
    EXPECT_FLOAT_EQ(l[3603], 0.0f);
}

TEST(Flanger, DepthZeroIsAFixedCombAtTheDelay)
{
    // 1 ms = 48 samples; with feedback −50 % the echoes alternate in sign: 0.7, −0.7·0.475, …
    auto k = test::makeKernel(FlangerKernel::effectDef(), 48000,
        {{"depth", 0}, {"dly", 1}, {"fb", -50}, {"mix", 100}, {"rate", 3}});
    std::vector<float> l(400), r(400);
    l[10] = r[10] = 1;
    test::processStereo(*k, l, r);
    // 1 ms in float is a hair over 48 samples: a few millionths leak into the neighbours.
    EXPECT_NEAR(l[58], 0.7f, 1e-5f);
    EXPECT_NEAR(l[106], -0.7f * 0.475f, 1e-5f);
    EXPECT_NEAR(l[154], 0.7f * 0.475f * 0.475f, 1e-5f);
    for (int i : {11, 57, 59, 105, 107})
        EXPECT_NEAR(l[std::size_t(i)], 0.0f, 1e-5f) << i;
}

TEST(Flanger, StereoAngleSetsTheRightSweepPhase)
{
    // Mono input: 0° keeps both sides identical; 180° mirrors the sweep around the base delay, so
    // the left and right wet signals differ.
    for (float st : {0.0f, 180.0f}) {
        auto k = test::makeKernel(FlangerKernel::effectDef(), 48000, {{"st", st}, {"rate", 2}});
        std::vector<float> l = test::whiteNoise(24000), r = l;
        test::processStereo(*k, l, r);
        double diff = 0;
        for (std::size_t i = 0; i < l.size(); ++i)
            diff = std::max(diff, double(std::fabs(l[i] - r[i])));
        if (st == 0)
            EXPECT_EQ(diff, 0.0);
        else
            EXPECT_GT(diff, 0.05);
    }
}

TEST(Phaser, SweepIsCappedAtFortyFivePercentOfTheRate)
{
    // 22050 Hz, centre 4000 Hz, full depth: the top of the sweep (16 kHz) is held at 9922.5 Hz.
    const double sr = 22050;
    auto owner
        = test::makeKernel(PhaserKernel::effectDef(), sr, {{"depth", 100}, {"center", 4000}, {"rate", 1}});
    auto* k = static_cast<PhaserKernel*>(owner.get());
    const float t = std::tan(3.1415925f * 9922.5f / float(sr));
    const float capped = (t - 1) / (t + 1);
    std::vector<float> l(8), r(8);
    float highest = -1;
    for (int block = 0; block < int(sr) / 8; ++block) {
        k->process(l.data(), r.data(), 8);
        highest = std::max(highest, k->coefLeft());
    }
    EXPECT_NEAR(highest, capped, 1e-6f);
    // The bottom of the sweep, centre / 4 = 1000 Hz, is reached uncapped.
    float lowest = 1;
    for (int block = 0; block < int(sr) / 8; ++block) {
        k->process(l.data(), r.data(), 8);
        lowest = std::min(lowest, k->coefLeft());
    }
    const float tl = std::tan(3.1415925f * 1000.0f / float(sr));
    EXPECT_NEAR(lowest, (tl - 1) / (tl + 1), 1e-4f);
}

TEST(Phaser, DepthZeroHoldsTheSectionsAtTheCentre)
{
    auto owner
        = test::makeKernel(PhaserKernel::effectDef(), 48000, {{"depth", 0}, {"center", 1200}, {"rate", 5}});
    auto* k = static_cast<PhaserKernel*>(owner.get());
    const float t = std::tan(3.1415925f * 1200.0f / 48000.0f);
    std::vector<float> l = test::whiteNoise(48), r = l;
    for (int block = 0; block < 1000; ++block) {
        k->process(l.data(), r.data(), 48);
        ASSERT_FLOAT_EQ(k->coefLeft(), (t - 1) / (t + 1)) << block;
        ASSERT_FLOAT_EQ(k->coefRight(), (t - 1) / (t + 1)) << block;
    }
}

TEST(Phaser, StageChoicesAndOutOfRangeValues)
{
    // A stored 5 runs the 12-stage chain; each count gives its own sound.
    auto render = [](float stages) {
        auto k = test::makeKernel(PhaserKernel::effectDef(), 48000, {});
        k->setParam(PhaserKernel::stages, stages);
        std::vector<float> l = test::whiteNoise(4800), r = test::whiteNoise(4800, 99);
        test::processStereo(*k, l, r);
        return l;
    };
    EXPECT_EQ(render(5), render(3));
    EXPECT_NE(render(0), render(1));
    EXPECT_NE(render(2), render(3));
}

TEST(Phaser, MixZeroIsIdentity)
{
    auto k = test::makeKernel(PhaserKernel::effectDef(), 48000, {{"mix", 0}});
    const std::vector<float> in = test::whiteNoise(4800);
    std::vector<float> l = in, r = in;
    test::processStereo(*k, l, r);
    EXPECT_EQ(l, in);
    EXPECT_EQ(r, in);
}

// Gain curve of a tremolo on DC 1 over one second at 48 kHz.
std::vector<float> tremoloGain(const QMap<QString, float>& values)
{
    auto k = test::makeKernel(TremoloKernel::effectDef(), 48000, values);
    std::vector<float> l(48000, 1.0f), r(48000, 1.0f);
    test::processStereo(*k, l, r);
    return l;
}

TEST(Tremolo, EighthNoteAtTheSharedTempoPulsesAtFourHertz)
{
    ASSERT_EQ(KalmoraFX::tempo().value(), 120.0);
    const std::vector<float> g = tremoloGain({}); // defaults: "1/8", depth 60, sine
    const auto [lo, hi] = std::minmax_element(g.begin(), g.end());
    EXPECT_NEAR(*lo, 0.40f, 1e-4f);
    EXPECT_NEAR(*hi, 1.00f, 1e-4f);
    // 4 Hz: peaks every 12000 frames, starting a quarter cycle in.
    for (int peak : {3000, 15000, 27000, 39000})
        EXPECT_NEAR(g[std::size_t(peak)], 1.0f, 1e-5f) << peak;
    for (int trough : {9000, 21000, 33000, 45000})
        EXPECT_NEAR(g[std::size_t(trough)], 0.4f, 1e-5f) << trough;
}

TEST(Tremolo, FreeSyncUsesTheFreeRate)
{
    const std::vector<float> g = tremoloGain({{"sync", 0}, {"rate", 2}, {"depth", 100}});
    EXPECT_NEAR(g[6000], 1.0f, 1e-5f); // 2 Hz: peak at a quarter of 24000 frames
    EXPECT_NEAR(g[18000], 0.0f, 1e-5f);
}

TEST(Tremolo, DepthZeroOnlyAppliesTheOutputGain)
{
    const std::vector<float> g = tremoloGain({{"depth", 0}, {"out", -6}, {"shape", 2}});
    for (float v : g)
        ASSERT_FLOAT_EQ(v, dbToGainIn<float>(-6));
}

TEST(Tremolo, SquareAtFullDepthChopsWithRoundedEdges)
{
    const std::vector<float> g = tremoloGain({{"depth", 100}, {"shape", 2}});
    // Settled halves reach full level and silence; no step between two frames exceeds the 0.02
    // smoothing of a jump of 2 in the modulator.
    EXPECT_NEAR(g[5000], 1.0f, 1e-5f);
    EXPECT_NEAR(g[11000], 0.0f, 1e-5f);
    float biggest = 0;
    for (std::size_t i = 1; i < g.size(); ++i)
        biggest = std::max(biggest, std::fabs(g[i] - g[i - 1]));
    EXPECT_LE(biggest, 0.0201f);
    EXPECT_GT(biggest, 0.01f);
}

TEST(Tremolo, AutoPanAtDepthZeroKeepsTheSideAndScalesTheMid)
{
    auto k = test::makeKernel(TremoloKernel::effectDef(), 48000, {{"mode", 1}, {"depth", 0}, {"out", 3}});
    const std::vector<float> inL = test::whiteNoise(4800), inR = test::whiteNoise(4800, 7);
    std::vector<float> l = inL, r = inR;
    test::processStereo(*k, l, r);
    const float o = dbToGainIn<float>(3);
    for (std::size_t i = 0; i < l.size(); ++i) {
        const float mid = (inL[i] + inR[i]) / 2, side = (inL[i] - inR[i]) / 2;
        ASSERT_NEAR(l[i], (0.99985f * mid + side) * o, 1e-5f) << i;
        ASSERT_NEAR(r[i], (0.99985f * mid - side) * o, 1e-5f) << i;
    }
}

TEST(Tremolo, HarmonicModePulsesLowAndHighBandsInOppositePhase)
{
    // Free 2 Hz, full depth: at the LFO's peak (frame 6000) the low band is silent and the high
    // band at full level; at the trough (frame 18000) the other way round.
    auto run = [](double freq) {
        auto k = test::makeKernel(
            TremoloKernel::effectDef(), 48000, {{"mode", 2}, {"sync", 0}, {"rate", 2}, {"depth", 100}});
        std::vector<float> l = test::sine(freq, 48000, 24000), r = l;
        test::processStereo(*k, l, r);
        return l;
    };
    const std::vector<float> low = run(100), high = run(8000);
    EXPECT_LT(test::toneAmplitude(low, 100, 48000, 5760, 480), 0.02);
    EXPECT_GT(test::toneAmplitude(low, 100, 48000, 17760, 480), 0.95);
    EXPECT_GT(test::toneAmplitude(high, 8000, 48000, 5940, 120), 0.95);
    EXPECT_LT(test::toneAmplitude(high, 8000, 48000, 17940, 120), 0.02);
}

TEST(Rotary, RotorsReachSixtyThreePercentOfASpeedChangeInOneTimeConstant)
{
    // Ramp Time 1.5 s: the horn covers 1 − 1/e of Slow → Fast in 1.5 s, the drum in 3.75 s.
    auto owner = test::makeKernel(RotaryKernel::effectDef(), 48000, {{"accel", 1500}});
    auto* k = static_cast<RotaryKernel*>(owner.get());
    std::vector<float> l(480), r(480);
    k->process(l.data(), r.data(), 480);
    const double h0 = k->hornSpeed(), d0 = k->drumSpeed();
    EXPECT_NEAR(h0, 0.8, 1e-9); // already at the Slow horn speed
    k->setParam(RotaryKernel::speed, 1);
    for (int block = 0; block < 150; ++block) // 1.5 s
        k->process(l.data(), r.data(), 480);
    EXPECT_NEAR((k->hornSpeed() - h0) / (6.8 - h0), 1 - std::exp(-1.0), 1e-3);
    const double d15 = k->drumSpeed();
    for (int block = 0; block < 225; ++block) // on to 3.75 s
        k->process(l.data(), r.data(), 480);
    EXPECT_NEAR((k->drumSpeed() - d0) / (5.9 - d0), 1 - std::exp(-1.0), 1e-3);
    EXPECT_LT((d15 - d0) / (5.9 - d0), 0.4);
}

TEST(Rotary, BrakeStopsBothRotors)
{
    auto owner = test::makeKernel(RotaryKernel::effectDef(), 48000, {{"speed", 2}, {"accel", 200}});
    auto* k = static_cast<RotaryKernel*>(owner.get());
    std::vector<float> l(4800), r(4800);
    for (int block = 0; block < 100; ++block) // 10 s: 50 horn and 20 drum time constants
        k->process(l.data(), r.data(), 4800);
    EXPECT_LT(k->hornSpeed(), 1e-6);
    EXPECT_LT(k->drumSpeed(), 1e-6);
}

TEST(Rotary, HornDrumBalanceMutesOneBand)
{
    // A 100 Hz tone lives in the drum, an 8 kHz tone in the horn.
    auto level = [](float bal, double freq) {
        auto k = test::makeKernel(RotaryKernel::effectDef(), 48000, {{"bal", bal}, {"drive", 0}});
        std::vector<float> l = test::sine(freq, 48000, 48000, 0.1), r = l;
        test::processStereo(*k, l, r);
        double peak = 0;
        for (std::size_t i = 24000; i < l.size(); ++i)
            peak = std::max(peak, double(std::fabs(l[i])));
        return peak;
    };
    EXPECT_LT(level(100, 100), 1e-3);
    EXPECT_GT(level(100, 8000), 0.05);
    EXPECT_LT(level(0, 8000), 1e-3);
    EXPECT_GT(level(0, 100), 0.05);
    EXPECT_GT(level(50, 100), 0.05);
    EXPECT_GT(level(50, 8000), 0.05);
}

TEST(ModulationMix, MixZeroReturnsTheInputLateByTheLatency)
{
    // The rotary cabinet's dry path is as late as its horn's centre (1.5 ms); the wah has none.
    for (const FXSpec& def : {RotaryKernel::effectDef(), AutoWahKernel::effectDef()}) {
        auto k = test::makeKernel(def, 48000, {{"mix", 0}});
        const std::vector<float> inL = test::whiteNoise(9600), inR = test::whiteNoise(9600, 5);
        std::vector<float> l = inL, r = inR;
        test::processStereo(*k, l, r);
        const std::size_t L = std::size_t(k->latencySamples());
        EXPECT_EQ(L, def.code == QStringLiteral("rots") ? 71u : 0u);
        for (std::size_t i = 0; i < l.size(); ++i) {
            ASSERT_EQ(l[i], i < L ? 0.0f : inL[i - L]) << def.code.toStdString() << " " << i;
            ASSERT_EQ(r[i], i < L ? 0.0f : inR[i - L]) << def.code.toStdString() << " " << i;
        }
    }
}

// Filter frequency of an envelope-mode wah after half a second of DC at `level`.
float wahFrequency(float level, const QMap<QString, float>& values)
{
    auto owner = test::makeKernel(AutoWahKernel::effectDef(), 48000, values);
    std::vector<float> l(24000, level), r(24000, level);
    test::processStereo(*owner, l, r);
    return static_cast<AutoWahKernel*>(owner.get())->frequency();
}

TEST(AutoWah, EnvelopeSweepsFromLowToHigh)
{
    EXPECT_EQ(wahFrequency(0, {}), 300.0f); // silence rests at Low
    // Sensitivity 60 %: an envelope of 1 / 7.2 opens the filter fully.
    EXPECT_NEAR(wahFrequency(0.14f, {}), 2500.0f, 0.5f);
    EXPECT_NEAR(wahFrequency(1.0f, {}), 2500.0f, 0.5f);
    EXPECT_LT(wahFrequency(0.05f, {}), 2000.0f);
    // High below 1.2 × Low: the sweep spans Low to 1.2 × Low.
    EXPECT_NEAR(wahFrequency(1.0f, {{"lo", 1000}, {"hi", 800}}), 1200.0f, 0.5f);
}

TEST(AutoWah, LfoModeSweepsTheWholeRange)
{
    auto owner = test::makeKernel(AutoWahKernel::effectDef(), 48000, {{"mode", 1}, {"rate", 2}});
    auto* k = static_cast<AutoWahKernel*>(owner.get());
    std::vector<float> l(8), r(8);
    float lo = 1e9f, hi = 0;
    for (int block = 0; block < 6000; ++block) {
        k->process(l.data(), r.data(), 8);
        lo = std::min(lo, k->frequency());
        hi = std::max(hi, k->frequency());
    }
    EXPECT_NEAR(lo, 300.0f, 1.0f);
    EXPECT_NEAR(hi, 2500.0f, 1.0f);
}

struct WahGainCase {
    const char* name;
    float type;
    double gain; // at the resting frequency, Resonance 100 %: 1 / k with k = 2 − 2 × 0.92
};

class AutoWahGain : public ::testing::TestWithParam<WahGainCase> { };

TEST_P(AutoWahGain, AtTheRestingFrequency)
{
    // Sensitivity 0 holds the filter at Low (300 Hz).
    auto k = test::makeKernel(
        AutoWahKernel::effectDef(), 48000, {{"sens", 0}, {"res", 100}, {"type", GetParam().type}});
    std::vector<float> l = test::sine(300, 48000, 48000, 0.01), r = l;
    test::processStereo(*k, l, r);
    EXPECT_NEAR(
        test::toneAmplitude(l, 300, 48000, 24000, 24000) / 0.01, GetParam().gain, GetParam().gain * 0.01);
}

INSTANTIATE_TEST_SUITE_P(Types, AutoWahGain,
    ::testing::Values(WahGainCase {"Bandpass", 0, 3.34 / 0.16}, WahGainCase {"Lowpass", 1, 1 / 0.16}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tx
