/*
 * Checks a pitch corrector and a harmony generator against note frequencies in equal temperament
 * with A4 at 440 Hz. Sines of known pitch go through processStereo, and the output is judged by
 * its dominant frequency within a search window, by tone amplitude, or by the kernel's own ratio,
 * alpha and gate. The interval table calls the static HarmonyKernel::ratio without audio; the
 * audio tests need some run-in first, because the kernels act on pitch estimates that arrive over
 * time.
 */
#include "audio/kernels/cobbel_tune_kernel.h"
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_scales.h"
#include "audio/kernels/harmony_kernel.h"
#include "audio/test_rate.h"
#include "kernel_harness.h"
#include "signal_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace tx {
namespace {

using test::sr;

// The cast is unchecked, so k must hold a kernel made from CobbelTuneKernel::effectDef().
CobbelTuneKernel& tuner(std::unique_ptr<FXKernel>& k)
{
    return static_cast<CobbelTuneKernel&>(*k);
}

// Per-sample smoothing coefficient of a time constant of ms.
double alphaFor(double ms)
{
    // 30 ms at 48 kHz are 1440 samples, giving exp(−1/1440), about 0.99931: the share of the old
    // value kept per sample.
    return std::exp(-1 / (sr * ms * 0.001));
}

// 452 Hz lies 0.47 semitones above A4, just under half, so 440 Hz is still the nearest chromatic
// note; from about 453 Hz on it would be A sharp.
TEST(CobbelTune, PullsFourFiftyTwoToFourFortyWithinAHundredMilliseconds)
{
    auto k = test::makeKernel(CobbelTuneKernel::effectDef(), sr, {{"scale", 0}, {"speed", 0}, {"amt", 100}});
    std::vector<float> l = test::sine(452, sr, int(sr), 0.5), r = l;
    test::processStereo(*k, l, r);
    // From 100 ms on, half a second of each channel.
    EXPECT_NEAR(test::dominantFrequency(l, sr, 4800, 24000, 400, 480), 440, 4.4);
    EXPECT_NEAR(test::dominantFrequency(r, sr, 4800, 24000, 400, 480), 440, 4.4);
    EXPECT_NEAR(tuner(k).ratio(), 440.0 / 452, 0.002);
}

TEST(CobbelTune, AmountZeroOnlyPassesTheShifters)
{
    auto k = test::makeKernel(CobbelTuneKernel::effectDef(), sr, {{"scale", 0}, {"speed", 0}, {"amt", 0}});
    std::vector<float> l = test::sine(452, sr, int(sr), 0.5), r = l;
    test::processStereo(*k, l, r);
    EXPECT_DOUBLE_EQ(tuner(k).ratio(), 1);
    EXPECT_NEAR(test::dominantFrequency(l, sr, 4800, 24000, 400, 480), 452, 0.5);
}

TEST(CobbelTune, UnvoicedInputRelaxesTowardRatioOne)
{
    auto k = test::makeKernel(CobbelTuneKernel::effectDef(), sr, {{"scale", 0}, {"speed", 0}});
    std::vector<float> l = test::sine(452, sr, 24000, 0.5), r = l;
    test::processStereo(*k, l, r);
    const double corrected = tuner(k).targetRatio();
    ASSERT_LT(corrected, 0.99);
    // Silence: every estimate halves what is left of the correction, with a 30 ms glide.
    std::vector<float> z(48000), zr(z.size());
    test::processStereo(*k, z, zr);
    EXPECT_NEAR(tuner(k).alpha(), alphaFor(30), 1e-12);
    // Falling below a thousandth takes ten halvings (2^10 = 1024), so at least ten estimates must
    // fit into the second of silence. The ratio glides after its target and gets a wider bound.
    EXPECT_LT(std::fabs(tuner(k).targetRatio() - 1), std::fabs(corrected - 1) / 1000);
    EXPECT_LT(std::fabs(tuner(k).ratio() - 1), std::fabs(corrected - 1) / 100);
}

struct RetuneCase {
    const char* name;
    float speed, human;
    double heldMs; // time constant once a note has been held for 25 estimates
};

class CobbelTuneRetune : public ::testing::TestWithParam<RetuneCase> { };

// A sustained note slows down toward speed × (1 + 4 × Humanize); a new note restarts at the
// Retune Speed; nothing is faster than 1.5 ms.
TEST_P(CobbelTuneRetune, HeldNotesSlowDownAndNewNotesRestart)
{
    const RetuneCase& c = GetParam();
    auto k = test::makeKernel(
        CobbelTuneKernel::effectDef(), sr, {{"scale", 0}, {"speed", c.speed}, {"human", c.human}});
    std::vector<float> l = test::sine(452, sr, int(sr), 0.5), r = l;
    test::processStereo(*k, l, r);
    // After a second the note counts as held: speed 40 with Humanize 50 gives 40 × (1 + 4 × 0.5) =
    // 120 ms, and speed 0 is raised to 1.5 ms.
    EXPECT_NEAR(tuner(k).alpha(), alphaFor(c.heldMs), 1e-12);

    // A jump to about 330 Hz (another note): the first estimate on it uses the Retune Speed.
    std::vector<float> next = test::sine(331, sr, 9600, 0.5), nextR = next;
    const double restart = alphaFor(std::max(1.5, double(c.speed)));
    bool restarted = false;
    // Steps one sample at a time and latches a match, because the Retune Speed coefficient gives
    // way once the new note is held: full_humanize drops from 100 ms to 20 ms, then slows down
    // again.
    for (std::size_t i = 0; i < next.size(); ++i) {
        k->process(&next[i], &nextR[i], 1);
        restarted = restarted || std::fabs(tuner(k).alpha() - restart) < 1e-12;
    }
    EXPECT_TRUE(restarted);
}

INSTANTIATE_TEST_SUITE_P(CobbelTune, CobbelTuneRetune,
    ::testing::Values(RetuneCase {"hard_tune", 0, 0, 1.5}, RetuneCase {"no_humanize", 20, 0, 20},
        RetuneCase {"full_humanize", 20, 100, 100}, RetuneCase {"half_humanize", 40, 50, 120}),
    [](const auto& info) { return std::string(info.param.name); });

// choice runs from 1 to 5 upward as third, fourth, fifth, sixth and octave, and from 6, a third
// down, to 10, an octave down. midi may be fractional; key 0 is C and 9 is A.
struct IntervalCase {
    const char* name;
    float choice;
    double midi;
    int key, scale;
    double semitones; // of the harmony note above the detected pitch
};

class HarmonyInterval : public ::testing::TestWithParam<IntervalCase> { };

TEST_P(HarmonyInterval, RatioToTheHarmonyNote)
{
    const IntervalCase& c = GetParam();
    const double ratio = HarmonyKernel::ratio(c.choice, c.midi, c.key, FXScales::scale(float(c.scale)));
    EXPECT_NEAR(12 * std::log2(ratio), c.semitones, 1e-9);
}

// Scales: 0 Chromatic, 1 Major, 2 Minor, 3 Minor Pentatonic, 5 Blues.
INSTANTIATE_TEST_SUITE_P(Harmony, HarmonyInterval,
    ::testing::Values(IntervalCase {"off", 0, 60, 0, 1, 0},
        IntervalCase {"below_half_is_off", 0.4f, 60, 0, 1, 0},
        IntervalCase {"major_third_on_c", 1, 60, 0, 1, 4}, IntervalCase {"minor_third_on_d", 1, 62, 0, 1, 3},
        IntervalCase {"fifth_on_c", 3, 60, 0, 1, 7}, IntervalCase {"tritone_fourth_on_f", 2, 65, 0, 1, 6},
        IntervalCase {"fifth_down_from_b", 8, 59, 0, 1, -7},
        IntervalCase {"sixth_down_in_a_minor", 9, 57, 9, 2, -9}, IntervalCase {"octave_up", 5, 60, 0, 1, 12},
        IntervalCase {"octave_down", 10, 60, 0, 1, -12}, IntervalCase {"chromatic_third_up", 1, 62, 0, 0, 4},
        IntervalCase {"chromatic_third_down", 6, 62, 0, 0, -3},
        IntervalCase {"pentatonic_third_down", 6, 60, 0, 3, -3},
        IntervalCase {"blues_sixth_up", 4, 60, 0, 5, 9},
        // The voice is built on the corrected note but relative to the sung pitch.
        IntervalCase {"sharp_lead", 1, 60.3, 0, 1, 3.7}),
    [](const auto& info) { return std::string(info.param.name); });

struct HarmonyRun {
    std::vector<float> in, left, right;
};

HarmonyRun runHarmony(const QMap<QString, float>& values, double hz = 261.63)
{
    auto k = test::makeKernel(HarmonyKernel::effectDef(), sr, values);
    HarmonyRun h;
    h.in = test::sine(hz, sr, int(sr), 0.5);
    h.left = h.in;
    h.right = h.in;
    test::processStereo(*k, h.left, h.right);
    return h;
}

// Half a second from 0.4 s on.
double amplitudeAt(const std::vector<float>& x, double hz)
{
    return test::toneAmplitude(x, hz, sr, 19200, 24000);
}

TEST(Harmony, ThirdAndFifthOverMiddleC)
{
    const HarmonyRun h = runHarmony({{"key", 0}, {"scale", 1}, {"v1", 1}, {"v2", 3}});
    for (const std::vector<float>* x : {&h.left, &h.right}) {
        // The search windows leave out the lead at 261.63 Hz and the other voice, since either
        // could be the stronger peak.
        EXPECT_NEAR(test::dominantFrequency(*x, sr, 19200, 24000, 300, 360), 329.63, 3.3);
        EXPECT_NEAR(test::dominantFrequency(*x, sr, 19200, 24000, 365, 430), 392.0, 3.9);
    }
    // Voice 1 at −4 dB and voice 2 at −6 dB of a 0.5 sine, panned at Spread 70.
    EXPECT_GT(amplitudeAt(h.left, 329.63), 0.1);
    EXPECT_GT(amplitudeAt(h.right, 392.0), 0.1);
    EXPECT_NEAR(amplitudeAt(h.left, 261.63), 0.5, 0.01); // the lead at 0 dB
}

TEST(Harmony, FullSpreadPutsVoiceOneLeftAndVoiceTwoRight)
{
    // Key, scale and voice choices are not set here, so the expected 329.63 and 392 Hz rest on
    // defaults that give a third and a fifth in C major. Dry at −60 dB lowers the 0.5 lead to
    // 0.0005.
    const HarmonyRun h = runHarmony({{"spread", 100}, {"dry", -60}});
    EXPECT_GT(amplitudeAt(h.left, 329.63), 0.1);
    EXPECT_LT(amplitudeAt(h.right, 329.63), 1e-3);
    EXPECT_GT(amplitudeAt(h.right, 392.0), 0.1);
    EXPECT_LT(amplitudeAt(h.left, 392.0), 1e-3);
}

TEST(Harmony, OffVoicesAreSilent)
{
    const HarmonyRun both = runHarmony({{"v1", 0}, {"v2", 0}, {"dry", -6}});
    const float lead = dbToGainIn<float>(-6);
    for (std::size_t i = 0; i < both.in.size(); ++i) {
        ASSERT_FLOAT_EQ(both.left[i], both.in[i] * lead) << i;
        ASSERT_FLOAT_EQ(both.right[i], both.in[i] * lead) << i;
    }
    // Spread 0 centres voice 2, so the left channel alone can show that it sounds while voice 1
    // stays silent.
    const HarmonyRun one = runHarmony({{"v1", 0}, {"v2", 3}, {"spread", 0}, {"dry", -60}});
    EXPECT_LT(amplitudeAt(one.left, 329.63), 1e-3);
    EXPECT_GT(amplitudeAt(one.left, 392.0), 0.1);
}

TEST(Harmony, VoicesFadeWhenTheSingerStops)
{
    auto k = test::makeKernel(HarmonyKernel::effectDef(), sr);
    auto& h = static_cast<HarmonyKernel&>(*k);
    std::vector<float> l = test::sine(261.63, sr, 24000, 0.5), r = l;
    test::processStereo(*k, l, r);
    EXPECT_GT(h.gate(), 0.99f);
    // 261.63 Hz is MIDI note 60, so the third at 64 gives 2^(4/12), about 1.26.
    EXPECT_NEAR(h.voiceRatio(0), std::exp2((64 - (12 * std::log2(261.63 / 440) + 69)) / 12), 0.003);
    std::vector<float> z(12000), zr(z.size());
    test::processStereo(*k, z, zr);
    EXPECT_LT(h.gate(), 0.01f);
}

} // namespace
} // namespace tx
