/*
 * Checks the spectral and pitch kernels with signals whose correct result can be worked out by
 * hand: noise through an untouched STFT, steady tones into the pitch tracker, impulses and sines
 * through the grain shifter, and small tables for the scale lookups. Stateful kernels are fed one
 * sample at a time, and the assertions then read their getters, or the collected output once the
 * start-up stretch has passed. Each test builds its own kernels, so no state passes between tests.
 */
#include "audio/kernels/fx_scales.h"
#include "audio/kernels/grain_shifter.h"
#include "audio/kernels/noise.h"
#include "audio/kernels/pitch_tracker.h"
#include "platform/dsp/stft.h"
#include "signal_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tx {
namespace {

TEST(FrameEngine, UntouchedSpectrumIsTheInputDelayedByTheFrameLength)
{
    // The requested 1000 is rounded up to 1024, and the hop is a quarter of that. The size is an
    // ASSERT because the loops below use 1024 as the delay.
    STFT stft(1000);
    ASSERT_EQ(stft.size(), 1024);
    EXPECT_EQ(stft.hop(), 256);
    EXPECT_EQ(stft.bins(), 512);
    EXPECT_EQ(stft.latency(), 1024);
    Noise n;
    std::vector<float> inL(8000), inR(8000), outL(8000), outR(8000);
    for (std::size_t i = 0; i < inL.size(); ++i) {
        inL[i] = n.next();
        inR[i] = 0.5f * n.next();
    }
    for (std::size_t i = 0; i < inL.size(); ++i) {
        // process overwrites both arguments, so copies go in and the input stays available for the
        // comparison.
        float l = inL[i], r = inR[i];
        stft.process(l, r);
        outL[i] = l;
        outR[i] = r;
    }
    // The first 1024 outputs have no input behind them yet and must be silent; after that, output
    // i is compared with input i - 1024.
    double worst = 0;
    for (std::size_t i = 0; i < 1024; ++i)
        worst = std::max({worst, double(std::fabs(outL[i])), double(std::fabs(outR[i]))});
    for (std::size_t i = 1024; i < outL.size(); ++i)
        worst = std::max(
            {worst, double(std::fabs(outL[i] - inL[i - 1024])), double(std::fabs(outR[i] - inR[i - 1024]))});
    EXPECT_LT(worst, 1e-5);
}

TEST(FrameEngine, PackedSpectrumLayoutAndMonoLeavesRightAlone)
{
    STFT stft(256, 1);
    std::vector<float> dcRe, tone;
    // Eight whole cycles fit in a 256-sample frame, so the tone sits exactly on bin 8.
    int bin = 8;
    stft.onFrame = [&](int, float* re, float* im) {
        dcRe.push_back(re[0]);
        tone.push_back(std::hypot(re[bin], im[bin]));
    };
    float right = 42;
    // Eight frame lengths are fed so that the last callback sees a frame full of signal; the
    // expected values are 64 for DC and 128 for the tone.
    for (int i = 0; i < 2048; ++i) {
        float l = 0.25f + float(std::cos(2 * M_PI * bin * i / 256.0));
        stft.process(l, right);
    }
    EXPECT_EQ(right, 42);
    ASSERT_FALSE(dcRe.empty());
    // Twice the DFT of the windowed frame: DC 2·0.25·N/2, the tone 2·(N/2)·(1/2).
    EXPECT_NEAR(dcRe.back(), 2 * 0.25 * 128, 1e-2);
    EXPECT_NEAR(tone.back(), 128, 1e-2);
}

struct PitchCase {
    double freq;
    double sr;
};

class PitchAccuracy : public ::testing::TestWithParam<PitchCase> { };

TEST_P(PitchAccuracy, WithinOnePercent)
{
    const PitchCase c = GetParam();
    PitchTracker t;
    t.prepare(c.sr);
    // Half a second of tone at whichever rate is under test.
    const std::vector<float> x = test::sine(c.freq, c.sr, int(c.sr / 2), 0.5);
    for (float v : x)
        t.feed(v);
    EXPECT_NEAR(t.frequency(), c.freq, c.freq * 0.01);
    EXPECT_GT(t.confidence(), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Tracker, PitchAccuracy,
    ::testing::Values(PitchCase {80, 48000}, PitchCase {110, 48000}, PitchCase {220, 48000},
        PitchCase {440, 48000}, PitchCase {700, 48000}, PitchCase {1000, 48000}, PitchCase {220, 44100},
        PitchCase {330, 96000}),
    [](const auto& info) {
        // The rate is part of the name because 220 Hz occurs at two rates and test names must be
        // unique.
        return "hz" + std::to_string(int(info.param.freq)) + "_sr" + std::to_string(int(info.param.sr));
    });

TEST(Tracker, IntervalMidiAndSilence)
{
    PitchTracker t;
    t.prepare(48000);
    EXPECT_EQ(t.interval(), 120);
    for (float v : test::sine(220, 48000, 24000, 0.5))
        t.feed(v);
    // MIDI 69 is 440 Hz, so an octave below, 220 Hz, is 57.
    EXPECT_NEAR(t.midi(), 57, 0.2);

    PitchTracker quiet;
    quiet.prepare(48000);
    int analyses = 0;
    for (int i = 0; i < 24000; ++i)
        analyses += quiet.feed(0);
    // One analysis per 120 samples at a quarter of the rate: 24000 / 4 / 120 = 50. Silence is
    // still analysed, but reports 0 for both pitch and note.
    EXPECT_EQ(analyses, 24000 / 4 / 120);
    EXPECT_EQ(quiet.frequency(), 0);
    EXPECT_EQ(quiet.midi(), 0);
}

TEST(Grains, RatioOneDelaysByHalfAWindowPlusTwo)
{
    GrainShifter g;
    // Holds the last frame louder than one half, so a second strong copy later on would fail the
    // check.
    int seenAt = -1;
    for (int i = 0; i < 2000; ++i) {
        const float y = g.run(i == 0 ? 1.0f : 0.0f, 1);
        if (std::fabs(y) > 0.5f)
            seenAt = i;
    }
    EXPECT_EQ(seenAt, 801); // read(802) after writing: 801 samples later
    g.setPeriod(0, 48000);
    // A period of 0 means no known pitch and gives a fixed window of 33 ms; a period of 100 gives
    // six periods.
    EXPECT_FLOAT_EQ(g.targetWindow(), 1584);
    g.setPeriod(100, 48000);
    EXPECT_FLOAT_EQ(g.targetWindow(), 600);
    g.setPeriod(1000, 48000);
    EXPECT_FLOAT_EQ(g.targetWindow(), 2160); // 45 ms at most
}

TEST(Grains, RatioTwoRaisesAnOctave)
{
    // 440 Hz: the window is six whole periods, so the two taps half a window apart are in phase.
    GrainShifter g;
    g.setPeriod(48000.0f / 440, 48000);
    std::vector<float> x = test::sine(440, 48000, 48000, 0.5);
    for (float& v : x)
        v = g.run(v, 2);
    // Only the second half is measured, after the shifter has filled. The input amplitude is 0.5,
    // so 0.3 means most of the level arrives at the new pitch.
    const double octave = test::toneAmplitude(x, 880, 48000, 24000, 24000);
    const double original = test::toneAmplitude(x, 440, 48000, 24000, 24000);
    EXPECT_GT(octave, 0.3);
    EXPECT_GT(test::toDB(octave) - test::toDB(original), 20);
}

TEST(Grains, EvenPeriodCountKeepsTheShiftedFundamental)
{
    // Three periods of 240 Hz (or five of 392 Hz) would put the taps half a window apart in
    // antiphase; the window takes one period more (or one less under the 45 ms ceiling).
    const struct {
        double hz;
        // Samples at 48 kHz. 240 Hz has a period of 200, so four periods make 800. 80 Hz has a
        // period of 600: four would need 2400, beyond the ceiling of 2160, so two remain.
        float window;
    } cases[] = {{240, 800}, {392, 6 * 48000.0f / 392}, {80, 1200}};
    for (const auto& c : cases) {
        // An octave down, five semitones up (2^(5/12) ≈ 1.3348) and an octave up.
        for (double ratio : {0.5, 1.3348, 2.0}) {
            GrainShifter g;
            g.setPeriod(float(48000 / c.hz), 48000);
            EXPECT_FLOAT_EQ(g.targetWindow(), c.window) << c.hz;
            std::vector<float> x = test::sine(c.hz, 48000, 48000, 0.5);
            for (float& v : x)
                v = g.run(v, float(ratio));
            EXPECT_GT(test::toneAmplitude(x, c.hz * ratio, 48000, 24000, 24000), 0.3)
                << c.hz << " × " << ratio;
        }
    }
}

TEST(Scales, LookupSnapAndMove)
{
    EXPECT_EQ(FXScales::names().size(), 9);
    // Indexes outside the table are held to its ends: 20 gives a seven-note scale and -3 the
    // twelve-note one.
    EXPECT_EQ(FXScales::scale(20).size(), 7u);
    EXPECT_EQ(FXScales::scale(20)[6], 10); // Mixolydian
    EXPECT_EQ(FXScales::scale(-3).size(), 12u);
    EXPECT_EQ(FXScales::scale(2.5f)[1], 3); // rounds to 3: Minor Pentatonic
    const auto major = FXScales::scale(1);
    const auto chromatic = FXScales::scale(0);
    struct SnapCase {
        double midi;
        int key;
        std::span<const int> scale;
        double expected;
    };
    // 61.4 is nearer to 62 than to 60, the tie at 60.5 goes down, 66 belongs to the major scale
    // only because the key is 2, and 59.9 snaps up across the octave line.
    for (const SnapCase& c : {SnapCase {61.4, 0, major, 62}, SnapCase {60.5, 0, chromatic, 60},
             SnapCase {66.2, 2, major, 66}, SnapCase {59.9, 0, major, 60}}) {
        EXPECT_EQ(FXScales::snap(c.midi, c.key, c.scale), c.expected) << c.midi;
    }
    struct MoveCase {
        int note, steps, key, expected;
    };
    // 71 to 72 and 60 to 59 cross an octave, and seven steps in a seven-note scale make exactly
    // one. 61 is outside the scale, and two steps from it end two semitones higher, at 63.
    for (const MoveCase& c : {MoveCase {64, 1, 0, 65}, MoveCase {71, 1, 0, 72}, MoveCase {61, 2, 0, 63},
             MoveCase {60, -1, 0, 59}, MoveCase {60, 7, 0, 72}, MoveCase {62, 0, 0, 62}}) {
        EXPECT_EQ(FXScales::move(c.note, c.steps, c.key, major), c.expected) << c.note << " " << c.steps;
    }
}

} // namespace
} // namespace tx
