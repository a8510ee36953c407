// "Choir & Stack" measured on an impulse (placement and gain of each voice) and on sines (the
// octave layer, the dry path).
#include "audio/kernels/choir_stack_kernel.h"
#include "audio/test_rate.h"
#include "kernel_harness.h"
#include "signal_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tx {
namespace {

using test::sr;

double sum(const std::vector<float>& x, int from, int to)
{
    return std::accumulate(x.begin() + from, x.begin() + to, 0.0);
}

TEST(ChoirStack, TwoVoicesSitHardLeftAndRightAtEqualGain)
{
    auto k = test::makeKernel(ChoirStackKernel::effectDef(), sr,
        {{"voices", 0}, {"det", 0}, {"spread", 100}, {"time", 20}, {"tone", 20000}, {"mix", 100}});
    EXPECT_EQ(k->latencySamples(), 0);
    std::vector<float> l(4800), r(4800);
    l[0] = r[0] = 1;
    test::processStereo(*k, l, r);
    // The dry path is not delayed: 60 % of it at Mix 100.
    EXPECT_FLOAT_EQ(l[0], 0.6f);
    EXPECT_FLOAT_EQ(r[0], 0.6f);
    // Voice 0 arrives after 0.15 × 960 samples plus the shifter's half grain (about 800),
    // voice 1 after 0.6753 × 960 plus the same; the tone filter passes 0 Hz at unity, so each
    // voice's impulse sums to its gain.
    const double vg = 1.2 / std::sqrt(2.0);
    EXPECT_NEAR(sum(l, 1, 1200), vg, 0.01);
    EXPECT_NEAR(sum(r, 1, 1200), 0, 0.001);
    EXPECT_NEAR(sum(r, 1200, 4800), vg, 0.01);
    EXPECT_NEAR(sum(l, 1200, 4800), 0, 0.001);
}

TEST(ChoirStack, TimingZeroReadsEveryVoiceOneSampleLate)
{
    // The delay line returns the newest sample at a read of 1, so the "+ 2 samples" of the
    // voice delay is one sample of delay; the voice is that, the shifter and the tone filter.
    auto k = test::makeKernel(ChoirStackKernel::effectDef(), sr,
        {{"voices", 0}, {"det", 0}, {"spread", 100}, {"time", 0}, {"tone", 20000}, {"mix", 100}});
    const int n = 2400;
    std::vector<float> l(n), r(n);
    l[0] = r[0] = 1;
    test::processStereo(*k, l, r);
    GrainShifter shifter;
    shifter.reset();
    shifter.setPeriod(0, float(sr));
    BQ tone;
    tone.set(BQ::Kind::lowpass, 20000, 0.7, 0, sr);
    const float vg = 1.2f / std::sqrt(2.0f);
    float worst = 0;
    for (int i = 0; i < n; ++i) {
        const float voice = tone.run(shifter.run(i == 1 ? 1.0f : 0.0f, 1) * vg);
        const float dry = i == 0 ? 0.6f : 0.0f;
        worst = std::max(
            {worst, std::fabs(l[std::size_t(i)] - dry - voice), std::fabs(r[std::size_t(i)] - dry - voice)});
    }
    EXPECT_LT(worst, 1e-6f);
}

TEST(ChoirStack, MixZeroPassesTheInput)
{
    auto k = test::makeKernel(ChoirStackKernel::effectDef(), sr, {{"mix", 0}, {"voices", 3}, {"oct", 3}});
    const std::vector<float> in = test::sine(233, sr, 20000, 0.7);
    std::vector<float> l = in, r = in;
    test::processStereo(*k, l, r);
    EXPECT_EQ(l, in);
    EXPECT_EQ(r, in);
}

struct OctaveCase {
    const char* name;
    float mode;
    bool down, up;
};

class ChoirOctave : public testing::TestWithParam<OctaveCase> { };

TEST_P(ChoirOctave, AddsTheChosenOctaves)
{
    const OctaveCase c = GetParam();
    auto k = test::makeKernel(ChoirStackKernel::effectDef(), sr,
        {{"voices", 0}, {"det", 0}, {"oct", c.mode}, {"octg", 0}, {"tone", 20000}, {"mix", 100}});
    std::vector<float> l = test::sine(240, sr, int(sr), 0.5), r = l;
    test::processStereo(*k, l, r);
    const double down = test::toneAmplitude(l, 120, sr, 24000, 24000);
    const double up = test::toneAmplitude(l, 480, sr, 24000, 24000);
    const double base = test::toneAmplitude(l, 240, sr, 24000, 24000);
    EXPECT_EQ(down > 0.05 * base, c.down) << down / base;
    EXPECT_EQ(up > 0.05 * base, c.up) << up / base;
}

INSTANTIATE_TEST_SUITE_P(Modes, ChoirOctave,
    testing::Values(OctaveCase {"off", 0, false, false}, OctaveCase {"down", 1, true, false},
        OctaveCase {"up", 2, false, true}, OctaveCase {"both", 3, true, true}),
    [](const testing::TestParamInfo<OctaveCase>& i) { return std::string(i.param.name); });

} // namespace
} // namespace tx
