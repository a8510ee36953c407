/*
 * Drives three vocal effects offline and checks what they do to synthetic tones, noise and
 * silence. A test builds a kernel from its class's effectDef, brings it into a known state, then
 * reads processed audio or inner values such as shownGains, rideDB and limiterGain. Later steps
 * build on the state left by earlier ones, so the order and length of the runs matter. The
 * static_casts to concrete kernels rest on the matching effectDef having been used.
 */
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/mic_modeler_kernel.h"
#include "audio/kernels/noise.h"
#include "audio/kernels/smart_vocal_eq_kernel.h"
#include "audio/kernels/vocal_assistant_kernel.h"
#include "audio/test_rate.h"
#include "kernel_harness.h"
#include "signal_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tx {
namespace {

using test::sr;

// Changes one parameter on a running kernel, so a test can go on from the state already reached.
// Both calls take the same index, with the value set first.
void setValue(FXKernel& k, int i, float v)
{
    k.setParam(i, v);
    k.setParameters(i);
}

// A steady "voice": one tone per analysis band, the lowest loudest, the highest quietest.
std::vector<float> voice(double seconds, double amplitude = 1)
{
    const int frames = int(seconds * sr);
    std::vector<float> x(std::size_t(frames), 0.0f);
    const double level[SmartVocalEQKernel::bandCount] = {0.3, 0.2, 0.12, 0.06, 0.02, 0.004};
    for (int b = 0; b < SmartVocalEQKernel::bandCount; ++b) {
        const std::vector<float> t
            = test::sine(SmartVocalEQKernel::freqs[std::size_t(b)] * 1.01, sr, frames, level[b] * amplitude);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] += t[i];
    }
    return x;
}

// Takes the signal by value and processes the copies in place, so the caller's vector can be fed
// again; only the kernel's state outlives the call.
void runTone(FXKernel& k, std::vector<float> x, int block = 480)
{
    std::vector<float> r = x;
    test::processStereo(k, x, r, block);
}

// Feeds silence. A plain number such as runTone(*k, 5) lands here because the size constructor of
// std::vector is explicit and cannot turn 5 into a signal.
void runTone(FXKernel& k, double seconds, int block = 480)
{
    runTone(k, std::vector<float>(std::size_t(seconds * sr), 0.0f), block);
}

// ---- Smart Vocal EQ ----

TEST(SmartVocalEQ, GainsHoldThroughSilence)
{
    auto k = test::makeKernel(SmartVocalEQKernel::effectDef(), sr, {{"speed", 2}});
    auto* eq = static_cast<SmartVocalEQKernel*>(k.get());
    runTone(*k, voice(4));
    const auto steered = eq->shownGains();
    EXPECT_GT(std::fabs(steered[0]), 1.0f);
    runTone(*k, 5); // the band powers fade, then the detector lets go
    const auto held = eq->shownGains();
    runTone(*k, 2);
    // Exact equality: once the detector has let go, not even rounding may move a gain. The 1 dB
    // allowance below covers the drift while the band powers fade.
    EXPECT_EQ(eq->shownGains(), held);
    for (int b = 0; b < SmartVocalEQKernel::bandCount; ++b)
        EXPECT_NEAR(held[std::size_t(b)], steered[std::size_t(b)], 1.0f) << b;
}

struct BoundCase {
    int profile;
    float tilt;
};

class SmartVocalEQBounds : public ::testing::TestWithParam<BoundCase> { };

TEST_P(SmartVocalEQBounds, GainsStayWithinEightDecibels)
{
    auto k = test::makeKernel(SmartVocalEQKernel::effectDef(), sr,
        {{"prof", float(GetParam().profile)}, {"amt", 100}, {"speed", 2}, {"tilt", GetParam().tilt}});
    auto* eq = static_cast<SmartVocalEQKernel*>(k.get());
    // Nearly all energy in the lowest band: a shape far from every target.
    std::vector<float> x = test::sine(100, sr, int(6 * sr), 0.5);
    Noise n;
    for (float& v : x)
        v += 1e-3f * n.next();
    runTone(*k, x);
    float largest = 0;
    for (const float g : eq->shownGains()) {
        EXPECT_GE(g, -8.0f);
        EXPECT_LE(g, 8.0f);
        largest = std::max(largest, std::fabs(g));
    }
    EXPECT_GT(largest, 7.9f); // the limit is reached, not merely respected

    // Amount 0 steers everything back to 0 dB.
    setValue(*k, SmartVocalEQKernel::amt, 0);
    // Six more seconds are 20 time constants at speed 2 (0.3 s), so 8 dB shrinks to about 8 ×
    // e^-20, far below the 0.01 dB allowed.
    runTone(*k, x);
    for (const float g : eq->shownGains())
        EXPECT_NEAR(g, 0.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Extremes, SmartVocalEQBounds,
    ::testing::Values(BoundCase {0, 6}, BoundCase {1, -6}, BoundCase {4, 6}, BoundCase {5, -6}),
    [](const auto& info) {
        return "profile" + std::to_string(info.param.profile) + (info.param.tilt < 0 ? "_dark" : "_bright");
    });

class SmartVocalEQSpeed : public ::testing::TestWithParam<int> { };

// After one time constant of steady voice the gains have covered 1 − 1/e of the way.
TEST_P(SmartVocalEQSpeed, GainsApproachWithTheTimeConstant)
{
    const int speed = GetParam();
    const double tau = speed == 0 ? 3.0 : (speed == 1 ? 1.0 : 0.3);
    auto k = test::makeKernel(SmartVocalEQKernel::effectDef(), sr, {{"amt", 0}, {"speed", float(speed)}});
    auto* eq = static_cast<SmartVocalEQKernel*>(k.get());
    // The detector must be steady before the gains start to move, or the measured rise would mix
    // its settling with the gain smoothing.
    runTone(*k, voice(3)); // band powers settle while every gain stays at 0 dB
    for (const float g : eq->shownGains())
        ASSERT_EQ(g, 0.0f);
    setValue(*k, SmartVocalEQKernel::amt, 60);
    runTone(*k, voice(tau));
    const auto partial = eq->shownGains();
    runTone(*k, voice(tau * 15));
    const auto settled = eq->shownGains();
    // Uses the band with the largest absolute gain, where small errors upset the quotient least;
    // the 2 dB assertion keeps the divisor away from zero.
    const std::size_t b = std::size_t(std::max_element(settled.begin(), settled.end(), [](float x, float y) {
        return std::fabs(x) < std::fabs(y);
    }) - settled.begin());
    ASSERT_GT(std::fabs(settled[b]), 2.0f);
    // A band heading for 5 dB should stand near 3.16 dB after one time constant, since 1 − 1/e is
    // 0.632.
    EXPECT_NEAR(partial[b] / settled[b], 1 - std::exp(-1.0), 0.02);
}

INSTANTIATE_TEST_SUITE_P(Speeds, SmartVocalEQSpeed, ::testing::Values(0, 1, 2),
    [](const auto& info) { return SmartVocalEQKernel::speeds()[info.param].toStdString(); });

// ---- Mic Modeler ----

TEST(MicModeler, AmountZeroIsTheOutputGainOnlyWhileTheFiltersRun)
{
    const QMap<QString, float> ribbon = {{"mic", 3}, {"drive", 100}, {"out", -6}};
    auto dry = test::makeKernel(MicModelerKernel::effectDef(), sr, ribbon);
    auto wet = test::makeKernel(MicModelerKernel::effectDef(), sr, ribbon);
    setValue(*dry, MicModelerKernel::mix, 0);
    const std::vector<float> in = voice(1);
    std::vector<float> l = in, r = in;
    test::processStereo(*dry, l, r);
    const float og = dbToGainIn<float>(-6);
    // Must hold from the first sample and to the last bit, so at Amount 0 the output is neither
    // delayed nor ramped.
    for (std::size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(l[i], in[i] * og) << i;
    runTone(*wet, in);
    // Both have run their filters over the same input: with Amount back at 100 they agree.
    setValue(*dry, MicModelerKernel::mix, 100);
    const std::vector<float> next = voice(0.2);
    std::vector<float> dl = next, dr = next, wl = next, wr = next;
    test::processStereo(*dry, dl, dr);
    test::processStereo(*wet, wl, wr);
    // Exact equality leaves no room for a difference in filter memory; had the dry kernel skipped
    // its filters, they would start from rest here.
    EXPECT_EQ(dl, wl);
}

struct DriveCase {
    float drive;
    bool saturates;
};

class MicModelerDrive : public ::testing::TestWithParam<DriveCase> { };

// Tests linearity by feeding the same tone at 0.4 and 0.8 and halving the second output: a linear
// chain gives the first output again up to rounding, while saturation bends the louder tone and
// leaves a remainder.
TEST_P(MicModelerDrive, SaturatesOnlyAboveAQuarterPercent)
{
    const QMap<QString, float> values = {{"mic", 2}, {"drive", GetParam().drive}};
    auto once = test::makeKernel(MicModelerKernel::effectDef(), sr, values);
    auto twice = test::makeKernel(MicModelerKernel::effectDef(), sr, values);
    const std::vector<float> in = test::sine(3500, sr, 4800, 0.4);
    std::vector<float> a = in, b = in;
    for (float& v : b)
        v *= 2;
    std::vector<float> ar = a, br = b;
    test::processStereo(*once, a, ar);
    test::processStereo(*twice, b, br);
    double worst = 0; // departure from linearity
    for (std::size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, double(std::fabs(b[i] * 0.5f - a[i])));
    if (GetParam().saturates)
        EXPECT_GT(worst, 1e-3);
    else
        EXPECT_LT(worst, 1e-5);
}

// Drive times ten goes into the name, giving 0, 2, 3 and 600. Without the factor the first three
// would all be drive0, and gtest needs unique names.
INSTANTIATE_TEST_SUITE_P(Drives, MicModelerDrive,
    ::testing::Values(
        DriveCase {0, false}, DriveCase {0.2f, false}, DriveCase {0.3f, true}, DriveCase {60, true}),
    [](const auto& info) { return "drive" + std::to_string(int(info.param.drive * 10)) + "permille"; });

TEST(MicModeler, VintageRibbonDarkensTheTopAndSoftensNegativeHalfWaves)
{
    // Gain in dB at one frequency. Each call builds its own kernel, so nothing rings over from the
    // previous tone, and measures the second half second, after the filters have settled.
    auto gainAt = [](double f) {
        auto k = test::makeKernel(MicModelerKernel::effectDef(), sr, {{"mic", 3}, {"prox", 0}, {"drive", 0}});
        std::vector<float> x = test::sine(f, sr, int(sr), 0.1);
        std::vector<float> r = x;
        test::processStereo(*k, x, r);
        return test::toDB(test::toneAmplitude(x, f, sr, int(sr / 2), int(sr / 2)) / 0.1);
    };
    const double ref = gainAt(1000);
    EXPECT_NEAR(gainAt(10000) - ref, -7, 1.5); // the −6 dB shelf, and the low-pass starting
    EXPECT_LT(gainAt(18000) - ref, -9.5); // the 14 kHz low-pass on top of the shelf

    // Full drive on a low tone: the ribbon's negative peaks stand taller than its positive ones,
    // the broadcast dynamic's do not.
    auto peaks = [](int mic) {
        auto k = test::makeKernel(
            MicModelerKernel::effectDef(), sr, {{"mic", float(mic)}, {"prox", 0}, {"drive", 100}});
        std::vector<float> x = test::sine(400, sr, int(sr / 2), 0.5);
        std::vector<float> r = x;
        test::processStereo(*k, x, r);
        // Skips the first quarter second, then takes the extremes. At 400 Hz a period has 120
        // samples, 3° apart, so one lies within 1.5° of a crest and the 3 % margin below cannot
        // come from sampling.
        const auto [lo, hi] = std::minmax_element(x.begin() + int(sr / 4), x.end());
        return std::pair {double(-*lo), double(*hi)};
    };
    const auto [ribbonNeg, ribbonPos] = peaks(3);
    EXPECT_GT(ribbonNeg, ribbonPos * 1.03);
    const auto [dynNeg, dynPos] = peaks(2);
    EXPECT_NEAR(dynNeg / dynPos, 1, 0.01);
}

TEST(MicModeler, ANewRateRedesignsTheFilters)
{
    auto moved = test::makeKernel(MicModelerKernel::effectDef(), 48000, {{"mic", 3}, {"drive", 0}});
    runTone(*moved, test::sine(1000, 48000, 4800, 0.1));
    // Coefficients left over from 48 kHz would put each corner an octave higher at 96 kHz, the 14
    // kHz low-pass at about 28 kHz, and the level at 12 kHz would come out too high.
    moved->prepare(96000, 4096);
    auto fresh = test::makeKernel(MicModelerKernel::effectDef(), 96000, {{"mic", 3}, {"drive", 0}});
    auto level = [](FXKernel& k) {
        std::vector<float> x = test::sine(12000, 96000, 96000, 0.1), r = x;
        test::processStereo(k, x, r);
        return test::toDB(test::toneAmplitude(x, 12000, 96000, 48000, 48000));
    };
    EXPECT_NEAR(level(*moved), level(*fresh), 0.01);
}

// ---- Vocal Assistant ----

TEST(VocalAssistant, RiderReturnsToZeroAtIntensityZeroAndHoldsBelowTheFloor)
{
    auto k = test::makeKernel(VocalAssistantKernel::effectDef(), sr, {{"dess", 0}});
    auto* va = static_cast<VocalAssistantKernel*>(k.get());
    runTone(*k, test::sine(1000, sr, int(2 * sr), 0.01)); // −40 dBFS: the rider lifts it
    EXPECT_GT(va->rideDB(), 4.0f);
    setValue(*k, VocalAssistantKernel::intensity, 0);
    runTone(*k, test::sine(1000, sr, int(4 * sr), 0.01));
    EXPECT_NEAR(va->rideDB(), 0.0f, 0.01f);

    setValue(*k, VocalAssistantKernel::intensity, 80);
    runTone(*k, test::sine(1000, sr, int(2 * sr), 0.5)); // loud: the rider pulls down
    EXPECT_LT(va->rideDB(), -4.0f);
    runTone(*k, test::sine(1000, sr, int(sr), 1e-4)); // −80 dBFS: the mean square fades below −55 dB
    // The snapshot waits out the fade because the rider may still move until its mean square is
    // under the floor; after that, two more seconds must leave it unchanged to the last bit.
    const float held = va->rideDB();
    runTone(*k, test::sine(1000, sr, int(2 * sr), 1e-4));
    EXPECT_EQ(va->rideDB(), held);
}

TEST(VocalAssistant, DeEssZeroBypassesAndKeepsTheLastGain)
{
    auto k = test::makeKernel(VocalAssistantKernel::effectDef(), sr, {{"dess", 100}});
    auto* va = static_cast<VocalAssistantKernel*>(k.get());
    std::vector<float> s = test::sine(8000, sr, int(sr), 0.2); // all sibilance
    runTone(*k, s);
    const float cut = va->deEssGain();
    EXPECT_LT(cut, 0.5f);
    setValue(*k, VocalAssistantKernel::dess, 0);
    runTone(*k, test::sine(200, sr, int(sr), 0.2));
    EXPECT_EQ(va->deEssGain(), cut);
}

// The limiter reacts to the newest sample while the sound leaves 1 ms later, then releases over
// 60 ms. Its gain follows single samples, so this is no true ceiling.
TEST(VocalAssistant, LimiterGainFallsBeforeThePeakLeavesTheLookAhead)
{
    auto k = test::makeKernel(VocalAssistantKernel::effectDef(), sr, {{"int", 0}, {"dess", 0}});
    auto* va = static_cast<VocalAssistantKernel*>(k.get());
    runTone(*k, 0.1);
    float l = 4, r = 4;
    k->process(&l, &r, 1);
    EXPECT_EQ(l, 0.0f); // still the silence of 1 ms ago
    const float ceiling = dbToGainIn<float>(-1);
    const float g0 = va->limiterGain();
    // An exact fit would be 0.891 / 4 = 0.223; the bound of 0.891 / 3.5 = 0.255 leaves a little
    // room.
    EXPECT_LT(g0, ceiling / 3.5f);
    std::vector<float> out(std::size_t(k->latencySamples()), 0.0f), outR = out;
    // Feeds as many zeros as the latency, so the last output sample is the 4.0 put in just before
    // them.
    k->process(out.data(), outR.data(), int(out.size()));
    EXPECT_NEAR(out.back(), ceiling, 0.06f); // the peak arrives turned down to about the ceiling
    // The zeros already processed count toward the 60 ms: at 48 kHz, 2880 − 48 = 2832 samples
    // remain.
    const int release = int(0.060 * sr) - int(out.size());
    runTone(*k, std::vector<float>(std::size_t(release), 0.0f), release);
    // The distance from 1 should shrink to 1/e, or 0.368: from 0.223 the gain rises to 1 − 0.777 ×
    // 0.368 = 0.714.
    EXPECT_NEAR((1 - va->limiterGain()) / (1 - g0), std::exp(-1.0), 0.01);
}

} // namespace
} // namespace tx
