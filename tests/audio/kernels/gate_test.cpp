#include "audio/kernels/gate_kernel.h"
#include "kernel_harness.h"

#include <gtest/gtest.h>

namespace tx {
namespace {

TEST(Gate, HoldKeepsTheGateOpenThenReleases)
{
    auto k = test::makeKernel(GateKernel::effectDef(), 48000, {{"thr", -20}, {"hold", 40}, {"atk", 0.1f}});
    auto* gate = static_cast<GateKernel*>(k.get());
    std::vector<float> l(4800, 1.0f), r = l;
    k->process(l.data(), r.data(), 4800);
    ASSERT_GT(gate->gain(), 0.999f);
    int firstClosing = -1;
    for (int i = 0; i < 6000 && firstClosing < 0; ++i) {
        float a = 0, b = 0;
        k->process(&a, &b, 1);
        if (gate->gain() < 0.999999f)
            firstClosing = i;
    }
    // The detector (20 ms release from 1.0) stays above −20 dB for 20·ln(10) ms ≈ 2211 frames;
    // then the gain holds 1 for another 1919 frames before the release begins.
    EXPECT_NEAR(firstClosing, 2211 + 1919, 3);
}

TEST(Gate, RangeZeroNeverAttenuatesAndReportsItsLevels)
{
    auto k = test::makeKernel(GateKernel::effectDef(), 48000, {{"range", 0}, {"thr", 0}});
    std::vector<float> l(9600, 0.01f), r = l;
    test::processStereo(*k, l, r);
    // The gain starts closed at 0 and opens with the 1 ms attack; from then on it stays at 1 within
    // the float smoothing's last steps (2e-6, about 0.00002 dB).
    for (std::size_t i = 4800; i < l.size(); ++i)
        ASSERT_NEAR(l[i], 0.01f, 0.01f * 2e-6f) << i;
    k->takeMeter(FXKernel::gainReduction); // the first block still opened from 0
    std::vector<float> more(512, 0.01f), moreR = more;
    k->process(more.data(), moreR.data(), 512);
    EXPECT_NEAR(k->meter(FXKernel::gainReduction), 0, 1e-4);
    EXPECT_NEAR(k->meter(FXKernel::detector), 0.01f, 1e-4);
}

TEST(Gate, ClosedGainIsTheRangeBelowUnity)
{
    auto k = test::makeKernel(GateKernel::effectDef(), 48000, {{"range", 40}, {"thr", -20}, {"rel", 5}});
    std::vector<float> l(48000, 0.001f), r = l;
    test::processStereo(*k, l, r);
    EXPECT_NEAR(l.back(), 0.001f * 0.01f, 1e-8);
    EXPECT_NEAR(k->meter(FXKernel::gainReduction), 40, 0.01);
}

} // namespace
} // namespace tx
