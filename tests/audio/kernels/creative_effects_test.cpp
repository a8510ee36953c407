#include "audio/kernels/dj_kill_kernel.h"
#include "audio/kernels/kalmora_fx.h"
#include "audio/kernels/tape_stop_kernel.h"
#include "audio/kernels/vinyl_kernel.h"
#include "kernel_harness.h"
#include "signal_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tx {
namespace {

// Level in dB of a 60 Hz tone after a second of settling, with Kill Low switched on halfway.
struct KillRun {
    double levelDB;
    float largestStep; // largest change between two neighbouring output samples
};

KillRun killLow(FXKernel& k, double sr)
{
    std::vector<float> l = test::sine(60, sr, int(2 * sr)), r = l;
    const std::size_t half = std::size_t(sr);
    for (std::size_t at = 0; at < l.size(); at += 480) {
        if (at == half) {
            k.setParam(DJKillKernel::kl, 1);
            k.setParameters(DJKillKernel::kl);
        }
        k.process(l.data() + at, r.data() + at, int(std::min<std::size_t>(480, l.size() - at)));
    }
    float step = 0;
    for (std::size_t i = half - 4800; i < half + 4800; ++i)
        step = std::max(step, std::fabs(l[i + 1] - l[i]));
    return {test::toDB(test::toneAmplitude(l, 60, sr, int(1.5 * sr), int(sr / 2))), step};
}

TEST(DJKill, KillLowLeavesOnlyTheMidBandsSkirtAtSixtyHertzWithoutAClick)
{
    auto k = test::makeKernel(DJKillKernel::effectDef(), 48000);
    const KillRun run = killLow(*k, 48000);
    // The mid band's fourth-order skirt at 60 / 250 Hz: (0.24⁴) / (1 + 0.24⁴).
    EXPECT_NEAR(run.levelDB, -49.6, 0.15);
    // The tone itself moves by at most 2π·60/48000 = 0.0079 per sample; the gain glide adds
    // at most 0.004 more. A hard switch would step by up to a full unit.
    EXPECT_LT(run.largestStep, 0.0079f + 0.0045f);
}

TEST(DJKill, BottomOfTheLevelRangeKillsToo)
{
    auto k = test::makeKernel(DJKillKernel::effectDef(), 48000, {{"low", -40}});
    std::vector<float> l = test::sine(60, 48000, 48000), r = l;
    test::processStereo(*k, l, r);
    EXPECT_NEAR(test::toDB(test::toneAmplitude(l, 60, 48000, 24000, 24000)), -49.6, 0.15);
}

TEST(DJKill, PreparingAtANewRateRetunesTheCrossovers)
{
    // Played at 48 kHz, then prepared for 96 kHz: the crossover must sit at 250 Hz again, not at
    // the 500 Hz its old coefficients would give.
    auto k = test::makeKernel(DJKillKernel::effectDef(), 48000);
    std::vector<float> l = test::whiteNoise(4800), r = l;
    test::processStereo(*k, l, r);
    k->prepare(96000, 4096);
    EXPECT_NEAR(killLow(*k, 96000).levelDB, -49.6, 0.15);
}

struct FilterCase {
    const char* name;
    float position;
    double corner; // Hz: 20000 × 0.001^(|x|/100) below 0, 20 × 1000^(x/100) above
    double probe; // Hz, far into the stop band
};

class DJKillFilter : public ::testing::TestWithParam<FilterCase> { };

TEST_P(DJKillFilter, CornerFollowsThePosition)
{
    // Resonance 30 %: k = 2 − 2 × 0.27, so the gain at the corner is 1 / k; the band split
    // itself is flat.
    const FilterCase& c = GetParam();
    const double cornerDB = test::toDB(1 / (2 - 2 * 0.27));
    auto gainAt = [&](double f) {
        auto k = test::makeKernel(DJKillKernel::effectDef(), 48000, {{"filt", c.position}});
        std::vector<float> l = test::sine(f, 48000, 48000, 0.1), r = l;
        test::processStereo(*k, l, r);
        return test::toDB(test::toneAmplitude(l, f, 48000, 24000, 24000) / 0.1);
    };
    EXPECT_NEAR(gainAt(c.corner), cornerDB, 0.1);
    EXPECT_LT(gainAt(c.probe), -20);
}

INSTANTIATE_TEST_SUITE_P(Positions, DJKillFilter,
    ::testing::Values(FilterCase {"LowPassAtMinus60", -60, 316.98, 3000},
        FilterCase {"HighPassAtPlus60", 60, 1261.9, 120}, FilterCase {"LowPassAtMinus100", -100, 20, 400},
        FilterCase {"HighPassAtPlus100", 100, 20000, 2000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DJKill, CentreDeadZoneLeavesTheSoundUnfiltered)
{
    auto render = [](float position) {
        auto k = test::makeKernel(DJKillKernel::effectDef(), 48000, {{"filt", position}});
        std::vector<float> l = test::whiteNoise(9600), r = test::whiteNoise(9600, 3);
        test::processStereo(*k, l, r);
        return l;
    };
    const std::vector<float> flat = render(0);
    EXPECT_EQ(render(2), flat);
    EXPECT_EQ(render(-2), flat);
    EXPECT_NE(render(2.5f), flat);
}

// Clicks on silence (no hiss, no wow): rising crossings of the crackle over 0.15.
int countClicks(float source, int seconds)
{
    auto k = test::makeKernel(VinylKernel::effectDef(), 48000,
        {{"mode", source}, {"crk", 100}, {"hiss", 0}, {"wow", 0}, {"mix", 100}});
    std::vector<float> l(std::size_t(48000 * seconds)), r(l.size());
    test::processStereo(*k, l, r, 4096);
    int clicks = 0;
    for (std::size_t i = 1; i < l.size(); ++i)
        clicks += std::fabs(l[i]) >= 0.15f && std::fabs(l[i - 1]) < 0.15f;
    return clicks;
}

TEST(Vinyl, CrackleRateFollowsTheSource)
{
    // 0.002 per sample at Crackle 100 on a record: about 96 per second at 48 kHz; 0.15 of that
    // on a cassette.
    EXPECT_NEAR(countClicks(0, 20) / 20.0, 96, 96 * 0.08);
    EXPECT_NEAR(countClicks(1, 60) / 60.0, 14.4, 14.4 * 0.15);
}

TEST(Vinyl, NoCrackleAndNoNoiseIsSilentOnSilence)
{
    auto k = test::makeKernel(VinylKernel::effectDef(), 48000, {{"crk", 0}, {"hiss", 0}});
    std::vector<float> l(48000), r(48000);
    test::processStereo(*k, l, r);
    EXPECT_TRUE(std::all_of(l.begin(), l.end(), [](float v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(r.begin(), r.end(), [](float v) { return v == 0; }));
}

TEST(Vinyl, MonoFullMakesBothSidesEqual)
{
    auto k = test::makeKernel(VinylKernel::effectDef(), 48000, {{"crk", 0}, {"hiss", 0}, {"mono", 100}});
    std::vector<float> l = test::whiteNoise(9600), r = test::whiteNoise(9600, 8);
    test::processStereo(*k, l, r);
    // Equal up to the rounding of the wet/dry blend, which still sees each side's own input.
    for (std::size_t i = 0; i < l.size(); ++i)
        ASSERT_NEAR(l[i], r[i], 1e-6f) << i;
}

TEST(Vinyl, MixZeroReturnsTheInputLateByTheLatency)
{
    // The dry path is delayed by the wobble's centre, in whole samples.
    auto k = test::makeKernel(VinylKernel::effectDef(), 48000, {{"mix", 0}});
    const std::vector<float> inL = test::whiteNoise(9600), inR = test::whiteNoise(9600, 4);
    std::vector<float> l = inL, r = inR;
    test::processStereo(*k, l, r);
    const std::size_t L = std::size_t(k->latencySamples());
    ASSERT_EQ(L, 10u); // 30 % of 0.6 ms at 48 kHz, and one sample
    for (std::size_t i = 0; i < l.size(); ++i) {
        ASSERT_EQ(l[i], i < L ? 0.0f : inL[i - L]) << i;
        ASSERT_EQ(r[i], i < L ? 0.0f : inR[i - L]) << i;
    }
}

// Runs a tape-stop kernel over x in 480-frame blocks, with Engage switched on at frame `onAt`
// and off at frame `offAt` (block boundaries).
std::vector<float> tapeStop(const QMap<QString, float>& values, const std::vector<float>& x, std::size_t onAt,
    std::size_t offAt = ~0u)
{
    auto k = test::makeKernel(TapeStopKernel::effectDef(), 48000, values);
    std::vector<float> l = x, r = x;
    for (std::size_t at = 0; at < l.size(); at += 480) {
        if (at == onAt || at == offAt) {
            k->setParam(TapeStopKernel::on, at == onAt ? 1 : 0);
            k->setParameters(TapeStopKernel::on);
        }
        k->process(l.data() + at, r.data() + at, int(std::min<std::size_t>(480, l.size() - at)));
    }
    EXPECT_EQ(l, r);
    return l;
}

double rms(const std::vector<float>& x, std::size_t from, std::size_t count)
{
    double s = 0;
    for (std::size_t i = from; i < from + count; ++i)
        s += double(x[i]) * x[i];
    return std::sqrt(s / double(count));
}

struct StopCase {
    const char* name;
    float len, free;
    std::size_t silentAfter; // samples after Engage
};

class TapeStopLength : public ::testing::TestWithParam<StopCase> { };

TEST_P(TapeStopLength, SilentOnceTheTapeHasStopped)
{
    ASSERT_EQ(KalmoraFX::tempo().value(), 120.0);
    const StopCase& c = GetParam();
    const std::vector<float> in = test::sine(440, 48000, 96000, 0.5);
    const std::size_t onAt = 4800;
    const std::vector<float> out = tapeStop({{"len", c.len}, {"free", c.free}}, in, onAt);
    for (std::size_t i = 0; i < onAt; ++i)
        ASSERT_EQ(out[i], in[i]) << i;
    EXPECT_GT(rms(out, onAt + c.silentAfter * 3 / 4, c.silentAfter / 8), 0.01);
    for (std::size_t i = onAt + c.silentAfter; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0.0f) << i - onAt;
}

INSTANTIATE_TEST_SUITE_P(Lengths, TapeStopLength,
    ::testing::Values(StopCase {"QuarterAt120", 3, 500, 24000}, StopCase {"Free30ms", 0, 30, 1440},
        StopCase {"EighthAt120", 6, 500, 12000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TapeStop, StutterLoopsTheLastSixteenthWithShortFades)
{
    // A ramp shows which sample is played: "1/16" at 120 bpm repeats the 6000 samples heard
    // before engaging, with 96-sample fades at both ends of each repeat.
    std::vector<float> in(48000);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = float(i) * 1e-5f;
    const std::size_t onAt = 9600;
    const std::vector<float> out = tapeStop({{"mode", 2}, {"len", 9}}, in, onAt);
    for (std::size_t j = 300; j < 18000; ++j) {
        const std::size_t pos = j % 6000;
        if (pos < 96 || pos > 6000 - 96)
            continue;
        ASSERT_NEAR(out[onAt + j], in[onAt - 6000 + pos], 1e-6f) << j;
    }
    // Inside the fades the level ramps: half way up the fade in, half the sample.
    EXPECT_NEAR(out[onAt + 6000 + 48], in[onAt - 6000 + 48] * 0.5f, 1e-6f);
}

TEST(TapeStop, ReleasingEngageReturnsToTheDrySignalAfterFiveMilliseconds)
{
    const std::vector<float> in = test::whiteNoise(48000);
    for (float mode : {0.0f, 1.0f, 2.0f}) {
        const std::vector<float> out = tapeStop({{"mode", mode}}, in, 4800, 14400);
        EXPECT_NE(out[14000], in[14000]) << mode;
        EXPECT_NE(out[14400 + 100], in[14400 + 100]) << mode; // still fading out
        for (std::size_t i = 14400 + 241; i < out.size(); ++i)
            ASSERT_EQ(out[i], in[i]) << mode << " at " << i;
    }
}

TEST(TapeStop, EngageOffIsIdentity)
{
    const std::vector<float> in = test::whiteNoise(48000);
    for (float mode : {0.0f, 1.0f, 2.0f})
        EXPECT_EQ(tapeStop({{"mode", mode}}, in, ~0u), in) << mode;
}

TEST(TapeStop, TapeStartCurveSetsHowFarTheHeadFallsBehind)
{
    // Once up to speed, the head reads a fixed delay behind the input: 1 + Σ (1 − (t/N)^e) over
    // the N = 24000 samples of the start, so a slow start (Curve 100, e = 3) lags far more than a
    // quick one (Curve 0, e = 0.4).
    std::vector<float> in(96000);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = float(i) * 1e-5f;
    for (float curve : {0.0f, 100.0f}) {
        const double e = curve / 100 * 2.6 + 0.4;
        double expected = 1;
        for (int t = 0; t < 24000; ++t)
            expected += 1 - std::pow(t / 24000.0, e);
        const std::vector<float> out = tapeStop({{"mode", 1}, {"curve", curve}}, in, 4800);
        const std::size_t at = 4800 + 30000;
        const double lag = (in[at] - out[at]) / 1e-5 + 1; // the read delay, in samples
        EXPECT_NEAR(lag, expected, expected * 0.01) << curve;
    }
}

} // namespace
} // namespace tx
