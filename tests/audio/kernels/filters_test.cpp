/*
 * Tests the filter building blocks on their own: biquad, first-order all-pass, state-variable
 * filter and the two- and three-band crossovers. Responses are taken by passing a lambda that runs
 * one sample to measuredGainDB, or read from the coefficients with magnitudeDB. Design limits are
 * tested by comparing coefficients of an out-of-range request with those of the limit. The filters
 * carry state from sample to sample, so repeated measurements use a fresh, cleared or copied
 * filter.
 */
#include "audio/kernels/ap1.h"
#include "audio/kernels/bq.h"
#include "audio/kernels/lr4.h"
#include "audio/kernels/split3.h"
#include "audio/kernels/svf.h"
#include "signal_harness.h"

#include <gtest/gtest.h>

namespace tx {
namespace {

using test::measuredGainDB;

struct LowpassCase {
    const char* name;
    double freq;
    double expectedDB;
};

class LowpassResponse : public ::testing::TestWithParam<LowpassCase> { };

TEST_P(LowpassResponse, MeasuredGainMatchesDesignAndDrawnCurve)
{
    const LowpassCase& c = GetParam();
    BQ bq;
    bq.set(BQ::Kind::lowpass, 1000, 0.7071, 0, 48000);
    const double measured = measuredGainDB([&bq](float x) { return bq.run(x); }, c.freq, 48000);
    // The wider tolerance allows for expected figures rounded to two decimals; the formula below
    // is held to 0.01 dB.
    EXPECT_NEAR(measured, c.expectedDB, 0.05);
    EXPECT_NEAR(measured, bq.magnitudeDB(c.freq, 48000), 0.01);
}

// The corner figure is 20·log10(0.7071). A decade up, the digital filter falls further than the
// analogue 40 dB: tan(π·10/48) / tan(π/48) is about 11.71, and 40·log10(11.71) is 42.74.
INSTANTIATE_TEST_SUITE_P(Biquad, LowpassResponse,
    ::testing::Values(LowpassCase {"passband", 100, 0.0}, LowpassCase {"corner", 1000, -3.01},
        LowpassCase {"decadeAbove", 10000, -42.74}),
    [](const auto& info) { return std::string(info.param.name); });

// Exact comparison works because equal clamped inputs go through the same arithmetic. The running
// state z1 and z2 is left out.
bool sameCoefficients(const BQ& a, const BQ& b)
{
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
}

TEST(Biquad, IdentityAndRetuneKeepState)
{
    BQ id;
    for (float x : {0.5f, -1.0f, 3.0f, 0.0f})
        EXPECT_EQ(id.run(x), x);
    EXPECT_EQ(id.magnitudeDB(1234, 48000), 0.0);

    BQ running;
    running.set(BQ::Kind::lowpass, 500, 0.7071, 0, 48000);
    running.run(1);
    running.run(0.25f);
    const float z1 = running.z1, z2 = running.z2;
    // Retuning replaces coefficients only, even across filter kinds, so a running filter can be
    // changed without restarting. A caller that wants silence has to clear the state itself.
    running.set(BQ::Kind::highpass, 3000, 2, 0, 48000);
    EXPECT_EQ(running.z1, z1);
    EXPECT_EQ(running.z2, z2);

    // With b0 at 0 the identity filter passes nothing, and the logarithm of zero is reported as a
    // floor of -180 dB instead of minus infinity.
    BQ silent;
    silent.b0 = 0;
    EXPECT_EQ(silent.magnitudeDB(1000, 48000), -180.0);
}

TEST(Biquad, DesignClampsCornerAndQ)
{
    BQ low, ten, high, limit, qZero, qMin;
    low.set(BQ::Kind::lowpass, 5, 0.7071, 0, 48000);
    ten.set(BQ::Kind::lowpass, 10, 0.7071, 0, 48000);
    high.set(BQ::Kind::lowpass, 30000, 0.7071, 0, 48000);
    limit.set(BQ::Kind::lowpass, 21600, 0.7071, 0, 48000);
    // A Q of 0 is raised to 0.05, as 5 Hz is to 10 Hz; 30 kHz comes down to 21600 Hz, 0.45 of the
    // rate.
    qZero.set(BQ::Kind::peak, 1000, 0, 6, 48000);
    qMin.set(BQ::Kind::peak, 1000, 0.05, 6, 48000);
    EXPECT_TRUE(sameCoefficients(low, ten));
    EXPECT_TRUE(sameCoefficients(high, limit));
    EXPECT_TRUE(sameCoefficients(qZero, qMin));
}

TEST(Biquad, CentreGainsOfPeakBandpassAndNotch)
{
    BQ flatPeak, band, notch;
    // At 0 dB the numerator and denominator coincide and cancel, so the peak is flat at other
    // frequencies too, such as 700 Hz.
    flatPeak.set(BQ::Kind::peak, 2000, 1.5, 0, 48000);
    EXPECT_FLOAT_EQ(flatPeak.b1, flatPeak.a1);
    EXPECT_FLOAT_EQ(flatPeak.b0, 1);
    EXPECT_FLOAT_EQ(flatPeak.b2, flatPeak.a2);
    EXPECT_NEAR(flatPeak.magnitudeDB(700, 48000), 0, 1e-5);
    band.set(BQ::Kind::bandpass, 2000, 3, 0, 48000);
    EXPECT_NEAR(band.magnitudeDB(2000, 48000), 0, 1e-4);
    notch.set(BQ::Kind::notch, 2000, 3, 0, 48000);
    EXPECT_LT(notch.magnitudeDB(2000, 48000), -60);
}

TEST(Biquad, ShelvesReachTheirGainAwayFromTheCorner)
{
    BQ lowShelf, highShelf;
    lowShelf.set(BQ::Kind::lowShelf, 200, 0.7071, 6, 48000);
    highShelf.set(BQ::Kind::highShelf, 5000, 0.7071, -9, 48000);
    EXPECT_NEAR(lowShelf.magnitudeDB(20, 48000), 6, 0.05);
    EXPECT_NEAR(lowShelf.magnitudeDB(10000, 48000), 0, 0.05);
    // 20 kHz is only two octaves above the corner, hence the looser tolerance than for the low
    // shelf, read a decade away.
    EXPECT_NEAR(highShelf.magnitudeDB(20000, 48000), -9, 0.1);
    EXPECT_NEAR(highShelf.magnitudeDB(100, 48000), 0, 0.05);
}

TEST(AllPass, ZeroCoefficientIsOneSampleDelay)
{
    AP1 ap;
    const float in[] = {1, 2, -3, 0.5f};
    float previous = 0;
    for (float x : in) {
        // The outputs are 0, 1, 2, -3: each input comes back one call later, after the initial
        // zero.
        EXPECT_EQ(ap.run(x), previous);
        previous = x;
    }
}

TEST(StateVariable, DampingAndCornerClamp)
{
    struct Case {
        double res;
        float k;
    };
    // These cases fit k = 2 - 2 * res, held between 0.03 and 2. Full resonance therefore keeps a
    // little damping instead of reaching 0, where the filter would ring without end.
    for (const Case c : {Case {1, 0.03f}, Case {-0.5, 2}, Case {0, 2}, Case {0.5, 1}}) {
        SVF f;
        f.set(1000, c.res, 48000);
        EXPECT_NEAR(f.k, c.k, 1e-6) << "res " << c.res;
    }
    SVF low, twenty;
    low.set(5, 0, 48000);
    twenty.set(20, 0, 48000);
    EXPECT_EQ(low.a1, twenty.a1);
    EXPECT_EQ(low.a3, twenty.a3);
}

TEST(StateVariable, BandsSplitATone)
{
    SVF f;
    f.set(1000, 0, 48000);
    const double lowAt100 = measuredGainDB([&f](float x) { return f.run(x).low; }, 100, 48000);
    // Clearing drops the coefficients along with the state, so set() has to follow.
    f = {};
    f.set(1000, 0, 48000);
    const double highAt100 = measuredGainDB([&f](float x) { return f.run(x).high; }, 100, 48000);
    f = {};
    f.set(1000, 0, 48000);
    const double bandAt1k = measuredGainDB([&f](float x) { return f.run(x).band; }, 1000, 48000);
    EXPECT_NEAR(lowAt100, 0, 0.1);
    EXPECT_LT(highAt100, -35);
    EXPECT_NEAR(bandAt1k, -6.02, 0.1); // band output peaks at 1/k = 0.5 without resonance
}

class CrossoverSum : public ::testing::TestWithParam<double> { };

TEST_P(CrossoverSum, BandsAreMinusSixAtCrossoverAndSumFlat)
{
    const double f = GetParam();
    LR4 x;
    x.set(1000, 48000);
    // Each copy has the same tuning but its own state, so the three measurements do not disturb
    // one another.
    LR4 low = x, high = x, sum = x;
    const double lowDB = measuredGainDB([&low](float s) { return low.split(s).low; }, f, 48000);
    const double highDB = measuredGainDB([&high](float s) { return high.split(s).high; }, f, 48000);
    const double sumDB = measuredGainDB(
        [&sum](float s) {
            const LR4::Bands b = sum.split(s);
            return b.low + b.high;
        },
        f, 48000);
    EXPECT_NEAR(sumDB, 0, 0.01);
    if (f == 1000) {
        // Half the amplitude in each band, -6.02 dB, adds up to 1 only because both bands are in
        // phase at the crossover.
        EXPECT_NEAR(lowDB, -6.02, 0.02);
        EXPECT_NEAR(highDB, -6.02, 0.02);
    }
}

INSTANTIATE_TEST_SUITE_P(LinkwitzRiley, CrossoverSum, ::testing::Values(50.0, 400.0, 1000.0, 3000.0, 15000.0),
    [](const auto& info) { return "hz" + std::to_string(int(info.param)); });

TEST(ThreeBand, UpperCrossoverKeptAboveOneAndAHalfTimesTheLower)
{
    Split3 s;
    // 1200 Hz is too close to 1000 Hz, so the upper crossover moves to 1.5 * 1000 = 1500 Hz.
    s.set(1000, 1200, 48000);
    LR4 expected;
    expected.set(1500, 48000);
    EXPECT_TRUE(sameCoefficients(s.b.lp1, expected.lp1));
    EXPECT_TRUE(sameCoefficients(s.comp.hp2, expected.hp2));
}

TEST(ThreeBand, BandsSumFlat)
{
    // One tone lies below 300 Hz, two between the crossovers and one above 4000 Hz.
    for (double f : {60.0, 700.0, 2500.0, 12000.0}) {
        Split3 s;
        s.set(300, 4000, 48000);
        const double sumDB = measuredGainDB(
            [&s](float x) {
                const Split3::Bands b = s.split(x);
                return b.low + b.mid + b.high;
            },
            f, 48000);
        EXPECT_NEAR(sumDB, 0, 0.01) << f << " Hz";
    }
}

} // namespace
} // namespace tx
