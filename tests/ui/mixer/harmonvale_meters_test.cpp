// The live meters of a catalogue effect: readings taken from the instance's kernel and lowered
// to 0.82 of themselves per reading, the gain-reduction scale, and empty bars without a kernel.
#include "ui/mixer/harmonvale_meters.h"

#include "audio/fx_kernel.h"
#include "audio/hvfx.h"
#include "ui/mixer/level_meter.h"
#include "ui/theme/look.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace tx {

namespace {

TEST(HarmonvaleMeters, GainReductionFillsTheBarInProportionUpToTwentyFourDecibels)
{
    const struct {
        float dB;
        double fraction;
    } cases[] = {{0, 0}, {6, 0.25}, {12, 0.5}, {24, 1}, {30, 1}, {std::nanf(""), 1}};
    for (const auto& c : cases)
        EXPECT_NEAR(LevelMeter::fraction(HarmonvaleMeters::reductionReading(c.dB)), c.fraction, 1e-5) << c.dB;
    EXPECT_TRUE(LevelMeter::clipping(HarmonvaleMeters::reductionReading(23.9f)));
    EXPECT_FALSE(LevelMeter::clipping(HarmonvaleMeters::reductionReading(23.7f)));
}

TEST(HarmonvaleMeters, EachReadingLowersTheKernelsPeakAndAMissingKernelReadsZero)
{
    const auto effects = std::make_shared<HVFX>();
    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(HarmonvaleMeters::take(*effects, id, FXKernel::inputPeak), 0);

    auto kernel = std::make_shared<FXKernel>(0);
    effects->registerKernel(id, kernel);
    EXPECT_EQ(HarmonvaleMeters::take(HVFX(), id, FXKernel::inputPeak), 0) << "read from the effects given";
    kernel->raiseMeter(FXKernel::inputPeak, 0.8f);
    float expected = 0.8f;
    for (int i = 0; i < 21; ++i) {
        EXPECT_NEAR(HarmonvaleMeters::take(*effects, id, FXKernel::inputPeak), expected, 1e-6) << i;
        expected *= 0.82f;
    }
    // Twenty readings (a second) after the peak, about 0.019 of it is left.
    EXPECT_NEAR(expected / 0.82f / 0.8f, 0.019, 0.001);
    // A new peak raises it again at once; the other slots are untouched.
    kernel->raiseMeter(FXKernel::inputPeak, 0.5f);
    EXPECT_FLOAT_EQ(HarmonvaleMeters::take(*effects, id, FXKernel::inputPeak), 0.5f);
    EXPECT_EQ(HarmonvaleMeters::take(*effects, id, FXKernel::outputPeak), 0);

    HarmonvaleMeters meters(effects, id, Look::studio());
    kernel.reset(); // the registry holds kernels weakly
    EXPECT_EQ(HarmonvaleMeters::take(*effects, id, FXKernel::inputPeak), 0);
    meters.input()->resize(14, 60);
    meters.input()->tick();
    EXPECT_DOUBLE_EQ(meters.input()->shownFraction(), 0);
    meters.reduction()->resize(14, 60);
    meters.reduction()->tick();
    EXPECT_NEAR(meters.reduction()->shownFraction(), 0, 1e-6); // −60 dB: an empty bar
}

} // namespace

} // namespace tx
