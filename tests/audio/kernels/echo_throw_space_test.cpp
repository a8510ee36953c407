/*
 * Checks a vocal echo thrower and a vocal positioning and room effect, mostly by comparing output
 * samples with timings and gains derived from the parameters. The echo tests feed a tone that
 * stops, because a throw fires only after a long enough phrase has ended, then look at the throw
 * counter, the echo delay or the first changed sample. The space tests turn off the stages they
 * are not measuring, so that the direct sound, the reflections or the tail can be judged apart.
 * Processing is in place, so inputs needed later are copied beforehand.
 */
#include "audio/kernels/binaural.h"
#include "audio/kernels/bq.h"
#include "audio/kernels/echo_throw_kernel.h"
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/vocal_space_kernel.h"
#include "kernel_harness.h"
#include "signal_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace tx {
namespace {

// Gives access to the counters and delay that the base class does not offer. The cast is
// unchecked, so k must have been made from EchoThrowKernel::effectDef(), and the reference is
// valid only as long as k owns the kernel.
EchoThrowKernel& thrower(std::unique_ptr<FXKernel>& k)
{
    return static_cast<EchoThrowKernel&>(*k);
}

// A sung phrase: `seconds` of a 300 Hz tone at 0.5, then silence up to `total` seconds.
std::vector<float> phrase(double seconds, double total, double sr)
{
    std::vector<float> x = test::sine(300, sr, int(total * sr), 0.5);
    for (std::size_t i = std::size_t(seconds * sr); i < x.size(); ++i)
        x[i] = 0;
    return x;
}

// freeMs decides the result only when sync is 0. The synced rows assume 120 bpm, a quarter of 500
// ms: the dotted eighth is 375 − 300 = 75 ms, or 3600 samples at 48 kHz, while a thirty-second,
// 62.5 ms, is shorter than the captured word and falls to the minimum of 8.
struct DelayCase {
    const char* name;
    double sr;
    float sync, freeMs;
    float delay; // samples
};

class EchoThrowDelay : public ::testing::TestWithParam<DelayCase> { };

// The echo lines run one echo time less the 0.3 s already held back, at least 8 samples.
TEST_P(EchoThrowDelay, EchoTimeLessTheCapturedWord)
{
    const DelayCase& c = GetParam();
    auto k = test::makeKernel(EchoThrowKernel::effectDef(), c.sr, {{"sync", c.sync}, {"time", c.freeMs}});
    std::vector<float> l(16, 0.0f), r = l;
    test::processStereo(*k, l, r);
    EXPECT_FLOAT_EQ(thrower(k).echoDelay(), c.delay);
}

INSTANTIATE_TEST_SUITE_P(EchoThrow, EchoThrowDelay,
    ::testing::Values(DelayCase {"quarter_at_48k", 48000, 3, 500, 9600}, // 500 ms − 300 ms = 200 ms
        DelayCase {"quarter_at_44k", 44100, 3, 500, 8820}, DelayCase {"dotted_eighth", 48000, 7, 500, 3600},
        DelayCase {"free_two_seconds", 48000, 0, 2000, 81600}, DelayCase {"whole_bar", 96000, 1, 500, 163200},
        DelayCase {"thirty_second_is_too_short", 48000, 11, 500, 8}),
    [](const auto& info) { return std::string(info.param.name); });

struct PhraseCase {
    const char* name;
    double seconds;
    int throws;
};

class EchoThrowPhrase : public ::testing::TestWithParam<PhraseCase> { };

// A phrase shorter than 0.25 s throws nothing, however long the follower takes to let go of it.
TEST_P(EchoThrowPhrase, OnlyPhrasesOverAQuarterSecondThrow)
{
    const PhraseCase& c = GetParam();
    const double sr = 48000;
    auto k = test::makeKernel(EchoThrowKernel::effectDef(), sr);
    // The second of silence after the tone gives the follower time to release, since the throw is
    // decided at the end of the phrase.
    std::vector<float> l = phrase(c.seconds, c.seconds + 1, sr), r = l;
    test::processStereo(*k, l, r);
    EXPECT_EQ(thrower(k).throwsFired(), c.throws);
}

INSTANTIATE_TEST_SUITE_P(EchoThrow, EchoThrowPhrase,
    ::testing::Values(PhraseCase {"tenth", 0.1, 0}, PhraseCase {"two_tenths", 0.2, 0},
        PhraseCase {"quarter_less_a_bit", 0.24, 0}, PhraseCase {"three_tenths", 0.3, 1},
        PhraseCase {"two_seconds", 2, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EchoThrow, QuarterThrowLandsOneEchoTimeAfterTheWord)
{
    const double sr = 48000;
    const FXSpec def = EchoThrowKernel::effectDef();
    auto k = test::makeKernel(def, sr);
    const ParamValues& quarter = def.presets[0].values;
    // Applies the first preset over the defaults. Parameters are addressed by index and preset
    // values by key, so those the preset does not name keep their default.
    for (int i = 0; i < int(def.params.size()); ++i)
        if (const auto it = quarter.find(def.params[std::size_t(i)].key); it != quarter.end())
            k->setParam(i, float(it->second));
    const std::vector<float> in = phrase(0.6, 2, sr);
    std::vector<float> l = in, r = in;
    int fired = -1;
    // One-sample blocks let the counter be read after every sample, which gives the exact index of
    // the throw.
    for (std::size_t i = 0; i < l.size(); ++i) {
        k->process(&l[i], &r[i], 1);
        if (fired < 0 && thrower(k).throwsFired() == 1)
            fired = int(i);
    }
    // The phrase ends at sample 28800, and the throw must follow within 0.2 s, before sample
    // 38400.
    ASSERT_GT(fired, int(0.6 * sr));
    EXPECT_LT(fired, int(0.8 * sr));
    // Index of the first output sample that differs from the input, or −1 if none does. The exact
    // comparison works only because the dry signal passes through bit for bit.
    const auto firstWet = [&](const std::vector<float>& out) {
        for (std::size_t i = 0; i < out.size(); ++i)
            if (out[i] != in[i])
                return int(i);
        return -1;
    };
    // The send enters the left line on the firing sample: it comes out 200 ms later on the left
    // and crosses to the right another 200 ms on.
    EXPECT_EQ(firstWet(l), fired + 9600);
    // The right side stays dry until the left line's echo has crossed over: 2 × 9600 samples is
    // 400 ms after firing.
    EXPECT_EQ(firstWet(r), fired + 2 * 9600);
    EXPECT_EQ(thrower(k).throwsFired(), 1);
}

TEST(EchoThrow, NoSendLeavesTheVocalUntouched)
{
    const double sr = 48000;
    // With both send amounts at 0 the phrase still counts as a throw, but nothing may reach the
    // output, hence the exact comparisons.
    auto k = test::makeKernel(EchoThrowKernel::effectDef(), sr, {{"lvl", 0}, {"always", 0}, {"type", 2}});
    const std::vector<float> in = phrase(0.6, 2, sr);
    std::vector<float> l = in, r = in;
    test::processStereo(*k, l, r);
    EXPECT_EQ(thrower(k).throwsFired(), 1);
    EXPECT_EQ(l, in);
    EXPECT_EQ(r, in);
}

TEST(EchoThrow, ReverbThrowLeavesTheEchoLinesEmpty)
{
    const double sr = 48000;
    auto k = test::makeKernel(EchoThrowKernel::effectDef(), sr, {{"type", 1}, {"always", 100}});
    std::vector<float> l = phrase(0.6, 1.5, sr), r = l;
    test::processStereo(*k, l, r);
    ASSERT_EQ(thrower(k).throwsFired(), 1);
    // Switched to "Echo": the reverb stops and the echo lines hold nothing to play.
    k->setParam(EchoThrowKernel::type, 0);
    // The kernel is neither rebuilt nor prepared again, so anything the reverb throw had left in
    // the echo lines would be heard in the silence that follows.
    k->setParam(EchoThrowKernel::always, 0);
    std::vector<float> z(48000, 0.0f), zr = z;
    test::processStereo(*k, z, zr);
    // Only the send filter's last ringing enters them now; a throw played back would be near 0.1.
    float loudest = 0;
    for (std::size_t i = 0; i < z.size(); ++i)
        loudest = std::max({loudest, std::fabs(z[i]), std::fabs(zr[i])});
    EXPECT_LT(loudest, 1e-5f);
}

std::unique_ptr<FXKernel> space(double sr, const QMap<QString, float>& values)
{
    return test::makeKernel(VocalSpaceKernel::effectDef(), sr, values);
}

TEST(VocalSpace, WidthZeroGivesAMonoTail)
{
    const double sr = 48000;
    const std::vector<float> in = test::sine(440, sr, 48000, 0.5);
    // Centred: everything is mono.
    {
        auto k = space(sr, {{"width", 0}});
        std::vector<float> l = in, r = in;
        test::processStereo(*k, l, r);
        EXPECT_EQ(l, r);
    }
    // Off-centre: the side signal is the direct sound's alone; the tail adds none.
    auto run = [&](float tail) {
        // Taking left minus right cancels whatever is equal on both sides. If the tail is mono,
        // its level cannot change this difference, so the runs at 100 and 0 must agree.
        auto k = space(sr, {{"width", 0}, {"az", 60}, {"tail", tail}, {"space", 3}});
        std::vector<float> l = in, r = in;
        test::processStereo(*k, l, r);
        std::vector<float> side(l.size());
        for (std::size_t i = 0; i < l.size(); ++i)
            side[i] = l[i] - r[i];
        return side;
    };
    const std::vector<float> withTail = run(100), without = run(0);
    for (std::size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR(withTail[i], without[i], 1e-5f) << i;
}

TEST(VocalSpace, DirectSoundAloneIsThePositionedInput)
{
    const double sr = 48000;
    auto k = space(sr, {{"er", 0}, {"tail", 0}, {"dist", 0}, {"az", -40}, {"out", -6}});
    std::vector<float> l = test::sine(440, sr, 9600, 0.5), r = test::sine(660, sr, 9600, 0.25);
    std::vector<float> el(l.size()), er(l.size());
    // Rebuilds the direct path by hand from the same building blocks: the halved sum of both
    // inputs, the air filter at its distance 0 setting, the head at −40 degrees, then the output
    // gain. The results are compared exactly, so the kernel must do the same float operations in
    // the same order.
    BQ air;
    air.set(BQ::Kind::lowpass, 20000, 0.6, 0, sr);
    Binaural head;
    head.prepare(sr);
    head.set(-40, 0);
    const float og = dbToGainIn<float>(-6);
    for (std::size_t i = 0; i < l.size(); ++i) {
        const Binaural::Ears e = head.run(air.run((l[i] + r[i]) * 0.5f));
        el[i] = e.left * og;
        er[i] = e.right * og;
    }
    test::processStereo(*k, l, r);
    EXPECT_EQ(l, el);
    EXPECT_EQ(r, er);
}

struct DistanceCase {
    const char* name;
    float dist;
    double gainDB;
};

class VocalSpaceDistance : public ::testing::TestWithParam<DistanceCase> { };

TEST_P(VocalSpaceDistance, DirectGainFallsWithDistance)
{
    const DistanceCase& c = GetParam();
    const double sr = 48000;
    auto k = space(sr, {{"er", 0}, {"tail", 0}, {"dist", c.dist}});
    std::vector<float> l = test::sine(500, sr, 48000, 0.5), r = l;
    test::processStereo(*k, l, r);
    // Only the second half is measured, once the start has settled. At distance 50 the gain is 1 /
    // (1 + 1.25) = 0.444, or −7.04 dB; at 100 it is 1 / 3.5, or −10.88 dB.
    EXPECT_NEAR(test::toDB(test::toneAmplitude(l, 500, sr, 24000, 24000) / 0.5), c.gainDB, 0.15);
}

// 1 / (1 + 2.5 × distance); the air filter (20 kHz down to 9 kHz) leaves 500 Hz alone.
INSTANTIATE_TEST_SUITE_P(VocalSpace, VocalSpaceDistance,
    ::testing::Values(
        DistanceCase {"near", 0, 0}, DistanceCase {"half", 50, -7.04}, DistanceCase {"far", 100, -10.88}),
    [](const auto& info) { return std::string(info.param.name); });

struct RoomCase {
    const char* name;
    int space;
    float modDepth;
};

class VocalSpaceRoom : public ::testing::TestWithParam<RoomCase> { };

// The first reflection (7.1 ms at size 1, gain 0.62, pan −0.8) lands at its scaled time.
TEST_P(VocalSpaceRoom, ReflectionsScaleWithTheRoom)
{
    const RoomCase& c = GetParam();
    const double sr = 48000;
    auto k = space(sr, {{"space", float(c.space)}, {"er", 100}, {"tail", 0}, {"dist", 0}, {"width", 100}});
    std::vector<float> l(8192, 0.0f), r = l;
    l[0] = r[0] = 1;
    test::processStereo(*k, l, r);
    const double at = 7.1 * VocalSpaceKernel::shape[std::size_t(c.space)].size * sr / 1000;
    // The search opens 12 samples before the expected time, but never before sample 24, where the
    // direct impulse could be mistaken for a reflection.
    const int from = std::max(24, int(at) - 12);
    int first = -1;
    for (int i = from; i < 8192 && first < 0; ++i)
        if (std::fabs(l[std::size_t(i)]) > 1e-3f)
            first = i;
    EXPECT_NEAR(first, at, 2);
    // Eight taps: the direct sound has died away before the first one.
    for (int i = 24; i < from; ++i)
        ASSERT_LT(std::fabs(l[std::size_t(i)]), 1e-3f) << i;
    // Filtering spreads the reflection over several samples, so its gain is read from the sum of
    // twelve of them rather than from the peak: 0.4 × 0.62 × 0.9 = 0.223. The left share of 0.9
    // comes from the pan, (1 + 0.8) / 2.
    double sum = 0;
    for (int i = first - 4; i < first + 8; ++i)
        sum += l[std::size_t(i)];
    EXPECT_NEAR(sum, 0.4 * 0.62 * 0.9, 0.01); // Reflections 100 % × (distance 0 + 0.4), left share 0.9
    EXPECT_EQ(static_cast<VocalSpaceKernel&>(*k).tailNetwork().modDepth, c.modDepth);
}

INSTANTIATE_TEST_SUITE_P(VocalSpace, VocalSpaceRoom,
    ::testing::Values(RoomCase {"booth", 0, 6}, RoomCase {"club", 2, 6}, RoomCase {"cathedral", 4, 6},
        RoomCase {"car", 5, 2}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tx
