/*
 * Checks the noise reducer and the hum remover by feeding them hiss, tones and impulses, then
 * reading the output level or the kernel's own state. The noise tests switch learning on, process
 * a stretch, switch it off and process again before they look at the profile or the reduction. The
 * hum tests compare notch coefficients with a fresh design, measure tones before and after, and
 * follow the automatic choice between 50 and 60 Hz. Buffers are processed in place, so input
 * needed later is copied or measured beforehand.
 */
#include "audio/kernels/hum_remover_kernel.h"
#include "audio/kernels/noise.h"
#include "audio/kernels/noise_reduction_kernel.h"
#include "kernel_harness.h"
#include "signal_harness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tx {
namespace {

// Stores the switch value and then calls setParameters for the same index. The tests process at
// least one more sample after switching off before they read the profile.
FXKernel& driveLearn(FXKernel& k, float on)
{
    k.setParam(NoiseReductionKernel::learn, on);
    k.setParameters(NoiseReductionKernel::learn);
    return k;
}

// The seed fixes the sequence, so the same seed repeats the same noise; callers give left and
// right different seeds to keep the channels unrelated.
std::vector<float> hiss(int n, std::uint32_t seed, float level)
{
    Noise g;
    g.s = seed;
    std::vector<float> out(static_cast<std::size_t>(n));
    for (float& x : out)
        x = g.next() * level;
    return out;
}

TEST(NoiseReduction, ShortPassesLearnNothingLongerOnesTheMeanMagnitude)
{
    auto k = test::makeKernel(NoiseReductionKernel::effectDef(), 48000, {{"auto", 0}});
    auto* nr = static_cast<NoiseReductionKernel*>(k.get());
    // Three frames (hop 256) then off: no profile.
    std::vector<float> l = hiss(768, 1, 0.1f), r = hiss(768, 2, 0.1f);
    driveLearn(*k, 1);
    k->process(l.data(), r.data(), 768);
    driveLearn(*k, 0);
    // A single sample is enough for the kernel to see that learning has ended; the profile is read
    // only after it.
    k->process(l.data(), r.data(), 1);
    EXPECT_FALSE(nr->learned());
    EXPECT_FALSE(nr->saveState().has_value());

    // Ten frames of a constant DC level: every frame's DC magnitude is the window sum × 2 × level.
    std::vector<float> dc(2560, 0.25f), dcR = dc;
    // 4096 samples are four times the 1024-sample frame at this rate, so no hiss from the first
    // part is left when learning starts and each learned frame sees pure DC.
    for (std::size_t i = 0; i < 4096; i += 256) { // fill the analysis buffer first
        std::vector<float> a(256, 0.25f), b = a;
        k->process(a.data(), b.data(), 256);
    }
    driveLearn(*k, 1);
    k->process(dc.data(), dcR.data(), 2560);
    driveLearn(*k, 0);
    k->process(dc.data(), dcR.data(), 1);
    ASSERT_TRUE(nr->learned());
    // With a 1024-sample frame the window sum is 512, so the expected magnitude is 2 × 0.25 × 512
    // = 256.
    EXPECT_NEAR(nr->noise(0), 2 * 0.25 * 512, 0.05); // Hann sum is N/2
    const auto state = nr->saveState();
    ASSERT_TRUE(state.has_value());
    // The saved state is the bin count followed by one magnitude per bin: 1 + 512 values.
    EXPECT_EQ(state->size(), 513u);
    EXPECT_EQ(state->front(), 512);
}

TEST(NoiseReduction, FrameSizeFollowsTheRateAndStateNeedsTheSameBins)
{
    struct Case {
        double sr;
        int latency, bins;
    };
    for (const Case c : {Case {44100, 1024, 512}, Case {48000, 1024, 512}, Case {96000, 2048, 1024}}) {
        auto k = test::makeKernel(NoiseReductionKernel::effectDef(), c.sr);
        EXPECT_EQ(k->latencySamples(), c.latency);
        EXPECT_EQ(static_cast<NoiseReductionKernel*>(k.get())->bins(), c.bins);
    }
    auto k = test::makeKernel(NoiseReductionKernel::effectDef(), 48000);
    auto* nr = static_cast<NoiseReductionKernel*>(k.get());
    // This state agrees with itself, 1024 bins and 1025 values, but fits the 96 kHz frame, so a
    // kernel prepared at 48 kHz must refuse it.
    std::vector<float> wrong(1025, 0.5f);
    wrong[0] = 1024;
    k->loadState(wrong);
    EXPECT_FALSE(nr->learned());
    k->loadState({});
    EXPECT_FALSE(nr->learned());
    std::vector<float> right(513, 0.5f);
    right[0] = 512;
    k->loadState(right);
    EXPECT_TRUE(nr->learned());
    // Bin 511 is the last one and comes from entry 512 of the state, since entry 0 holds the
    // count.
    EXPECT_EQ(nr->noise(511), 0.5f);
    k->prepare(96000, 4096); // another bin count drops the profile
    EXPECT_FALSE(nr->learned());
}

class Latency : public ::testing::TestWithParam<double> { };

TEST_P(Latency, MeasuredDelayIsTheReportedOne)
{
    const double sr = GetParam();
    auto k = test::makeKernel(NoiseReductionKernel::effectDef(), sr, {{"auto", 0}});
    std::vector<float> l(6000, 0.0f), r(6000, 0.0f);
    l[100] = r[100] = 1;
    test::processStereo(*k, l, r);
    // The comparison is by absolute value so that an inverted peak would be found too. At 48 kHz
    // the impulse from index 100 should come out at 1124, at 96 kHz at 2148.
    const auto peak
        = std::max_element(l.begin(), l.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    EXPECT_EQ(int(peak - l.begin()) - 100, k->latencySamples());
    EXPECT_NEAR(*peak, 1, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(NoiseReduction, Latency, ::testing::Values(48000.0, 96000.0),
    [](const auto& info) { return "sr" + std::to_string(int(info.param)); });

TEST(NoiseReduction, LearnedProfileLowersSteadyNoise)
{
    for (double sr : {48000.0, 96000.0}) {
        auto k = test::makeKernel(NoiseReductionKernel::effectDef(), sr, {{"auto", 0}});
        const int second = int(sr);
        // The profile is learned from other seeds than the noise measured later, so the drop shows
        // that the noise's spectrum was learned and not one particular waveform.
        std::vector<float> l = hiss(2 * second, 11, 0.05f), r = hiss(2 * second, 12, 0.05f);
        driveLearn(*k, 1);
        test::processStereo(*k, l, r);
        driveLearn(*k, 0);
        std::vector<float> nl = hiss(3 * second, 13, 0.05f), nrt = hiss(3 * second, 14, 0.05f);
        // The input energy has to be summed before processStereo overwrites nl. Both sums skip the
        // first second, which leaves the gains time to settle.
        double in = 0, out = 0;
        for (std::size_t i = std::size_t(second); i < nl.size(); ++i)
            in += double(nl[i]) * nl[i];
        test::processStereo(*k, nl, nrt);
        for (std::size_t i = std::size_t(second); i < nl.size(); ++i)
            out += double(nl[i]) * nl[i];
        const double drop = 10 * std::log10(in / out);
        // In energy, 7 dB is a ratio of about 5 and 12 dB one of about 16; the upper bound catches
        // a reduction that goes too far.
        EXPECT_GE(drop, 7) << sr;
        EXPECT_LE(drop, 12) << sr;
    }
}

TEST(NoiseReduction, ReductionZeroKeepsTheGainsAtOne)
{
    auto k = test::makeKernel(NoiseReductionKernel::effectDef(), 48000, {{"red", 0}});
    std::vector<float> l = hiss(48000, 3, 0.1f), r = hiss(48000, 4, 0.1f);
    test::processStereo(*k, l, r);
    auto* nr = static_cast<NoiseReductionKernel*>(k.get());
    for (int b = 0; b < nr->bins(); ++b)
        ASSERT_NEAR(nr->gain(0, b), 1, 1e-6) << b;
}

TEST(HumRemover, NotchesAtTheHarmonics)
{
    auto k = test::makeKernel(HumRemoverKernel::effectDef(), 48000, {{"freq", 2}});
    std::vector<float> l(16), r(16);
    // A short silent block is processed before the notches are read.
    k->process(l.data(), r.data(), 16);
    auto* hum = static_cast<HumRemoverKernel*>(k.get());
    const double qs[] = {25, 40, 55, 70, 85};
    for (int t = 0; t < 5; ++t) {
        // Choice 2 is 60 Hz, so the five notches sit at 60, 120, 180, 240 and 300 Hz, with Q
        // rising by 15 each time. Equality is exact because the same design function is expected
        // to get the same arguments.
        const auto expected = BQ::design(BQ::Kind::notch, 60.0 * (t + 1), qs[t], 0, 48000);
        EXPECT_EQ(hum->notch(t).b1, expected[1]) << t;
        EXPECT_EQ(hum->notch(t).a2, expected[4]) << t;
    }
    for (int t = 5; t < 8; ++t)
        EXPECT_EQ(hum->notch(t).b0, 1);
}

// mains is the parameter's choice index, 1 for 50 Hz and 2 for 60 Hz; hum is the test tone in Hz
// and has to agree with it.
struct HumCase {
    const char* name;
    double sr;
    float mains; // choice
    double hum;
    float q;
};

class HumRemoval : public ::testing::TestWithParam<HumCase> { };

TEST_P(HumRemoval, RemovesTheMainsByFortyDecibelsAndKeepsOneKilohertz)
{
    const HumCase& c = GetParam();
    auto k = test::makeKernel(HumRemoverKernel::effectDef(), c.sr, {{"freq", c.mains}, {"q", c.q}});
    const int n = int(c.sr);
    // Plays three seconds and measures the last, which holds whole cycles of these integer
    // frequencies. Both calls use the same kernel, so the two unmeasured seconds also let the
    // state left by the hum tone die away before 1 kHz is judged.
    auto run = [&k, &c, n](double f) {
        std::vector<float> l = test::sine(f, c.sr, 3 * n, 0.5), r = l;
        test::processStereo(*k, l, r);
        return test::toDB(test::toneAmplitude(l, f, c.sr, 2 * n, n) / 0.5);
    };
    EXPECT_LT(run(c.hum), -40);
    EXPECT_NEAR(run(1000), 0, 0.2);
}

INSTANTIATE_TEST_SUITE_P(HumRemover, HumRemoval,
    ::testing::Values(HumCase {"usa48k", 48000, 2, 60, 25}, HumCase {"europe96kNarrow", 96000, 1, 50, 60},
        HumCase {"europe44k", 44100, 1, 50, 25}, HumCase {"usa96kWide", 96000, 2, 60, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HumRemover, AutoFindsFiftyHertzAndHoldsOnATie)
{
    auto k = test::makeKernel(HumRemoverKernel::effectDef(), 48000);
    auto* hum = static_cast<HumRemoverKernel*>(k.get());
    EXPECT_EQ(hum->detected(), 60);
    std::vector<float> l = test::sine(50, 48000, 24000, 0.3), r = l;
    test::processStereo(*k, l, r, 480);
    EXPECT_EQ(hum->detected(), 50); // at the end of the first half second

    auto tie = test::makeKernel(HumRemoverKernel::effectDef(), 48000);
    // Half a second holds 25 cycles of 50 Hz and 30 of 60 Hz, so the two equally loud tones
    // measure the same and the detector must keep its starting value of 60.
    std::vector<float> a = test::sine(50, 48000, 48000, 0.3), b = test::sine(60, 48000, 48000, 0.3);
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] += b[i];
    b = a;
    test::processStereo(*tie, a, b);
    EXPECT_EQ(static_cast<HumRemoverKernel*>(tie.get())->detected(), 60);
}

TEST(HumRemover, DepthZeroIsTransparentAndRumbleSwitches)
{
    auto dry = test::makeKernel(HumRemoverKernel::effectDef(), 48000, {{"depth", 0}});
    const std::vector<float> in = hiss(9600, 5, 0.5f);
    std::vector<float> l = in, r = in;
    test::processStereo(*dry, l, r);
    EXPECT_EQ(l, in);

    for (const auto& [rumble, expectLow] : {std::pair {1.0f, true}, std::pair {0.0f, false}}) {
        auto k = test::makeKernel(HumRemoverKernel::effectDef(), 48000, {{"freq", 2}, {"rumble", rumble}});
        // Two seconds of 16 Hz, of which the second is measured, after the filters have settled.
        std::vector<float> s = test::sine(16, 48000, 96000, 0.5), s2 = s;
        test::processStereo(*k, s, s2);
        const double db = test::toDB(test::toneAmplitude(s, 16, 48000, 48000, 48000) / 0.5);
        if (expectLow) {
            EXPECT_LT(db, -20); // fourth-order at 32 Hz: about −24 dB an octave below
        } else {
            EXPECT_NEAR(db, 0, 0.5);
        }
    }
}

} // namespace
} // namespace tx
