/*
 * Feeds impulses, tones and noise through the denoise, reverb, delay, chorus and pitch processors
 * and checks the samples that come out. Parameters are handed over with setParameters before
 * process runs, and process works in place, so a test that needs the untouched input copies it
 * first. The random generators have fixed seeds, which keeps the input the same from run to run.
 * The delay is also compared sample by sample with a plain ring written out here as a reference.
 */
#include "audio/audio_fx_values.h"
#include "audio/biquad.h"
#include "audio/chorus_processor.h"
#include "audio/delay_processor.h"
#include "audio/denoise_processor.h"
#include "audio/pitch_processor.h"
#include "audio/reverb_processor.h"
#include "audio/test_rate.h"
#include "audio_buffers.h"

#include <gtest/gtest.h>
#include <random>

namespace tx {
namespace {

using test::AudioBuffers;
using test::rms;
using test::sr;

TEST(DenoiseProcessor, AtZeroAmountAnImpulseComesOutDelayedBy1024)
{
    AudioFX fx = makeAudioFX(AudioFXKind::denoise, {{"amount", 0}});
    DenoiseProcessor dn(sr, 2);
    AudioBuffers x(2, 4096);
    x[0][0] = 1;
    x[1][0] = -0.5f;
    // In uneven buffers, so that hops fall inside calls.
    int done = 0;
    // The sizes add up to the 4096 frames of the buffer, so the calls start at frames 0, 100, 512
    // and 1512 and none reads past the end.
    for (int n : {100, 412, 1000, 2584}) {
        float* ptrs[2] = {x[0].data() + done, x[1].data() + done};
        dn.setParameters(fx);
        dn.process(ptrs, 2, n);
        done += n;
    }
    // The analysis and synthesis round trip is unity gain.
    for (std::size_t i = 0; i < 4096; ++i) {
        // The second channel carries −0.5 of the first, so swapped channels or state shared
        // between them would show here.
        const float want = i == 1024 ? 1.0f : 0.0f;
        ASSERT_NEAR(x[0][i], want, 1e-5) << i;
        ASSERT_NEAR(x[1][i], -0.5f * want, 1e-5) << i;
    }
    // The delay it reports, which exports compensate, is the one measured here.
    EXPECT_EQ(dn.latencySamples(), 1024);
}

TEST(DenoiseProcessor, ReducesSteadyNoiseMoreThanATone)
{
    AudioFX fx = makeAudioFX(AudioFXKind::denoise, {{"amount", 30}});
    DenoiseProcessor dn(sr, 1);
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0, 0.02f);
    AudioBuffers x(1, 48000 * 3);
    for (auto& s : x[0])
        s = noise(rng);
    // A loud tone enters after two seconds of noise.
    for (std::size_t i = 96000; i < x[0].size(); ++i)
        x[0][i] += float(0.5 * std::sin(2 * std::numbers::pi * 1000 * double(i) / sr));
    // process overwrites x, so the input levels have to be measured on a copy.
    const auto original = x.data;
    // 144000 frames make 281 blocks of 512 and a last one of 128, which is why the length is cut
    // with min.
    for (int o = 0; o < x.frames(); o += 512) {
        float* p = x[0].data() + o;
        dn.setParameters(fx);
        dn.process(&p, 1, std::min(512, x.frames() - o));
    }
    // The first second is left out, so the level is taken after the processor has had time to
    // adapt to the noise.
    const double noiseIn = rms(original[0], 48000, 96000);
    // The output runs 1024 frames late. Moving the window by the same amount makes it cover the
    // same stretch of input and end before the tone arrives.
    const double noiseOut = rms(x[0], 48000 + 1024, 96000 + 1024);
    // A quarter of the amplitude is a reduction of about 12 dB.
    EXPECT_LT(noiseOut, noiseIn * 0.25);
    // This window opens half a second after the tone enters at 96000. The tone's level is about
    // 0.35 against 0.02 for the noise, so the ratio below is practically that of the tone alone.
    const double toneIn = rms(original[0], 120000, 140000);
    const double toneOut = rms(x[0], 120000 + 1024, 140000 + 1024);
    EXPECT_NEAR(toneOut / toneIn, 1, 0.05);
}

TEST(ReverbProcessor, LineLengthsFollowTheRate)
{
    ReverbProcessor rv(sr, 2);
    // 1116 · 48000 / 44100 is 1214.69, cut to 1214.
    EXPECT_EQ(rv.combLength(0, 0), int(1116 * sr / 44100));
    // The second channel's lines are 23 longer before scaling: 1139 · 48000 / 44100 is 1239.73,
    // cut to 1239.
    EXPECT_EQ(rv.combLength(1, 0), 1239);
    EXPECT_EQ(rv.allPassLength(1, 3), int((225 + 23) * sr / 44100));
    // Preparing an existing processor for another rate has to work out the lengths afresh. At
    // 44100 the scale is 1, so the base lengths appear unchanged.
    rv.prepare(44100, 512);
    EXPECT_EQ(rv.combLength(0, 0), 1116);
    EXPECT_EQ(rv.combLength(1, 7), 1640);
}

TEST(ReverbProcessor, WidthZeroGivesEqualSidesAndMonoUsesItsOwnRule)
{
    AudioFX fx = makeAudioFX(AudioFXKind::reverb, {{"width", 0}, {"mix", 1}});
    ReverbProcessor rv(sr, 2);
    AudioBuffers x(2, 9600);
    x[0][0] = 1; // the dry part differs between the sides only at sample 0
    rv.setParameters(fx);
    rv.process(x.buffers(), 2, x.frames());
    for (std::size_t i = 1; i < 9600; ++i)
        ASSERT_EQ(x[0][i], x[1][i]) << i;
    // Two silent sides would be equal too, so this makes sure there is a reverb tail to compare.
    EXPECT_GT(rms(x[0], 2000, 9600), 1e-4);

    ReverbProcessor mono(sr, 1);
    AudioBuffers m(1, 9600);
    m[0][0] = 1;
    mono.setParameters(fx);
    mono.process(m.buffers(), 1, m.frames());
    EXPECT_EQ(m[0][0], 0.5f); // dry 1 − 0.5·mix, no wet yet
    EXPECT_GT(rms(m[0], 2000, 9600), 1e-4);
}

TEST(DelayProcessor, DelayIsHeldToItsRange)
{
    struct Case {
        double timeMS;
        std::size_t echoAt;
    };
    // At 48 frames per millisecond, 0 ms is raised to 10 ms (480 frames) and 5000 ms is lowered to
    // 1500 ms (72000 frames).
    for (const Case& c :
        {Case {0, 480}, Case {10, 480}, Case {100, 4800}, Case {1500, 72000}, Case {5000, 72000}}) {
        AudioFX fx = makeAudioFX(
            AudioFXKind::delay, {{"time", c.timeMS}, {"feedback", 0}, {"tone", 20000}, {"mix", 1}});
        DelayProcessor dl(sr, 1);
        // 1.7 s is about 81600 frames, which leaves room for the longest echo at 72000.
        AudioBuffers x(1, int(sr * 1.7));
        x[0][0] = 1;
        dl.setParameters(fx);
        dl.process(x.buffers(), 1, x.frames());
        EXPECT_EQ(x[0][0], 1.0f); // the dry signal is kept at full level
        // The search starts at 1 because the dry impulse at 0 would otherwise be the loudest
        // sample.
        std::size_t loudest = 1;
        for (std::size_t i = 1; i < x[0].size(); ++i)
            if (std::abs(x[0][i]) > std::abs(x[0][loudest]))
                loudest = i;
        // The tone filter spreads the echo over a few samples around its start.
        EXPECT_LE(loudest - c.echoAt, 2u) << c.timeMS;
    }
}

TEST(DelayProcessor, EchoesRepeatAndFade)
{
    AudioFX fx
        = makeAudioFX(AudioFXKind::delay, {{"time", 10}, {"feedback", 0.5}, {"mix", 1}, {"tone", 20000}});
    DelayProcessor dl(sr, 2);
    AudioBuffers x(2, 2000);
    // Only the second channel gets an impulse; the first must stay exactly zero to the end.
    x[1][0] = 1;
    dl.setParameters(fx);
    dl.process(x.buffers(), 2, x.frames());
    // The echoes start at 480 and 960. Both windows open 10 frames earlier and are 30 long, so
    // their ratio is the feedback, apart from what the second pass through the tone filter
    // changes.
    const double first = rms(x[1], 470, 500), second = rms(x[1], 950, 980);
    EXPECT_GT(first, 0.05);
    EXPECT_NEAR(second / first, 0.5, 0.1);
    EXPECT_EQ(rms(x[0], 0, 2000), 0.0);
}

// The feedback delay as it was written with a ring of its own, before the processors shared the
// kernels' delay line: a ring of 1.6 s read d samples behind the write position, then written.
std::vector<std::vector<float>> ringDelayReference(
    std::vector<std::vector<float>> x, double ms, float feedback, double toneHz, float mix)
{
    const std::size_t n = std::size_t(int(sr * 1.6));
    std::vector<std::vector<float>> ring(x.size(), std::vector<float>(n, 0));
    Biquad tone(int(x.size()));
    tone.set(Biquad::Kind::lowpass, toneHz, 0.707, 0, sr);
    // A delay of 0 or n would both land on the slot about to be written, which holds the oldest
    // sample, so d stays within 1 and n − 1.
    const std::size_t d = std::size_t(std::max(1.0, std::min(double(n) - 1, std::floor(ms * 0.001 * sr))));
    std::size_t at = 0;
    for (std::size_t t = 0; t < x[0].size(); ++t) {
        // Adding n first keeps the unsigned difference from wrapping: with at 0, n 76800 and d
        // 72000 the read position is 4800.
        const std::size_t read = (at + n - d) % n;
        for (std::size_t c = 0; c < x.size(); ++c) {
            const float y = tone.tick(ring[c][read], int(c));
            // The ring must take x before the next line adds the echo to it. Since y is already
            // filtered, each repeat passes through the tone filter once more.
            ring[c][at] = y * feedback + x[c][t];
            x[c][t] = x[c][t] + y * mix;
        }
        // The channels share one position, so it moves on only after all of them have been read
        // and written.
        at = (at + 1) % n;
    }
    return x;
}

TEST(DelayProcessor, TheSharedDelayLineGivesTheRingsSamplesExactly)
{
    // Ten seconds of a rising tone with bursts of noise, the channels different; uneven buffers so
    // that the line wraps inside calls; the shortest and the longest delay and one between.
    AudioBuffers x(2, int(sr * 10));
    std::mt19937 rng(3);
    std::normal_distribution<float> noise(0, 0.05f);
    double phase = 0;
    for (int i = 0; i < x.frames(); ++i) {
        const double t = i / sr;
        // The pitch rises an octave every 2.5 s, from 110 to 1760 Hz. Summing the phase keeps the
        // wave continuous while the frequency changes.
        phase += 2 * std::numbers::pi * 110 * std::pow(2.0, t / 2.5) / sr;
        // Time is cut into thirds of a second and every fourth one gets noise, beginning with the
        // first.
        const float burst = int(t * 3) % 4 == 0 ? noise(rng) : 0.0f;
        x[0][std::size_t(i)] = float(0.4 * std::sin(phase)) + burst;
        x[1][std::size_t(i)] = float(0.3 * std::sin(1.5 * phase)) + 0.5f * burst;
    }
    struct Case {
        double ms;
        float feedback;
        double tone;
        float mix;
    };
    for (const Case& c :
        {Case {350, 0.6f, 4000, 0.7f}, Case {1500, 0.9f, 20000, 1}, Case {10, 0.3f, 1000, 0.5f}}) {
        SCOPED_TRACE(c.ms);
        const auto want = ringDelayReference(x.data, c.ms, c.feedback, c.tone, c.mix);
        std::vector<std::vector<float>> y = x.data;
        DelayProcessor dl(sr, 2);
        dl.setParameters(makeAudioFX(AudioFXKind::delay,
            {{"time", c.ms}, {"feedback", c.feedback}, {"tone", c.tone}, {"mix", c.mix}}));
        int block = 0;
        for (int done = 0; done < x.frames(); done += block) {
            // Block sizes run from 64 to 963 and depend on the position: the first three are 64,
            // 73 and 83. The min shortens the last one to what is left.
            block = std::min(x.frames() - done, 64 + (done / 7) % 900);
            float* at[2] = {y[0].data() + done, y[1].data() + done};
            dl.process(at, 2, block);
        }
        // This compares floats exactly, so even a change in the order of the arithmetic can make
        // it fail.
        EXPECT_EQ(y, want);
    }
}

TEST(ChorusProcessor, ReadsInsideItsRing)
{
    AudioFX fx = makeAudioFX(AudioFXKind::chorus, {{"depth", 12}, {"mix", 1}, {"rate", 5}});
    ChorusProcessor ch(sr, 2);
    AudioBuffers x(2, 48000);
    x.sine(200, 0.5, sr);
    ch.setParameters(fx);
    ch.process(x.buffers(), 2, x.frames());
    // Wet at most 19 ms back on a continuous tone: the output stays a bounded, non-silent signal.
    for (int c = 0; c < 2; ++c) {
        // A sine of amplitude 0.5 has a level of about 0.35. Measuring from half a second on
        // leaves out the time in which the ring fills.
        EXPECT_GT(rms(x[c], 24000, 48000), 0.2);
        for (float s : x[c])
            ASSERT_LE(std::abs(s), 1.0f);
    }
    EXPECT_NE(x[0], x[1]); // the sides are a quarter cycle apart
}

TEST(PitchProcessor, UnityRatioLeavesTheSignalEvenAtHalfMix)
{
    // With no pitch named, the ratio is 1. At half mix a delayed wet copy would colour the sound,
    // so exact equality shows that the samples are left alone.
    AudioFX fx = makeAudioFX(AudioFXKind::pitch, {{"mix", 0.5}});
    PitchProcessor ps(sr, 2);
    AudioBuffers x(2, 4096);
    x.sine(330, 0.5, sr);
    const auto original = x.data;
    ps.setParameters(fx);
    ps.process(x.buffers(), 2, x.frames());
    EXPECT_EQ(x.data, original);
    // The same processor goes from unity to shifting between two calls, and x still equals the
    // original at this point.
    fx.params["fine"] = 1; // ratio ≈ 1.00058
    ps.setParameters(fx);
    ps.process(x.buffers(), 2, x.frames());
    EXPECT_NE(x.data, original);
}

TEST(PitchProcessor, OctaveUpDoublesTheFrequency)
{
    AudioFX fx = makeAudioFX(AudioFXKind::pitch, {{"semitones", 12}});
    PitchProcessor ps(sr, 1);
    AudioBuffers x(1, 48000);
    x.sine(200, 0.5, sr);
    ps.setParameters(fx);
    ps.process(x.buffers(), 1, x.frames());
    // Correlating with both cosine and sine makes the result independent of phase. The half second
    // used holds 100 whole cycles of 200 Hz and 200 of 400 Hz, so neither tone leaks into the
    // other's measurement.
    auto power = [&](double hz) {
        double re = 0, im = 0;
        for (std::size_t i = 24000; i < 48000; ++i) {
            re += x[0][i] * std::cos(2 * std::numbers::pi * hz * double(i) / sr);
            im += x[0][i] * std::sin(2 * std::numbers::pi * hz * double(i) / sr);
        }
        return re * re + im * im;
    };
    EXPECT_GT(power(400), 20 * power(200));
}

} // namespace
} // namespace tx
