#include "audio/kernels/binaural.h"
#include "audio/kernels/fdn8.h"
#include "audio/kernels/noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tx {
namespace {

struct DirectionCase {
    const char* name;
    float az, el;
    float itdL, itdR; // samples at 48 kHz
    float gainLdB, gainRdB;
    double shadowL3dB, shadowR3dB; // corner of each ear's shadow low-pass
    double pinnaHz, pinnaDB;
    double rearDB; // shelf gain well above 4 kHz
};
// Straight behind, sin(π) in float is a hair below zero: the source counts as (barely) left, so
// the right ear's shadow sits at 18 kHz.

class Direction : public ::testing::TestWithParam<DirectionCase> { };

TEST_P(Direction, CuesMatchTheDirection)
{
    const DirectionCase& c = GetParam();
    Binaural b;
    b.prepare(48000);
    b.set(c.az, c.el);
    EXPECT_NEAR(b.itdL, c.itdL, 1e-3);
    EXPECT_NEAR(b.itdR, c.itdR, 1e-3);
    EXPECT_NEAR(20 * std::log10(b.gL), c.gainLdB, 1e-3);
    EXPECT_NEAR(20 * std::log10(b.gR), c.gainRdB, 1e-3);
    // A low-pass with q 0.6 is −4.4 dB at its corner: 20·log10(q) ≈ −4.437.
    EXPECT_NEAR(b.shadowL.magnitudeDB(c.shadowL3dB, 48000), 20 * std::log10(0.6), 0.05);
    EXPECT_NEAR(b.shadowR.magnitudeDB(c.shadowR3dB, 48000), 20 * std::log10(0.6), 0.05);
    EXPECT_NEAR(b.pinna.magnitudeDB(c.pinnaHz, 48000), c.pinnaDB, 0.01);
    EXPECT_NEAR(b.rear.magnitudeDB(20000, 48000), c.rearDB, 0.3);
}

INSTANTIATE_TEST_SUITE_P(Binaural, Direction,
    ::testing::Values(DirectionCase {"ahead", 0, 0, 0, 0, 0, 0, 20000, 20000, 6500, -10, 0},
        DirectionCase {"right", 90, 0, 31.68f, 0, -6, 1.5f, 3500, 20000, 6500, -6, 0},
        DirectionCase {"left", -90, 0, 0, 31.68f, 1.5f, -6, 20000, 3500, 6500, -6, 0},
        DirectionCase {"behind", 180, 0, 0, 0, 0, 0, 20000, 18000, 6500, -6, -5},
        DirectionCase {"above", 0, 90, 0, 0, 0, 0, 20000, 20000, 11000, -10, 1.5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Binaural, RightSourceDelaysTheLeftEarByThirtyOneToThirtyTwoSamples)
{
    Binaural b;
    b.prepare(48000);
    b.set(90, 0);
    // The far ear's 3.5 kHz shadow adds its own group delay; the time difference is measured
    // without the shadows.
    b.shadowL = BQ {};
    b.shadowR = BQ {};
    Noise n;
    std::vector<float> l(9600), r(9600);
    for (std::size_t i = 0; i < l.size(); ++i) {
        const Binaural::Ears e = b.run(n.next());
        l[i] = e.left;
        r[i] = e.right;
    }
    int bestLag = 0;
    double best = -1;
    for (int lag = 0; lag < 64; ++lag) {
        double s = 0;
        for (std::size_t i = 100; i + 64 < l.size(); ++i)
            s += double(r[i]) * l[i + std::size_t(lag)];
        if (s > best) {
            best = s;
            bestLag = lag;
        }
    }
    EXPECT_GE(bestLag, 31);
    EXPECT_LE(bestLag, 32);
}

TEST(Binaural, QuarterDegreeDeadBand)
{
    Binaural b;
    b.prepare(48000);
    b.set(30, 0);
    const float itd = b.itdL;
    b.set(30.2f, 0.2f);
    EXPECT_EQ(b.itdL, itd);
    b.set(30.3f, 0);
    EXPECT_NE(b.itdL, itd);
}

TEST(FeedbackNetwork, SilentUntilPreparedAndLengthsFitTheLines)
{
    FDN8 unprepared;
    const FDN8::Out o = unprepared.run(1, 1);
    EXPECT_EQ(o.left, 0);
    EXPECT_EQ(o.right, 0);
    unprepared.setSize(2); // no lines: lengths fall back to 1
    EXPECT_EQ(unprepared.lens()[0], 1);

    FDN8 cd;
    cd.prepare(44100);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(cd.lens()[i], FDN8::base[i]);

    FDN8 hi;
    hi.prepare(96000, 2);
    hi.setSize(2);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_LE(hi.lens()[i], float(hi.lines()[i].capacity() - 40));
    EXPECT_EQ(hi.feedbackFor(0), hi.feedbackFor(0.05));
}

// RT60 by backward (Schroeder) integration of the impulse response's energy, from the −5 to −35 dB
// points extrapolated to 60 dB.
double rt60(const std::vector<double>& energy, double sr)
{
    std::vector<double> tail(energy.size());
    double sum = 0;
    for (std::size_t i = energy.size(); i-- > 0;) {
        sum += energy[i];
        tail[i] = sum;
    }
    std::size_t at5 = 0, at35 = 0;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const double db = 10 * std::log10(tail[i] / tail[0]);
        if (!at5 && db <= -5)
            at5 = i;
        if (!at35 && db <= -35) {
            at35 = i;
            break;
        }
    }
    return double(at35 - at5) / sr * 2;
}

TEST(FeedbackNetwork, FeedbackForGivesTheAskedDecayTime)
{
    for (double target : {0.8, 2.0}) {
        FDN8 f;
        f.prepare(48000);
        f.feedback = f.feedbackFor(target);
        std::vector<double> energy(std::size_t(48000 * target * 2));
        for (std::size_t i = 0; i < energy.size(); ++i) {
            const FDN8::Out o = f.run(i == 0 ? 1.0f : 0.0f, i == 0 ? 1.0f : 0.0f);
            energy[i] = double(o.left) * o.left + double(o.right) * o.right;
        }
        EXPECT_NEAR(rt60(energy, 48000), target, target * 0.2) << target;
    }
}

} // namespace
} // namespace tx
