/*
 * Checks the reverb and the tape echo mostly from their response to a single impulse. For the
 * reverb it compares comb lengths, estimates decay time from the tail and tests the mix and width
 * extremes. For the echo it locates repeats by sample index and follows the current delay as the
 * time setting changes. In several tests the dry signal stays in the output even at full mix, so
 * it is subtracted, zeroed or skipped before the wet part is judged.
 */
#include "audio/kernels/bq.h"
#include "audio/kernels/noise.h"
#include "audio/kernels/reverb_kernel.h"
#include "audio/kernels/tape_echo_kernel.h"
#include "kernel_harness.h"
#include "signal_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tx {
namespace {

// type is a float because parameters are floats; the 0.5 case uses this to check that a value
// between two choices is rounded up to Hall.
struct CombCase {
    const char* name;
    float type;
    int left0, right0; // first comb of each side at 48 kHz
};

class ReverbType : public ::testing::TestWithParam<CombCase> { };

TEST_P(ReverbType, FirstCombLengthAt48k)
{
    auto k = test::makeKernel(ReverbKernel::effectDef(), 48000, {{"type", GetParam().type}});
    auto* rv = static_cast<ReverbKernel*>(k.get());
    // The capacity is the same for each type, while the length in use differs. The longest
    // expected length, 1673 for Hall on the right, still fits in 1702.
    EXPECT_EQ(rv->combCapacity(0, 0), 1702); // int(1116 × 48000/44100 × 1.4) + 2
    std::vector<float> l(64), r(64);
    test::processStereo(*k, l, r);
    EXPECT_EQ(rv->combLength(0, 0), GetParam().left0);
    EXPECT_EQ(rv->combLength(1, 0), GetParam().right0);
}

INSTANTIATE_TEST_SUITE_P(Reverb, ReverbType,
    ::testing::Values(CombCase {"Plate", 0, 1032, 1053}, CombCase {"Hall", 1, 1639, 1673},
        CombCase {"Room", 2, 728, 743}, CombCase {"half_rounds_to_Hall", 0.5f, 1639, 1673}),
    [](const auto& info) { return std::string(info.param.name); });

struct DecayCase {
    const char* name;
    float type;
    double rt60; // seconds, at size 60
};

class ReverbDecay : public ::testing::TestWithParam<DecayCase> { };

// Low-frequency reverberation time: the 150 Hz low-passed tail of an impulse, its backward-
// integrated energy (Schroeder decay curve), and the slope of a least-squares line through the
// curve between −5 and −35 dB.
TEST_P(ReverbDecay, LowFrequencyRt60)
{
    const double sr = 48000;
    auto k = test::makeKernel(
        ReverbKernel::effectDef(), sr, {{"type", GetParam().type}, {"pre", 0}, {"mix", 100}, {"size", 60}});
    // Five seconds are ample: at the longest expected time, 2.06 s, the decay reaches −35 dB after
    // about 1.2 s.
    const int n = int(sr * 5);
    std::vector<float> l(std::size_t(n), 0.0f), r(std::size_t(n), 0.0f);
    l[0] = r[0] = 1;
    test::processStereo(*k, l, r);
    // Left in, the dry impulse would add energy at time zero only and put a step at the start of
    // the decay curve.
    l[0] = 0; // the dry impulse
    BQ lp1, lp2;
    lp1.set(BQ::Kind::lowpass, 150, 0.7071, 0, sr);
    // Copied before either filter runs, so both start from the same state and together form a
    // fourth-order low-pass.
    lp2 = lp1;
    // The extra last element stays 0 and starts the backward sum below.
    std::vector<double> curve(std::size_t(n) + 1, 0.0);
    std::vector<double> y(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = lp2.run(lp1.run(l[i]));
    for (std::size_t i = y.size(); i-- > 0;)
        curve[i] = curve[i + 1] + y[i] * y[i];
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;
    // One point per millisecond is enough for the line fit.
    for (std::size_t i = 0; i < y.size(); i += 48) {
        const double rel = 10 * std::log10(std::max(1e-300, curve[i] / curve[0]));
        if (rel > -5)
            continue;
        // The curve never rises with i, so once it is below −35 dB no later point can be in range.
        if (rel < -35)
            break;
        const double t = double(i) / sr;
        sx += t;
        sy += rel;
        sxx += t * t;
        sxy += t * rel;
        ++count;
    }
    ASSERT_GT(count, 5);
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx); // dB per second
    // The slope is negative: about −29.1 dB per second gives 60 / 29.1 = 2.06 s. The tolerance is
    // a quarter of the expected time.
    EXPECT_NEAR(-60 / slope, GetParam().rt60, GetParam().rt60 * 0.25);
}

INSTANTIATE_TEST_SUITE_P(Reverb, ReverbDecay,
    ::testing::Values(DecayCase {"Plate", 0, 1.30}, DecayCase {"Hall", 1, 2.06}, DecayCase {"Room", 2, 0.91}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Reverb, MixZeroIsIdentityAndWidthZeroGivesBothSidesTheSameWet)
{
    std::vector<float> l(9600), r(9600);
    Noise a, b;
    // The other generator keeps its default seed; without a different one here both channels would
    // be equal and the width check would prove nothing.
    b.s = 99;
    for (std::size_t i = 0; i < l.size(); ++i) {
        l[i] = 0.5f * a.next();
        r[i] = 0.5f * b.next();
    }
    {
        auto k = test::makeKernel(ReverbKernel::effectDef(), 48000, {{"mix", 0}});
        std::vector<float> x = l, y = r;
        test::processStereo(*k, x, y);
        EXPECT_EQ(x, l);
        EXPECT_EQ(y, r);
    }
    auto k = test::makeKernel(ReverbKernel::effectDef(), 48000, {{"width", 0}, {"mix", 100}});
    std::vector<float> x = l, y = r;
    test::processStereo(*k, x, y);
    double wetEnergy = 0;
    for (std::size_t i = 0; i < l.size(); ++i) {
        // Output minus input is the wet part, as the dry signal stays at full level with mix at
        // 100.
        ASSERT_NEAR(x[i] - l[i], y[i] - r[i], 1e-6f) << i;
        wetEnergy += double(x[i] - l[i]) * (x[i] - l[i]);
    }
    // Rules out a pass in which both wet signals are merely silent.
    EXPECT_GT(wetEnergy, 1e-3);
}

TEST(Reverb, UnpreparedPassesTheInput)
{
    const FXSpec def = ReverbKernel::effectDef();
    // Built straight from the definition, with the defaults set by index, because prepare must not
    // have been called here.
    auto k = def.make(int(def.params.size()));
    for (int i = 0; i < int(def.params.size()); ++i)
        k->setParam(i, def.params[i].def);
    std::vector<float> l {0.1f, -0.2f, 0.3f}, r {0.4f, 0.5f, -0.6f};
    const std::vector<float> l0 = l, r0 = r;
    k->process(l.data(), r.data(), 3);
    EXPECT_EQ(l, l0);
    EXPECT_EQ(r, r0);
}

// First sample at or after `from` that is not exactly zero.
std::size_t reverbOnset(const std::vector<float>& x, std::size_t from)
{
    // If the rest of the signal is all zero, the result is x.size().
    while (from < x.size() && x[from] == 0)
        ++from;
    return from;
}

// Indices where |x| exceeds a threshold, after the first sample.
std::vector<std::size_t> peaks(const std::vector<float>& x, float threshold)
{
    std::vector<std::size_t> out;
    for (std::size_t i = 1; i < x.size(); ++i)
        if (std::fabs(x[i]) > threshold)
            out.push_back(i);
    return out;
}

TEST(TapeEcho, FirstEchoAtTheSetTimeAndRepeatsAtTheSameSpacing)
{
    // 375 ms at 48 kHz is 18,000 samples, from the first block on. The repeat is what feedback
    // adds: the difference from a run without feedback starts exactly one delay later.
    auto run = [](float fb) {
        // Wow is off so that the delay stays constant and the echoes fall on exact sample indices.
        auto k = test::makeKernel(TapeEchoKernel::effectDef(), 48000, {{"wow", 0}, {"fb", fb}, {"mix", 100}});
        std::vector<float> l(40000), r(40000);
        l[0] = r[0] = 1;
        test::processStereo(*k, l, r, 1000);
        EXPECT_FLOAT_EQ(static_cast<TapeEchoKernel*>(k.get())->currentDelay(), 18000);
        return l;
    };
    const std::vector<float> once = run(0), twice = run(50);
    EXPECT_EQ(reverbOnset(once, 1), 18000u);
    std::vector<float> repeat(once.size());
    // The first echo is common to both runs and cancels, which leaves only what feedback added.
    // 40,000 frames hold the echoes at 18,000 and 36,000 but end before a third at 54,000.
    for (std::size_t i = 0; i < once.size(); ++i)
        repeat[i] = twice[i] - once[i];
    EXPECT_EQ(reverbOnset(repeat, 0), 36000u);
}

TEST(TapeEcho, TimeChangeGlidesWithAFourTenThousandthsStep)
{
    auto k = test::makeKernel(TapeEchoKernel::effectDef(), 48000, {{"time", 375}});
    auto* echo = static_cast<TapeEchoKernel*>(k.get());
    std::vector<float> l(512), r(512);
    k->process(l.data(), r.data(), 512);
    EXPECT_FLOAT_EQ(echo->currentDelay(), 18000);
    // The new target is 100 ms, or 4,800 samples; the delay moves toward it while the next block
    // is processed.
    k->setParam(TapeEchoKernel::time, 100);
    l.assign(2500, 0);
    r.assign(2500, 0);
    k->process(l.data(), r.data(), 2500);
    // After 2500 frames (one time constant) about 1 − e⁻¹ of the way from 18,000 to 4,800.
    const double expected = 4800 + (18000 - 4800) * std::pow(1 - 0.0004, 2500);
    EXPECT_NEAR(echo->currentDelay(), expected, 1);
    // A delay that jumped straight to 4,800 would fall below this bound of 8,760.
    EXPECT_GT(echo->currentDelay(), 4800 + 13200 * 0.3);
}

TEST(TapeEcho, PingPongAlternatesLeftRightLeft)
{
    auto k = test::makeKernel(TapeEchoKernel::effectDef(), 48000,
        {{"time", 100}, {"wow", 0}, {"drive", 0}, {"tone", 12000}, {"fb", 60}, {"mix", 100}, {"ping", 1}});
    std::vector<float> l(16000), r(16000);
    l[0] = r[0] = 1;
    test::processStereo(*k, l, r);
    auto level = [](const std::vector<float>& x, std::size_t at) {
        float m = 0;
        // Looks at 20 samples around the nominal position, so an echo shifted or smeared by a few
        // samples still counts.
        for (std::size_t i = at - 10; i < at + 10; ++i)
            m = std::max(m, std::fabs(x[i]));
        return m;
    };
    // Echoes every 4,800 samples: left, right, left.
    EXPECT_GT(level(l, 4800), 0.4f);
    EXPECT_LT(level(r, 4800), 1e-6f);
    EXPECT_GT(level(r, 9600), 0.2f);
    EXPECT_LT(level(l, 9600), 1e-6f);
    EXPECT_GT(level(l, 14400), 0.1f);
    EXPECT_LT(level(r, 14400), 1e-6f);
    // The size test comes first because front() on an empty vector is undefined. 9590 is the
    // second echo's position, 9600, less the same margin of 10 samples.
    EXPECT_TRUE(peaks(r, 1e-6f).size() > 0 && peaks(r, 1e-6f).front() >= 9590);
}

} // namespace
} // namespace tx
