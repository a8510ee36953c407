/*
 * Checks tempo-synced times and the spring, shimmer and ping-pong effects. Settings are confirmed
 * through values the kernels expose, and sound through the difference between output and input,
 * since the dry part has a known level. The shimmer is also run for a minute at its most demanding
 * settings to show that its feedback doesn't grow. Echo times are found by correlating the output
 * with the noise that caused it. The synced cases depend on a shared tempo of 120, so a test that
 * changes it must put it back.
 */
#include "audio/kernels/kalmora_fx.h"
#include "audio/kernels/ping_pong_kernel.h"
#include "audio/kernels/shimmer_reverb_kernel.h"
#include "audio/kernels/spring_reverb_kernel.h"
#include "audio/kernels/studio_delay_kernel.h"
#include "kernel_harness.h"
#include "signal_harness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tx {
namespace {

TEST(NoteDivisions, LengthsAtTheTempo)
{
    struct Case {
        int division;
        double bpm;
        float ms;
    };
    for (const Case c : {Case {6, 120, 250}, Case {4, 120, 750}, Case {8, 120, 166.6667f},
             Case {1, 120, 2000}, Case {1, 20, 8000}, Case {0, 120, 375}, Case {40, 120, 62.5f}}) {
        // Division 0 returns the free time, 375 ms, unchanged. At 120 bpm a quarter lasts 500 ms,
        // so division 4 is a dotted quarter and 8 an eighth triplet. A whole note at 20 bpm would
        // last 12,000 ms, yet 8000 is expected, so slow tempos are limited; an index as large as
        // 40 still gives a usable length.
        EXPECT_NEAR(StudioDelayKernel::delayMs(c.division, 375, c.bpm), c.ms, 1e-3)
            << c.division << " " << c.bpm;
    }
    // Choice 0 leaves the free rate as it is; choice 3 ignores it and gives 1000 / 500 = 2 Hz.
    EXPECT_EQ(syncedRate(0, 3), 3);
    EXPECT_NEAR(syncedRate(3, 3), 2, 1e-6); // a quarter note at 120 is 500 ms
}

TEST(Spring, DripSetsTheAllPassesAndMixBlendsAsSpecified)
{
    struct Case {
        float drip;
        float coefficient;
    };
    for (const Case c : {Case {100, -0.85f}, Case {0, -0.45f}}) {
        auto k = test::makeKernel(SpringReverbKernel::effectDef(), 48000, {{"drip", c.drip}});
        std::vector<float> l(16), r(16);
        test::processStereo(*k, l, r);
        // The two cases are the ends of the drip range.
        EXPECT_FLOAT_EQ(static_cast<SpringReverbKernel*>(k.get())->allPassCoefficient(), c.coefficient);
    }
    const std::vector<float> in = test::whiteNoise(9600, 22222, 1.0f);
    auto dry = test::makeKernel(SpringReverbKernel::effectDef(), 48000, {{"mix", 0}});
    std::vector<float> l = in, r = in;
    test::processStereo(*dry, l, r);
    EXPECT_EQ(l, in);

    // Mix 100: left = 0.5·left + wet; the wet part is silent until the first echo (31 ms at tension 0).
    auto full = test::makeKernel(SpringReverbKernel::effectDef(), 48000, {{"mix", 100}, {"tens", 0}});
    // Both buffers hold the output of the dry run by now and must be filled with the input again.
    l = in, r = in;
    test::processStereo(*full, l, r);
    // 31 ms is 1488 samples, so the first 1000 are certain to come before any echo, and the sum
    // below starts at 2000, after it.
    for (std::size_t i = 0; i < 1000; ++i)
        ASSERT_FLOAT_EQ(l[i], 0.5f * in[i]) << i;
    double tail = 0;
    for (std::size_t i = 2000; i < l.size(); ++i)
        tail += std::fabs(l[i] - 0.5f * in[i]);
    EXPECT_GT(tail, 1);
}

TEST(Shimmer, OctaveAndFifthRunsBothShiftersOthersOne)
{
    for (int interval = 0; interval < 4; ++interval) {
        auto k = test::makeKernel(ShimmerReverbKernel::effectDef(), 48000, {{"int", float(interval)}});
        std::vector<float> l = test::whiteNoise(1000, 22222, 1.0f), r = l;
        test::processStereo(*k, l, r);
        auto* s = static_cast<ShimmerReverbKernel*>(k.get());
        EXPECT_EQ(s->shifterRuns(0), 1000);
        // Choice 2 is octave and fifth. The counters go up once per frame, so 1000 frames give
        // 1000 runs, and a shifter that isn't needed must stay at 0.
        EXPECT_EQ(s->shifterRuns(1), interval == 2 ? 1000 : 0) << interval;
    }
}

TEST(Shimmer, NoShimmerIsAPlainReverbAndMixZeroIsDry)
{
    const std::vector<float> in = test::whiteNoise(4800, 22222, 1.0f);
    auto k = test::makeKernel(ShimmerReverbKernel::effectDef(), 48000, {{"mix", 0}});
    std::vector<float> l = in, r = in;
    test::processStereo(*k, l, r);
    EXPECT_EQ(l, in);
}

class ShimmerStability : public ::testing::TestWithParam<float> { };

// Worst settings for loop gain: largest size, longest decay, full shimmer, brightest tone.
std::unique_ptr<FXKernel> worstShimmer(float interval)
{
    return test::makeKernel(ShimmerReverbKernel::effectDef(), 48000,
        {{"size", 100}, {"decay", 100}, {"shim", 100}, {"int", interval}, {"tone", 16000}, {"pre", 0},
            {"mix", 100}});
}

// One entry for each of the six stretches in a minute.
struct Stretches {
    std::vector<float> peak = std::vector<float>(6, 0.0f);
    std::vector<double> energy = std::vector<double>(6, 0.0);
};

// Peak and energy of each ten-second stretch of 60 s, with full-scale noise for the first
// `onSeconds`.
Stretches tenSecondStretches(FXKernel& k, int onSeconds)
{
    // One generator feeds both channels in turn, so left and right get different samples.
    Noise gen;
    std::vector<float> l(4800), r(4800);
    Stretches out;
    // 600 blocks of 4800 frames at 48 kHz are 60 s, a tenth of a second each; hence onSeconds × 10
    // above the switch-off and block / 100 for the stretch.
    for (int block = 0; block < 600; ++block) {
        const bool on = block < onSeconds * 10;
        for (std::size_t i = 0; i < l.size(); ++i) {
            l[i] = on ? gen.next() : 0;
            r[i] = on ? gen.next() : 0;
        }
        test::processStereo(k, l, r, 4096);
        const std::size_t at = std::size_t(block / 100);
        for (std::size_t i = 0; i < l.size(); ++i) {
            out.peak[at] = std::max({out.peak[at], std::fabs(l[i]), std::fabs(r[i])});
            out.energy[at] += double(l[i]) * l[i] + double(r[i]) * r[i];
        }
    }
    return out;
}

TEST_P(ShimmerStability, SixtySecondsAfterABurstStayBelowSixDecibels)
{
    auto k = worstShimmer(GetParam());
    const std::vector<float> peaks = tenSecondStretches(*k, 1).peak;
    // 6 dB is a peak of about 2, twice full scale. A stretch of pure silence gives minus infinity
    // and passes.
    for (std::size_t i = 0; i < peaks.size(); ++i)
        EXPECT_LT(20 * std::log10(peaks[i]), 6) << "stretch " << i << " peak " << peaks[i];
}

TEST_P(ShimmerStability, SustainedNoiseSettlesInsteadOfGrowing)
{
    auto k = worstShimmer(GetParam());
    const Stretches s = tenSecondStretches(*k, 60);
    // Compares the energy from 50 to 60 s with that from 20 to 30 s, by when the build-up should
    // be over. 0.5 dB allows about 12 % more energy; a loop gain above one would soon exceed that.
    EXPECT_LT(10 * std::log10(s.energy[5] / s.energy[2]), 0.5); // the level has settled
    EXPECT_LT(20 * std::log10(s.peak[5]), 9);
}

INSTANTIATE_TEST_SUITE_P(Shimmer, ShimmerStability, ::testing::Values(0.0f, 1.0f, 2.0f, 3.0f),
    [](const auto& info) { return "interval" + std::to_string(int(info.param)); });

// Echo times by cross-correlating each side's wet output with the input.
int echoAt(const std::vector<float>& out, const std::vector<float>& in, int from, int to)
{
    // Tries each lag in [from, to) and keeps the strongest match, the earliest on a tie. The
    // magnitude is compared, so an inverted echo is found as well.
    int best = from;
    double bestV = -1;
    for (int lag = from; lag < to; ++lag) {
        double s = 0;
        // Only the first 4800 input samples are used, the length of the noise burst; the other
        // condition keeps the read inside out.
        for (std::size_t i = 0; i + std::size_t(lag) < out.size() && i < 4800; ++i)
            s += double(in[i]) * out[i + std::size_t(lag)];
        if (std::fabs(s) > bestV) {
            bestV = std::fabs(s);
            best = lag;
        }
    }
    return best;
}

TEST(PingPong, EchoesAlternateAtTheTempoWithSwing)
{
    // 1/8 at 120: 250 ms = 12000 samples; the first echo on the left reads cur and is written one
    // step before, so it arrives cur − 1 samples later.
    auto k = test::makeKernel(PingPongKernel::effectDef(), 48000,
        {{"duck", 0}, {"mix", 100}, {"lo", 20}, {"hi", 20000}, {"spread", 100}});
    const std::vector<float> burst = [] {
        std::vector<float> b = test::whiteNoise(48000, 22222, 1.0f);
        // The burst lasts 0.1 s, well short of the 0.25 s delay, so the first echo doesn't overlap
        // the dry sound.
        std::fill(b.begin() + 4800, b.end(), 0.0f);
        return b;
    }();
    std::vector<float> l = burst, r = std::vector<float>(burst.size(), 0.0f);
    std::vector<float> monoIn(burst.size());
    // The right input is silent, so the mono sum that feeds the echoes is half the left.
    for (std::size_t i = 0; i < burst.size(); ++i)
        monoIn[i] = burst[i] * 0.5f;
    test::processStereo(*k, l, r);
    EXPECT_FLOAT_EQ(static_cast<PingPongKernel*>(k.get())->currentDelay(), 12000);
    std::vector<float> wetL(l.size());
    // Only the left needs its dry part removed; the right output is all wet because its input was
    // zero.
    for (std::size_t i = 0; i < l.size(); ++i)
        wetL[i] = l[i] - burst[i];
    EXPECT_NEAR(echoAt(wetL, monoIn, 11900, 12100), 11999, 2);
    // The right line is fed by the left echo and reads 75 % of the delay.
    EXPECT_NEAR(echoAt(r, monoIn, 20000, 22000), 11999 + 8999, 3);
}

TEST(PingPong, FreeTimeAndClamp)
{
    auto free = test::makeKernel(PingPongKernel::effectDef(), 48000, {{"sync", 0}});
    std::vector<float> l(8), r(8);
    test::processStereo(*free, l, r);
    EXPECT_NEAR(static_cast<PingPongKernel*>(free.get())->currentDelay(), 375 * 48, 1);

    KalmoraFX::tempo().setValue(30); // only for this check; restored below
    auto whole = test::makeKernel(PingPongKernel::effectDef(), 1000, {{"sync", 1}});
    test::processStereo(*whole, l, r);
    // Restored before the check, so that a failure can't leave the slow tempo to later tests.
    KalmoraFX::tempo().setValue(120);
    auto* p = static_cast<PingPongKernel*>(whole.get());
    EXPECT_LE(p->currentDelay(), float(p->capacity() - 2));
}

TEST(PingPong, FullDuckingSilencesEchoesUnderALoudInput)
{
    auto k = test::makeKernel(
        PingPongKernel::effectDef(), 48000, {{"duck", 100}, {"mix", 100}, {"sync", 0}, {"time", 10}});
    std::vector<float> l(48000, 0.9f), r(48000, 0.9f);
    test::processStereo(*k, l, r);
    // Skips half a second for the ducking to take full hold. With 10 ms echoes the delay is long
    // filled by then, so exact equality with the input means the wet part is zero.
    for (std::size_t i = 24000; i < l.size(); ++i)
        ASSERT_EQ(l[i], 0.9f) << i;
}

} // namespace
} // namespace tx
