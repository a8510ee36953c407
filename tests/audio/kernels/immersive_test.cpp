/*
 * Tests the two spatial kernels, the 3D panner and the 8D orbit. The panner is compared with a
 * chain built here from the same parts, a low-pass and a Binaural. The orbit is followed through
 * its phase and azimuth, which advance with the frames processed. Its tests therefore use low
 * sample rates, where a quarter turn is a short, whole number of frames.
 */
#include "audio/kernels/binaural.h"
#include "audio/kernels/kalmora_fx.h"
#include "audio/kernels/orbit8d_kernel.h"
#include "audio/kernels/orbit_sync.h"
#include "audio/kernels/panner3d_kernel.h"
#include "kernel_harness.h"
#include "signal_harness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tx {
namespace {

TEST(Panner3D, DefaultsSitInFrontWithDistanceGainAndAir)
{
    auto k = test::makeKernel(Panner3DKernel::effectDef(), 48000);
    std::vector<float> l = test::whiteNoise(48000, 22222, 1.0f), r = l;
    test::processStereo(*k, l, r);
    auto* panner = static_cast<Panner3DKernel*>(k.get());
    EXPECT_NEAR(panner->directGain(), 0.625, 1e-4);
    // A q 0.6 low-pass reads 20·log10(0.6) at its corner.
    EXPECT_NEAR(panner->air().magnitudeDB(17400, 48000), 20 * std::log10(0.6), 0.01);

    // Straight ahead the two ears are identical; the room's lines differ between the sides, so it
    // is left out for this check.
    auto dry = test::makeKernel(Panner3DKernel::effectDef(), 48000, {{"room", 0}});
    l = test::whiteNoise(4800, 22222, 1.0f), r = l;
    test::processStereo(*dry, l, r);
    EXPECT_EQ(l, r);
}

TEST(Panner3D, NoDistanceNoRoomIsTheBinauralRendering)
{
    auto k = test::makeKernel(
        Panner3DKernel::effectDef(), 48000, {{"az", 60}, {"el", 10}, {"dist", 0}, {"room", 0}});
    const std::vector<float> inL = test::whiteNoise(9600, 5, 1.0f), inR = test::whiteNoise(9600, 9, 1.0f);
    std::vector<float> l = inL, r = inR;
    test::processStereo(*k, l, r, 300);
    Binaural head;
    head.prepare(48000);
    head.set(60, 10);
    BQ air;
    // At distance 0 the air filter's corner is 20 kHz, against 17.4 kHz at the default distance.
    air.set(BQ::Kind::lowpass, 20000, 0.6, 0, 48000);
    double worst = 0;
    for (std::size_t i = 0; i < inL.size(); ++i) {
        // The panner renders one source: both inputs are averaged to mono, filtered, then placed
        // at the two ears. Different noise on each side would expose a kernel that reads just one
        // of them.
        const Binaural::Ears e = head.run(air.run((inL[i] + inR[i]) * 0.5f));
        worst = std::max({worst, double(std::fabs(e.left - l[i])), double(std::fabs(e.right - r[i]))});
    }
    EXPECT_LT(worst, 1e-6);
}

struct OrbitCase {
    const char* name;
    // rate counts only when sync is 0: the two-bar case sets 0.1 and still takes 4 seconds. sync
    // is a choice and not a number of bars, since 4 stands for eight bars.
    float sync, rate;
    double seconds; // one orbit
};

class OrbitLength : public ::testing::TestWithParam<OrbitCase> { };

TEST_P(OrbitLength, OneCirclePerLength)
{
    const OrbitCase& c = GetParam();
    EXPECT_NEAR(1 / OrbitSync::hz(c.sync, c.rate, KalmoraFX::tempo().value()), c.seconds, 1e-9);
    auto k = test::makeKernel(Orbit8DKernel::effectDef(), 1000, {{"sync", c.sync}, {"rate", c.rate}});
    auto* orbit = static_cast<Orbit8DKernel*>(k.get());
    std::vector<float> l(std::size_t(c.seconds * 1000 / 4)), r = l;
    test::processStereo(*k, l, r);
    EXPECT_NEAR(orbit->phase(), 0.25, 1e-6);
    test::processStereo(*k, l, r);
    test::processStereo(*k, l, r);
    test::processStereo(*k, l, r);
    // After a full turn the phase may sit just above 0 or just below 1. Adding 0.5 before the wrap
    // brings both near 0.5: 0.9999999 becomes 0.4999999, where a plain comparison with 0 would be
    // off by almost 1.
    EXPECT_NEAR(std::fmod(orbit->phase() + 0.5, 1.0), 0.5, 1e-6); // back in front
}

INSTANTIATE_TEST_SUITE_P(Orbit8D, OrbitLength,
    ::testing::Values(OrbitCase {"free", 0, 0.5f, 2}, OrbitCase {"oneBar", 1, 0.5f, 2},
        OrbitCase {"eightBars", 4, 0.5f, 16}, OrbitCase {"twoBars", 2, 0.1f, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Orbit8D, CounterClockwiseMirrorsTheMotion)
{
    for (const auto& [dir, expected] : {std::pair {0.0f, 90.0f}, std::pair {1.0f, -90.0f}}) {
        // Free at 1 Hz on a 1600 Hz clock: a quarter orbit is 400 frames, a multiple of the 16-frame update.
        auto k = test::makeKernel(Orbit8DKernel::effectDef(), 1600, {{"sync", 0}, {"rate", 1}, {"dir", dir}});
        // The extra frame matters: frame 400 is where the 25th update after the start falls due.
        // With 400 frames the last update would be at 384, only 0.24 of an orbit.
        std::vector<float> l(401), r(401);
        test::processStereo(*k, l, r);
        EXPECT_NEAR(static_cast<Orbit8DKernel*>(k.get())->shownAzimuth(), expected, 1e-3) << dir;
    }
}

TEST(Orbit8D, MixZeroLeavesTheInputButKeepsMoving)
{
    auto k = test::makeKernel(Orbit8DKernel::effectDef(), 48000, {{"mix", 0}});
    const std::vector<float> inL = test::whiteNoise(4800, 3, 1.0f), inR = test::whiteNoise(4800, 4, 1.0f);
    std::vector<float> l = inL, r = inR;
    test::processStereo(*k, l, r);
    EXPECT_EQ(l, inL);
    EXPECT_EQ(r, inR);
    // The phase runs on while the effect is inaudible, so turning mix up joins the orbit part-way
    // instead of starting it in front.
    EXPECT_GT(static_cast<Orbit8DKernel*>(k.get())->phase(), 0);
}

} // namespace
} // namespace tx
