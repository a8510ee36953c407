/*
 * Feeds synthetic signals through the filters and dynamics processors and compares the result with
 * figures worked out by hand. Most tests share one path: build an AudioFX with chosen settings,
 * hand it to setParameters, run process in place on an AudioBuffers, then compare levels or
 * samples. Because processing overwrites its input, a reference copy or level has to be taken
 * before the call. Level checks skip the start of the buffer so that filters and followers have
 * settled. The last test checks which processor the factory picks for an effect.
 */
#include "audio/audio_fx_values.h"
#include "audio/audio_processors.h"
#include "audio/biquad.h"
#include "audio/compressor_processor.h"
#include "audio/de_esser_processor.h"
#include "audio/decibels.h"
#include "audio/eq_processor.h"
#include "audio/gate_processor.h"
#include "audio/hum_processor.h"
#include "audio/limiter_processor.h"
#include "audio/test_rate.h"
#include "audio_buffers.h"
#include "test_catalog.h"

#include <gtest/gtest.h>

namespace tx {
namespace {

using test::AudioBuffers;
using test::rms;
using test::sr;

TEST(Decibels, Conversions)
{
    // −6 dB is 10^(−6/20) = 10^−0.3, about 0.501.
    EXPECT_FLOAT_EQ(dbToGain(-6), float(std::pow(10.0, -0.3)));
    // Silence maps to a finite floor of −180 dB instead of minus infinity, so later arithmetic on
    // levels stays finite.
    EXPECT_NEAR(gainToDB(0), -180, 1e-9);
    EXPECT_NEAR(gainToDB(1), 0, 1e-9);
}

TEST(Biquad, NewFilterPassesAndRecomputesOnlyOnChange)
{
    Biquad b(2);
    // Before the first set() the filter hands samples through exactly, hence the strict equality.
    EXPECT_EQ(b.tick(0.25f, 1), 0.25f);
    b.set(Biquad::Kind::lowpass, 1000, 0.7, 0, sr);
    // Repeating identical settings must not recompute the coefficients, so the count below is
    // still 1.
    b.set(Biquad::Kind::lowpass, 1000, 0.7, 0, sr);
    EXPECT_EQ(b.computations(), 1);
    // The sample rate is part of the comparison: the same corner at another rate needs new
    // coefficients.
    b.set(Biquad::Kind::lowpass, 1000, 0.7, 0, 44100);
    EXPECT_EQ(b.computations(), 2);
    const float b0 = b.b0();
    b.set(Biquad::Kind::lowpass, 30000, 0.7, 0, 44100); // above 0.49·sr
    // 0.49 · 44100 is 21609 Hz, the corner that the 30000 Hz request above is held to. A fresh
    // filter given 30000 Hz must therefore end with the same coefficients as this one.
    b.set(Biquad::Kind::lowpass, 0.49 * 44100, 0.7, 0, 44100);
    EXPECT_NE(b.b0(), b0);
    Biquad clamped(1);
    clamped.set(Biquad::Kind::lowpass, 30000, 0.7, 0, 44100);
    EXPECT_EQ(clamped.b0(), b.b0());
    EXPECT_EQ(clamped.a1(), b.a1());
}

struct ResponseCase {
    const char* name;
    Biquad::Kind kind;
    double f, q, gainDB;
    double probeHz;
    double expectDB;
};

class BiquadResponse : public ::testing::TestWithParam<ResponseCase> { };

// Measures the gain of one sine by RMS before and after the filter, over the second half of the
// buffer so that the start-up transient is left out. The expected figures follow from second-order
// slopes: a high-pass at 1000 Hz probed a decade lower, at 100 Hz, gives about −40 dB, and a
// low-pass with Q 0.7071 gives 20·log10(0.7071) = −3.01 dB at its corner.
TEST_P(BiquadResponse, GainAtProbeFrequency)
{
    const ResponseCase& c = GetParam();
    Biquad b(1);
    b.set(c.kind, c.f, c.q, c.gainDB, sr);
    AudioBuffers x(1, 48000);
    x.sine(c.probeHz, 0.5, sr);
    // Has to be read before run(), which overwrites the buffer.
    const double before = rms(x[0], 24000, 48000);
    b.run(x.buffers(), 1, x.frames());
    EXPECT_NEAR(20 * std::log10(rms(x[0], 24000, 48000) / before), c.expectDB, 0.3);
}

INSTANTIATE_TEST_SUITE_P(Cookbook, BiquadResponse,
    ::testing::Values(ResponseCase {"lowpassCutoff", Biquad::Kind::lowpass, 1000, 0.70710678, 0, 1000, -3.01},
        ResponseCase {"lowpassPassband", Biquad::Kind::lowpass, 1000, 0.707, 0, 100, 0},
        ResponseCase {"highpassStopband", Biquad::Kind::highpass, 1000, 0.707, 0, 100, -40},
        ResponseCase {"peakCentre", Biquad::Kind::peak, 1000, 1, 6, 1000, 6},
        ResponseCase {"lowShelfBelow", Biquad::Kind::lowShelf, 200, 0.707, -9, 30, -9},
        ResponseCase {"highShelfAbove", Biquad::Kind::highShelf, 2000, 0.707, 5, 15000, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EQProcessor, DefaultsAreBitIdenticalAndTinyBandsAreSkipped)
{
    AudioFX fx = makeAudioFX(AudioFXKind::eq);
    EQProcessor eq(sr, 2);
    AudioBuffers x(2, 4096);
    x.sine(440, 0.7, sr);
    const auto original = x.data;
    eq.setParameters(fx);
    eq.process(x.buffers(), 2, x.frames());
    EXPECT_EQ(x.data, original);

    // A band gain of 0.005 dB is too small to matter: the band is skipped without computing
    // coefficients, and the samples stay bit-identical. At 0.02 dB, below, the band comes into
    // circuit.
    fx.params["g3"] = 0.005;
    eq.setParameters(fx);
    eq.process(x.buffers(), 2, x.frames());
    EXPECT_EQ(x.data, original);
    EXPECT_EQ(eq.band(3).computations(), 0);

    fx.params["g3"] = 0.02;
    eq.setParameters(fx);
    eq.process(x.buffers(), 2, x.frames());
    EXPECT_EQ(eq.band(3).computations(), 1);
    EXPECT_FALSE(eq.band(3).isIdentity());
    EXPECT_NE(x.data, original);
}

// One processor handles both tones, so filter state from the 50 Hz pass carries into the 12000 Hz
// pass; measuring from sample 12000 lets it die away. The reference 0.5/√2 is the RMS of a sine
// with amplitude 0.5.
TEST(EQProcessor, CutsAreSteep)
{
    AudioFX fx = makeAudioFX(AudioFXKind::eq, {{"hp", 400}, {"lp", 2}});
    EQProcessor eq(sr, 1);
    for (auto [hz, expectBelowDB] : {std::pair {50.0, -30.0}, std::pair {12000.0, -30.0}}) {
        AudioBuffers x(1, 24000);
        x.sine(hz, 0.5, sr);
        eq.setParameters(fx);
        eq.process(x.buffers(), 1, x.frames());
        EXPECT_LT(20 * std::log10(rms(x[0], 12000, 24000) / (0.5 / std::sqrt(2))), expectBelowDB) << hz;
    }
}

// The signal lies far above the −40 dB threshold, yet at ratio 1 the curve has no slope to apply,
// which leaves the make-up gain of about 1.995.
TEST(CompressorProcessor, RatioOneAppliesOnlyMakeUp)
{
    AudioFX fx = makeAudioFX(AudioFXKind::compressor, {{"ratio", 1}, {"makeup", 6}, {"threshold", -40}});
    CompressorProcessor comp(sr);
    AudioBuffers x(2, 2048);
    x.sine(300, 0.9, sr);
    const auto original = x.data;
    comp.setParameters(fx);
    comp.process(x.buffers(), 2, x.frames());
    // The step of 97 lands on changing phases of the 300 Hz wave instead of the same point in each
    // period.
    for (std::size_t i = 0; i < 2048; i += 97)
        EXPECT_NEAR(x[1][i], original[1][i] * dbToGain(6), 1e-5);
}

struct CurveCase {
    const char* name;
    double levelDB; // square wave level, which the detector settles on
    double knee;
    double changeDB; // expected gain change, threshold −20 dB, ratio 4
};

class CompressorCurve : public ::testing::TestWithParam<CurveCase> { };

// Compares the last output sample with the input level after the detector has had the whole buffer
// to settle. Any single sample would do as a probe, since the square wave has the same magnitude
// throughout.
TEST_P(CompressorCurve, SettledGainFollowsTheStaticCurve)
{
    const CurveCase& c = GetParam();
    AudioFX fx = makeAudioFX(AudioFXKind::compressor,
        {{"threshold", -20}, {"ratio", 4}, {"knee", c.knee}, {"makeup", 0}, {"attack", 1}});
    CompressorProcessor comp(sr);
    AudioBuffers x(2, 48000);
    const float a = dbToGain(c.levelDB);
    // The sign flips every 50 samples while the magnitude stays at a, so the detector sees a
    // steady level without a DC input.
    for (int i = 0; i < x.frames(); ++i)
        x[0][std::size_t(i)] = x[1][std::size_t(i)] = (i / 50) % 2 ? a : -a;
    comp.setParameters(fx);
    comp.process(x.buffers(), 2, x.frames());
    EXPECT_NEAR(gainToDB(std::abs(x[1][47999])) - c.levelDB, c.changeDB, 0.01);
}

// Above the knee the change is −0.75 dB per dB over the threshold, as 1 − 1/4 = 0.75: 10 dB over
// gives −7.5. Inside a knee of width 6 it is −0.75·(over + 3)²/12, so at the threshold 0.75·9/12 =
// 0.5625, and 2.5 dB over gives 0.75·30.25/12 = 1.890625. At 3.5 dB under, the level is outside
// the half-width of 3 and nothing changes.
INSTANTIATE_TEST_SUITE_P(Knees, CompressorCurve,
    ::testing::Values(CurveCase {"hardAtThreshold", -20, 0, 0}, CurveCase {"hardAbove", -10, 0, -7.5},
        CurveCase {"hardBelow", -30, 0, 0}, CurveCase {"softAtThreshold", -20, 6, -0.5625},
        CurveCase {"softInsideKnee", -17.5, 6, -1.890625}, CurveCase {"softBelowKnee", -23.5, 6, 0},
        CurveCase {"softAboveKnee", 0, 6, -15}),
    [](const auto& info) { return std::string(info.param.name); });

// With 12 dB of gain the 0.8 sine would peak near 3.2, against a ceiling of about 0.708. The
// comparison has no tolerance, and a burst in the left channel at sample 0 leaves the limiter no
// earlier samples to react to.
TEST(LimiterProcessor, NeverExceedsTheCeilingFromTheFirstSample)
{
    AudioFX fx = makeAudioFX(AudioFXKind::limiter, {{"ceiling", -3}, {"gain", 12}});
    LimiterProcessor lim(sr);
    AudioBuffers x(2, 4800);
    x.sine(1000, 0.8, sr);
    x[0][0] = 1.0f; // burst on the very first sample
    lim.setParameters(fx);
    lim.process(x.buffers(), 2, x.frames());
    const float C = dbToGain(-3);
    for (int c = 0; c < 2; ++c)
        for (float s : x[c])
            ASSERT_LE(std::abs(s), C);
}

// Runs the gate one sample at a time so that gain() can be read after each. At 48 kHz a 60 ms hold
// is 2880 samples, and 2879 quiet ones after the impulse still see full gain; without hold the
// first quiet sample already lowers it.
TEST(GateProcessor, HoldKeepsTheGateOpen)
{
    for (auto [holdMS, openSamples] : {std::pair {60.0, 2879}, std::pair {0.0, 0}}) {
        // The impulse just crosses the highest threshold (−10 dB ≈ 0.31623); the follower falls
        // below it at once.
        AudioFX fx = makeAudioFX(AudioFXKind::gate, {{"threshold", -10}, {"hold", holdMS}, {"range", 40}});
        GateProcessor gate(sr);
        AudioBuffers x(1, 1);
        x[0][0] = 0.3163f;
        gate.setParameters(fx);
        gate.process(x.buffers(), 1, 1);
        int open = 0;
        for (int i = 0; i < 4000; ++i) {
            x[0][0] = 1e-3f;
            // Set again before each sample with unchanged values, which must not restart the hold,
            // or the gate would stay open to the end of the loop.
            gate.setParameters(fx);
            gate.process(x.buffers(), 1, 1);
            if (gate.gain() < 1.0f)
                break;
            ++open;
        }
        EXPECT_EQ(open, openSamples) << holdMS;
    }
}

TEST(HumProcessor, SnapsTheBaseAndRoundsTheOvertones)
{
    struct Case {
        double freq, harmonics, sampleRate;
        std::vector<double> notches;
    };
    const std::vector<Case> cases {
        {57, 5.5, sr, {60, 120, 180, 240, 300, 360}}, {52, 2, sr, {50, 100}},
        {60, 8, 22050, {60, 120, 180, 240, 300, 360, 420, 480}},
        {60, 8, 200, {60}}, // 120 ≥ 0.45·200 stops the row
    };
    for (const Case& c : cases) {
        AudioFX fx = makeAudioFX(AudioFXKind::hum, {{"freq", c.freq}, {"harmonics", c.harmonics}});
        HumProcessor hum(c.sampleRate, 1);
        AudioBuffers x(1, 64);
        hum.setParameters(fx);
        hum.process(x.buffers(), 1, 64);
        std::vector<double> ran;
        // The row ends at the eighth notch or at the first whose frequency is not above zero.
        for (int i = 0; i < 8 && hum.notchFrequency(i) > 0; ++i)
            ran.push_back(hum.notchFrequency(i));
        EXPECT_EQ(ran, c.notches) << c.freq << " " << c.harmonics;
    }
}

// The tone at 150 Hz is the third multiple of the 50 Hz base, so an overtone notch has to remove
// it. The limit of 0.01 means at least 40 dB down, read over the last quarter because narrow
// notches settle slowly.
TEST(HumProcessor, RemovesTheHum)
{
    AudioFX fx = makeAudioFX(AudioFXKind::hum, {{"freq", 50}});
    HumProcessor hum(sr, 1);
    AudioBuffers x(1, 96000);
    x.sine(150, 0.5, sr);
    hum.setParameters(fx);
    hum.process(x.buffers(), 1, x.frames());
    EXPECT_LT(rms(x[0], 72000, 96000), 0.5 / std::sqrt(2) * 0.01);
}

// An amplitude of 0.1 is −20 dB, well under the 0 dB threshold.
TEST(DeEsserProcessor, BelowThresholdLeavesTheSignal)
{
    AudioFX fx = makeAudioFX(AudioFXKind::deesser, {{"threshold", 0}});
    DeEsserProcessor de(sr, 2);
    AudioBuffers x(2, 20000);
    x.sine(9000, 0.1, sr);
    const auto original = x.data;
    de.setParameters(fx);
    de.process(x.buffers(), 2, x.frames());
    // The crossover's bands sum to an all-pass of the input: the level stays, the phase turns.
    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR(rms(x[c], 4000, 20000) / rms(original[std::size_t(c)], 4000, 20000), 1, 1e-3);
}

TEST(DeEsserProcessor, TurnsDownLoudHighsOnly)
{
    AudioFX fx = makeAudioFX(AudioFXKind::deesser, {{"threshold", -30}, {"amount", 12}, {"freq", 5000}});
    DeEsserProcessor de(sr, 1);
    AudioBuffers hi(1, 24000), lo(1, 24000);
    hi.sine(9000, 0.5, sr);
    lo.sine(200, 0.5, sr);
    de.setParameters(fx);
    de.process(hi.buffers(), 1, hi.frames());
    // A factor of 0.75 demands at least 2.5 dB of reduction, well inside the 12 dB set as the
    // amount.
    EXPECT_LT(rms(hi[0], 12000, 24000), 0.5 / std::sqrt(2) * 0.75);
    // A second processor keeps reduction and filter state left by the loud highs out of the
    // low-tone result.
    DeEsserProcessor de2(sr, 1);
    de2.setParameters(fx);
    de2.process(lo.buffers(), 1, lo.frames());
    EXPECT_NEAR(rms(lo[0], 12000, 24000), 0.5 / std::sqrt(2), 0.01);
}

TEST(AudioProcessors, FactoryMakesEveryKind)
{
    const std::shared_ptr<HVFX> effects = test::testEffects();
    for (AudioFXKind kind : allAudioFXKinds()) {
        auto p = AudioProcessors::make(makeAudioFX(kind), sr, 2, effects.get());
        // Needed before the cast below: a null pointer casts to null and would pass as "not a
        // pass-through".
        ASSERT_TRUE(p) << rawValue(kind).toStdString();
        EXPECT_EQ(dynamic_cast<PassThroughProcessor*>(p.get()), nullptr);
    }
    // Without catalogue effects a harmonvale effect cannot be built, and the factory falls back to
    // a pass-through instead of returning null. The same happens below for a code that the
    // catalogue lacks.
    EXPECT_TRUE(
        dynamic_cast<PassThroughProcessor*>(AudioProcessors::make(AudioFXKind::harmonvale, sr, 2).get()));
    AudioFX missing = makeAudioFX(AudioFXKind::harmonvale);
    missing.harmonvale = "ZZZZ";
    EXPECT_TRUE(
        dynamic_cast<PassThroughProcessor*>(AudioProcessors::make(missing, sr, 2, effects.get()).get()));
    // A code the catalogue holds, with no catalogue effects to make it from.
    const AudioFX known = makeHarmonvaleFX(test::testSpec("TREC"));
    EXPECT_FALSE(
        dynamic_cast<PassThroughProcessor*>(AudioProcessors::make(known, sr, 2, effects.get()).get()));
    EXPECT_TRUE(dynamic_cast<PassThroughProcessor*>(AudioProcessors::make(known, sr, 2, nullptr).get()));
}

} // namespace
} // namespace tx
