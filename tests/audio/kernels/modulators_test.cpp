/*
 * Checks the building blocks under the modulation effects one at a time, without a kernel: the
 * delay ring, the envelope follower, the LFO, the noise source and the level helpers. Each test
 * builds fresh objects and steps them sample by sample, since their state moves on with every
 * call. Expected values are worked out by hand, so a changed convention, such as which delay means
 * the newest sample, fails here directly.
 */
#include "audio/delay_line.h"
#include "audio/kernels/env.h"
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/lfo.h"
#include "audio/kernels/noise.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tx {
namespace {

TEST(DelayLine, RingSizes)
{
    struct Case {
        int maxSamples;
        int size;
    };
    // The ring is the smallest power of two, at least 16, that holds the request plus 4 spare
    // samples: 12 + 4 fits 16, while 13 + 4 = 17 needs 32.
    for (const Case c : {Case {0, 16}, Case {12, 16}, Case {13, 32}, Case {4096, 8192}, Case {-3, 16}}) {
        DelayLine d(c.maxSamples);
        EXPECT_EQ(d.size(), c.size) << c.maxSamples;
        EXPECT_EQ(d.capacity(), c.size - 4) << c.maxSamples;
    }
}

TEST(DelayLine, WriteThenReadDelaysByOneLessThanAsked)
{
    for (int delay : {1, 2, 7, 100}) {
        DelayLine d(200);
        int seenAt = -1;
        for (int i = 0; i < 300; ++i) {
            d.write(i == 10 ? 1.0f : 0.0f);
            // Exact comparison works because a whole-number delay reads one sample without
            // blending. Delay 1 is the sample just written, so delay 7 shows the impulse of frame
            // 10 at frame 16.
            if (d.read(float(delay)) == 1.0f)
                seenAt = i;
        }
        EXPECT_EQ(seenAt - 10, delay - 1) << delay;
    }
}

TEST(DelayLine, ReadClampsAndInterpolates)
{
    DelayLine d(0); // capacity 12
    for (int i = 1; i <= 20; ++i)
        d.write(float(i));
    EXPECT_EQ(d.read(0), 20);
    EXPECT_EQ(d.read(-5), 20);
    EXPECT_EQ(d.read(1.5f), 19.5f);
    // Delays are held between 1 and the capacity; with 20 the newest sample, 12 reaches back 11
    // writes to 9.
    EXPECT_EQ(d.read(1000), d.read(12));
    EXPECT_EQ(d.read(12), 9);
    d.clear();
    EXPECT_EQ(d.read(3), 0);
    d.write(4);
    EXPECT_EQ(d.read(1), 4);
}

TEST(Envelope, Coefficients)
{
    // Times shorter than one sample count as one sample, so zero gives exp(-1) rather than a
    // division by zero.
    EXPECT_NEAR(Env::coef(0, 48000), std::exp(-1.0), 1e-7);
    EXPECT_NEAR(Env::coef(0.001, 48000), std::exp(-1.0), 1e-7);
    EXPECT_FLOAT_EQ(Env::coef(10, 48000), float(std::exp(-1.0 / 480)));
}

TEST(Envelope, TenMillisecondAttackReachesOneTimeConstant)
{
    Env e;
    e.set(10, 100, 48000);
    for (int i = 0; i < 480; ++i)
        e.run(1);
    EXPECT_NEAR(e.v, 0.632, 0.001);

    // The fields are value, attack coefficient, release coefficient.
    Env steady {0.5f, 0.1f, 0.999f};
    EXPECT_EQ(steady.run(0.5f), 0.5f);
    Env falling {1.0f, 0.0f, 0.5f};
    EXPECT_EQ(falling.run(0), 0.5f); // a fall uses rel
}

TEST(Lfo, ShapesAtKnownPhases)
{
    struct Case {
        LFO::Shape shape;
        double offset;
        float expected;
    };
    const Case cases[] = {
        {LFO::Shape::sine, 0.25, 1},
        {LFO::Shape::sine, 0.75, -1},
        {LFO::Shape::triangle, 0, -1},
        {LFO::Shape::triangle, 0.5, 1},
        {LFO::Shape::triangle, 0.25, 0},
        {LFO::Shape::square, 0.1, 1},
        {LFO::Shape::square, 0.6, -1},
        {LFO::Shape::saw, 0, -1},
        {LFO::Shape::saw, 1.75, 0.5f},
        {LFO::Shape::random, 0, 0},
    };
    for (const Case& c : cases) {
        LFO l;
        // The value is taken before the phase advances, so a fresh LFO reports exactly the offset;
        // 1.75 wraps to 0.75, where the saw is 2 × 0.75 − 1 = 0.5.
        EXPECT_NEAR(l.next(1, 48000, c.shape, c.offset), c.expected, 1e-6) << int(c.shape) << " " << c.offset;
    }
    EXPECT_FALSE(LFO::shape(5));
    EXPECT_EQ(LFO::shape(3), LFO::Shape::saw);
}

TEST(Lfo, RateZeroHoldsAndRandomChangesOncePerCycle)
{
    LFO still;
    still.phase = 0.3;
    const float first = still.next(0, 48000, LFO::Shape::sine);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(still.next(0, 48000, LFO::Shape::sine), first);

    LFO sh;
    int changes = 0;
    float last = sh.next(1000, 48000, LFO::Shape::random);
    for (int i = 0; i < 480; ++i) {
        const float v = sh.next(1000, 48000, LFO::Shape::random);
        changes += v != last;
        last = v;
        ASSERT_GE(v, -1);
        ASSERT_LT(v, 1);
    }
    EXPECT_GE(changes, 9); // one new value per cycle of 48 samples
    // The tenth change is due on the loop's last call, so rounding in the phase may leave only
    // nine.
    EXPECT_LE(changes, 10);
}

TEST(NoiseSource, RepeatableAndBounded)
{
    Noise a, b;
    for (int i = 0; i < 10000; ++i) {
        const float x = a.next();
        ASSERT_EQ(x, b.next());
        ASSERT_GE(x, -1);
        ASSERT_LE(x, 1);
    }
}

TEST(LevelHelpers, Conversions)
{
    EXPECT_EQ(gainToDBIn<float>(0), -180);
    EXPECT_EQ(gainToDBIn<float>(-1), -180);
    EXPECT_NEAR(dbToGainIn<float>(-6), 0.501, 0.001);
    EXPECT_NEAR(gainToDBIn<float>(dbToGainIn<float>(-12.5f)), -12.5, 1e-4);
    EXPECT_EQ(clampf(5, 0, 1), 1);
    // With the bounds reversed, the upper one wins.
    EXPECT_EQ(clampf(0.5f, 1, 0), 0);
    auto buf = fxAlloc(0);
    EXPECT_EQ(buf[0], 0);
    auto big = fxAlloc(1000);
    EXPECT_EQ(big[999], 0);
}

} // namespace
} // namespace tx
