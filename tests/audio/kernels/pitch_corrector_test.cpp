/*
 * Runs the pitch corrector on generated tones and checks both the sound and the correction ratio
 * the kernel reports. The tone tests share one helper that renders a second of sine and measures
 * the left channel once the start has passed. The silence test reads the ratio between process
 * calls, so its order of blocks matters. Note selection is tested apart from audio, through a
 * static function.
 */
#include "audio/kernels/pitch_corrector_kernel.h"
#include "kernel_harness.h"
#include "signal_harness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tx {
namespace {

struct TuneResult {
    double frequency;
    double ratio;
};

TuneResult tune(double inHz, float amount)
{
    const double sr = 48000;
    auto k = test::makeKernel(
        PitchCorrectorKernel::effectDef(), sr, {{"scale", 0}, {"speed", 0}, {"amt", amount}});
    std::vector<float> l = test::sine(inHz, sr, int(sr), 0.5), r = l;
    test::processStereo(*k, l, r);
    // From 100 ms on, over half a second.
    return {test::dominantFrequency(l, sr, 4800, 24000, 400, 480),
        static_cast<PitchCorrectorKernel*>(k.get())->ratio()};
}

TEST(PitchCorrector, PullsFourFiftyTwoToFourForty)
{
    const TuneResult t = tune(452, 100);
    EXPECT_NEAR(t.frequency, 440, 4.4);
    // 440 / 452 is about 0.9735.
    EXPECT_NEAR(t.ratio, 440.0 / 452, 0.002);
}

TEST(PitchCorrector, AmountZeroLeavesThePitch)
{
    const TuneResult t = tune(452, 0);
    EXPECT_NEAR(t.frequency, 452, 0.5);
    EXPECT_DOUBLE_EQ(t.ratio, 1);
}

TEST(PitchCorrector, SilenceRelaxesTheRatioTowardOne)
{
    const double sr = 48000;
    auto k = test::makeKernel(PitchCorrectorKernel::effectDef(), sr, {{"speed", 0}});
    auto* pc = static_cast<PitchCorrectorKernel*>(k.get());
    std::vector<float> l = test::sine(452, sr, 24000, 0.5), r = l;
    test::processStereo(*k, l, r);
    const double corrected = pc->ratio();
    // A real correction must exist first, or the relative bounds below would mean nothing.
    ASSERT_LT(corrected, 0.99);
    // Once the detector's ring holds only silence (1024 decimated samples, 4096 frames), every
    // detection halves the remaining correction.
    std::vector<float> z(8192), zr(z.size());
    test::processStereo(*k, z, zr);
    const double settled = pc->ratio();
    EXPECT_LT(std::fabs(settled - 1), std::fabs(corrected - 1) / 8);
    z.assign(512, 0);
    zr.assign(512, 0);
    // One direct call of 512 frames spans a single detection, so exactly one more halving is
    // expected.
    k->process(z.data(), zr.data(), 512);
    EXPECT_NEAR(pc->ratio() - 1, (settled - 1) / 2, 1e-12);
}

// n is a fractional MIDI note: 452 Hz is 69 + 12·log2(452/440), about 69.466, the first case. In D
// major pentatonic, 60.4 lies 1.4 from B (59) and 1.6 from D (62), so 59 wins.
struct NoteCase {
    const char* name;
    double n;
    int key, scale;
    int expected;
};

class TargetNote : public ::testing::TestWithParam<NoteCase> { };

TEST_P(TargetNote, NearestAllowedNote)
{
    const NoteCase& c = GetParam();
    EXPECT_EQ(PitchCorrectorKernel::targetNote(c.n, c.key, c.scale), c.expected);
}

// MIDI 62 is D; "Major Pent." (4) in D allows D, E, F#, A, B.
INSTANTIATE_TEST_SUITE_P(PitchCorrector, TargetNote,
    ::testing::Values(NoteCase {"chromatic_rounds_down", 69.466, 0, 0, 69},
        NoteCase {"chromatic_rounds_up", 69.6, 0, 0, 70}, NoteCase {"halfway_goes_lower", 69.5, 0, 0, 69},
        NoteCase {"d_major_pent_skips_g", 67.2, 2, 4, 66}, // G → F#
        NoteCase {"d_major_pent_g_sharp_halfway", 68.0, 2, 4, 69}, // G# → A (F# is 2 away)
        NoteCase {"d_major_pent_c_to_b", 60.4, 2, 4, 59}, NoteCase {"d_major_pent_keeps_e", 64.1, 2, 4, 64}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tx
