/*
 * Checks the studio delay's timing, stereo routing and feedback, mostly by sending in an impulse
 * and looking at where its echoes land. Kernels are built from the effect definition with a few
 * parameters overridden, run over buffers in place, and then judged by their output or by
 * currentDelay. The tempo is shared by the whole program, and tests that name a note length count
 * on it being 120, so a test that changes it must put it back.
 */
#include "audio/kernels/kalmora_fx.h"
#include "audio/kernels/studio_delay_kernel.h"
#include "kernel_harness.h"
#include "signal_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tx {
namespace {

// The cast is unchecked: k must come from StudioDelayKernel::effectDef(), and the reference lasts
// only as long as k owns the kernel.
StudioDelayKernel& delay(std::unique_ptr<FXKernel>& k)
{
    return static_cast<StudioDelayKernel&>(*k);
}

// Sets the shared tempo for one check and restores 120 afterwards.
struct TempoScope {
    // The destructor also runs when a failed ASSERT leaves the test early. It writes a fixed 120,
    // not the earlier value, so scopes should not be nested.
    explicit TempoScope(double bpm) { KalmoraFX::tempo().setValue(bpm); }
    ~TempoScope() { KalmoraFX::tempo().setValue(120); }
};

// The filters as open as their ranges allow.
const QMap<QString, float> open {{"lo", 20}, {"hi", 20000}, {"mix", 100}};

// base is a copy, so the shared map stays unchanged; where both maps hold a key, the value from
// more wins.
QMap<QString, float> with(QMap<QString, float> base, const QMap<QString, float>& more)
{
    for (auto it = more.begin(); it != more.end(); ++it)
        base[it.key()] = it.value();
    return base;
}

// Sum of squares over count samples; from + count must not exceed the size of x.
float energy(const std::vector<float>& x, int from, int count)
{
    float e = 0;
    for (int i = from; i < from + count; ++i)
        e += x[std::size_t(i)] * x[std::size_t(i)];
    return e;
}

TEST(StudioDelay, EighthAt120StartsExactlyOnTheNoteAndRepeatsOnIt)
{
    // "1/8" at 120 beats per minute is 250 ms: 12,000 samples at 48 kHz.
    const auto impulseResponse = [](float feedback) {
        auto k = test::makeKernel(StudioDelayKernel::effectDef(), 48000, {{"fb", feedback}, {"mix", 100}});
        // 40,000 samples hold the echoes at 12,000, 24,000 and 36,000. With blocks of 4096, the
        // first one falls inside the third block, not on a block edge.
        std::vector<float> l(40000, 0.0f), r = l;
        l[0] = r[0] = 1;
        test::processStereo(*k, l, r, 4096);
        // EXPECT rather than ASSERT, because ASSERT needs a function returning void.
        EXPECT_EQ(delay(k).currentDelay(), 12000); // no glide from the first block on
        return l;
    };
    const std::vector<float> once = impulseResponse(0), repeated = impulseResponse(35);
    EXPECT_EQ(once[0], 0.5f); // half the dry signal remains at Mix 100 %
    for (int i = 1; i < 12000; ++i)
        ASSERT_EQ(once[std::size_t(i)], 0) << i;
    EXPECT_GT(std::fabs(once[12000]), 0.1f);
    // Feedback adds nothing before the second note and something exactly on it.
    for (int i = 0; i < 24000; ++i)
        ASSERT_EQ(repeated[std::size_t(i)], once[std::size_t(i)]) << i;
    EXPECT_GT(std::fabs(repeated[24000] - once[24000]), 1e-3f);
}

TEST(StudioDelay, DivisionsFollowTheTempoAndFreeTimeDoesNot)
{
    struct Case {
        float sync, time;
        double bpm, samples;
    };
    // Sync 0 takes the time in milliseconds: 375 ms is 18,000 samples at any tempo. Sync 1 is four
    // beats, 96,000 samples at 120; at 20 that would be 576,000, but the result stays at the
    // 384,000 reached at 30.
    for (const Case c : {Case {6, 375, 120, 12000}, Case {4, 375, 120, 36000}, Case {8, 375, 120, 8000},
             Case {1, 375, 120, 96000}, Case {1, 375, 30, 384000}, Case {1, 375, 20, 384000},
             Case {0, 375, 60, 18000}, Case {0, 1, 120, 48}}) {
        const TempoScope tempo(c.bpm);
        auto k
            = test::makeKernel(StudioDelayKernel::effectDef(), 48000, {{"sync", c.sync}, {"time", c.time}});
        // A single short block is enough, since a fresh kernel takes its target delay without
        // gliding.
        std::vector<float> l(64, 0.0f), r = l;
        k->process(l.data(), r.data(), 64);
        EXPECT_NEAR(delay(k).currentDelay(), c.samples, 0.01) << c.sync << " at " << c.bpm;
    }
}

TEST(StudioDelay, TimeChangesGlideAndPrepareRestartsWithoutOne)
{
    auto k = test::makeKernel(StudioDelayKernel::effectDef(), 48000);
    std::vector<float> l(512, 0.0f), r = l;
    k->process(l.data(), r.data(), 512);
    k->setParam(StudioDelayKernel::sync, 3); // "1/4": 24,000 samples
    k->process(l.data(), r.data(), 512);
    // Each sample closes 0.0008 of the remaining distance, so after 512 samples about 66 % of the
    // 12,000 is left and the delay is near 16,034.
    const double expected = 24000 - 12000 * std::pow(1 - 0.0008, 512);
    EXPECT_NEAR(delay(k).currentDelay(), expected, 1);
    k->prepare(48000, 4096);
    // -1 marks that no delay has been set yet, which makes the next block jump straight to its
    // target. The sync parameter survives prepare, hence 24,000 and not the default 12,000.
    EXPECT_EQ(delay(k).currentDelay(), -1);
    k->process(l.data(), r.data(), 512);
    EXPECT_EQ(delay(k).currentDelay(), 24000);
}

TEST(StudioDelay, PingPongFromTheRightInputStartsOnTheLeftAndAlternates)
{
    auto k = test::makeKernel(StudioDelayKernel::effectDef(), 48000, with(open, {{"ping", 1}, {"fb", 60}}));
    std::vector<float> l(50000, 0.0f), r = l;
    r[0] = 1;
    test::processStereo(*k, l, r, 1000);
    const int window = 3000;
    for (int n = 1; n <= 3; ++n) {
        const float el = energy(l, n * 12000, window), er = energy(r, n * 12000, window);
        // Odd echoes belong on the left, even ones on the right; a factor of 100 in energy is 20
        // dB.
        if (n % 2 == 1)
            EXPECT_GT(el, 100 * er) << "echo " << n;
        else
            EXPECT_GT(er, 100 * el) << "echo " << n;
        // The ratio alone would also pass for a near-silent echo.
        EXPECT_GT(std::max(el, er), 1e-3f) << "echo " << n;
    }
}

TEST(StudioDelay, WidthZeroIsMonoWetAndMixZeroIsIdentity)
{
    auto narrow
        = test::makeKernel(StudioDelayKernel::effectDef(), 48000, with(open, {{"width", 0}, {"sync", 9}}));
    // Different tones on each side, so equal wet signals can only come from the width setting.
    std::vector<float> l = test::sine(440, 48000, 24000), r = test::sine(1250, 48000, 24000, 0.3);
    std::vector<float> dryL = l, dryR = r;
    test::processStereo(*narrow, l, r);
    for (std::size_t i = 0; i < l.size(); ++i) // wet = output − half the dry signal
        ASSERT_NEAR(l[i] - 0.5f * dryL[i], r[i] - 0.5f * dryR[i], 1e-6f) << i;

    auto muted = test::makeKernel(StudioDelayKernel::effectDef(), 48000, {{"mix", 0}, {"fb", 90}});
    // The first run overwrote the buffers, so the dry signal is restored.
    l = dryL;
    r = dryR;
    test::processStereo(*muted, l, r);
    EXPECT_EQ(l, dryL);
    EXPECT_EQ(r, dryR);
}

TEST(StudioDelay, HighestFeedbackDecaysSlowlyAndNeverGrows)
{
    // "1/32" at 120: 3,000 samples between repeats.
    auto k = test::makeKernel(StudioDelayKernel::effectDef(), 48000, with(open, {{"sync", 11}, {"fb", 95}}));
    // Forty slots of 3,000 samples: slot 0 holds the dry impulse and slots 1 to 39 the repeats, so
    // the baseline is slot 1.
    std::vector<float> l(3000 * 40, 0.0f), r = l;
    l[0] = r[0] = 1;
    test::processStereo(*k, l, r, 4096);
    float last = energy(l, 3000, 3000);
    for (int n = 2; n < 40; ++n) {
        const float e = energy(l, n * 3000, 3000);
        // The small margin absorbs float rounding.
        EXPECT_LE(e, last * 1.0001f) << "repeat " << n;
        last = e;
    }
    // From the first repeat to the last there are 38 passes; a plain gain of 0.95 per pass would
    // leave 0.95^76, about 2 % of the energy, well above this floor.
    EXPECT_GT(last, 1e-3f * energy(l, 3000, 3000));
}

} // namespace
} // namespace tx
