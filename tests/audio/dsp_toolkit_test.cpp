// The DSP toolkit the processors and the catalogue kernels share: a one-pole follower covers
// 1 − 1/e of a step in its time constant in either form and at either precision, the kernels'
// floor of one sample holds, and the decibel conversions round-trip with silence, negative and
// NaN levels at −180 dB.
#include "audio/decibels.h"
#include "audio/kernels/env.h"
#include "audio/kernels/smooth_toward.h"
#include "audio/one_pole.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tx {

namespace {

struct StepCase {
    double ms;
    double sr;
};

// Follows a step from 0 to 1 for n samples with the kernels' step (smoothToward, float) or the
// processors' (onePoleStep, in the precision T).
float dspToolkitKernelStep(float coef, int n)
{
    float y = 0;
    for (int i = 0; i < n; ++i)
        smoothToward(y, 1, coef, coef);
    return y;
}
template <class T> T dspToolkitProcessorStep(T coef, int n)
{
    T y = 0;
    for (int i = 0; i < n; ++i)
        onePoleStep(y, T(1), coef);
    return y;
}

} // namespace

TEST(DspToolkit, OnePoleCoversOneMinusOneOverEInItsTimeConstant)
{
    const StepCase cases[] = {{1, 48000}, {10, 44100}, {60, 96000}, {300, 8000}, {0.5, 192000}};
    const double target = 1 - std::exp(-1.0);
    for (const StepCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ms << " ms at " << c.sr << " Hz");
        const int n = int(std::lround(c.ms * 0.001 * c.sr));
        EXPECT_NEAR(dspToolkitProcessorStep(onePoleCoefMs(c.ms, c.sr), n), target, 1e-9);
        // Float rounding adds up over thousands of steps.
        EXPECT_NEAR(dspToolkitProcessorStep(float(onePoleCoefMs(c.ms, c.sr)), n), target, 1e-3);
        EXPECT_NEAR(dspToolkitKernelStep(onePoleCoef(float(n)), n), target, 1e-3);
        EXPECT_NEAR(dspToolkitKernelStep(Env::coef(c.ms, c.sr), n), target, 1e-3);
        // Held to a floor below the time constant changes nothing.
        EXPECT_EQ(onePoleCoefMs(c.ms, c.sr, 1), onePoleCoefMs(c.ms, c.sr));
    }
}

TEST(DspToolkit, KernelsHoldTheTimeConstantToOneSampleAndProcessorsDoNot)
{
    for (const double ms : {0.0, 0.001, 0.01}) {
        SCOPED_TRACE(ms);
        EXPECT_DOUBLE_EQ(onePoleCoefMs(ms, 48000, 1), std::exp(-1.0));
        EXPECT_FLOAT_EQ(Env::coef(ms, 48000), float(std::exp(-1.0)));
        // Unheld, a time below one sample follows the input faster still.
        EXPECT_LT(onePoleCoefMs(ms, 48000), std::exp(-1.0));
    }
}

TEST(DspToolkit, DecibelsRoundTripAtBothPrecisions)
{
    for (const double dB : {-120.0, -60.0, -6.0, 0.0, 3.0, 12.0, 24.0}) {
        SCOPED_TRACE(dB);
        EXPECT_NEAR(gainToDB(dbToGain(dB)), dB, 1e-5);
        EXPECT_NEAR(gainToDBIn<float>(dbToGainIn<float>(float(dB))), dB, 1e-4);
        EXPECT_NEAR(dbToLinear(dB) / dbToGainIn<double>(dB), 1, 1e-12);
    }
    EXPECT_FLOAT_EQ(dbToGain(-20), 0.1f);
    EXPECT_FLOAT_EQ(dbToGainIn<float>(20), 10);
}

TEST(DspToolkit, SilenceNegativeAndNaNLevelsReadMinus180)
{
    for (const float g : {0.0f, -0.5f, 1e-12f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(g);
        EXPECT_DOUBLE_EQ(gainToDB(g), -180);
        EXPECT_FLOAT_EQ(gainToDBIn<float>(g), -180);
    }
}

} // namespace tx
