/*
 * Measures the glue compressor, multiband compressor and soft clipper against their gain curves,
 * timing and latency. Kernels are built from their effect definition with a few values overridden,
 * run in place over stereo vectors, then judged by their reduction, meters or output tone level.
 * Steady DC serves where a detector should settle on an exact level, and sines where bands or
 * filters matter. Long inputs and late measuring windows keep attack and filter start-up out of
 * the figures.
 */
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/glue_comp_kernel.h"
#include "audio/kernels/multiband_kernel.h"
#include "audio/kernels/soft_clipper_kernel.h"
#include "kernel_harness.h"
#include "signal_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tx {
namespace {

// Unchecked downcast: K must be the type that the effect definition used for makeKernel creates.
template <class K> K& as(std::unique_ptr<FXKernel>& k)
{
    return static_cast<K&>(*k);
}

// Settled reduction of the glue compressor for a steady DC level in dB.
float glueReduction(float levelDB, const QMap<QString, float>& values)
{
    auto k = test::makeKernel(GlueCompKernel::effectDef(), 48000, values);
    // Two seconds of constant level at 48 kHz, long enough for the reduction to settle.
    std::vector<float> l(96000, dbToGainIn<float>(levelDB)), r = l;
    test::processStereo(*k, l, r);
    return as<GlueCompKernel>(k).reduction();
}

TEST(GlueCompressor, FourToOneAtMinus12FollowsTheCurveWithAFourDBKnee)
{
    struct Case {
        float level, reduction;
    };
    // 10 dB over at 4:1 leaves 2.5: 7.5 dB of reduction; the knee spans −14 … −10 dB.
    for (const Case c : {Case {-2, 7.5f}, Case {-10, 1.5f}, Case {-12, 0.375f}, Case {-14, 0}, Case {-30, 0}})
        EXPECT_NEAR(glueReduction(c.level, {{"thr", -12}, {"ratio", 2}}), c.reduction, 1e-3) << c.level;
}

// Choice 2.5 has to become 3 (10:1); rounding halves to even would give 2 (4:1). Out-of-range
// choices are held to the first and last ratio.
TEST(GlueCompressor, RatioChoicesRoundAwayFromZeroAndClamp)
{
    struct Case {
        float choice, ratio;
    };
    for (const Case c :
        {Case {0, 1.5f}, Case {1.49f, 2}, Case {1.5f, 4}, Case {2.5f, 10}, Case {-3, 1.5f}, Case {9, 10}})
        EXPECT_EQ(GlueCompKernel::ratio(c.choice), c.ratio) << c.choice;
}

TEST(GlueCompressor, SidechainFilterIsOutOfCircuitAtItsLowestSetting)
{
    // A DC level is detected unfiltered at 20 Hz and removed by the high-pass above 21 Hz.
    EXPECT_NEAR(glueReduction(-2, {{"sc", 20}}), 7.5f, 1e-3);
    // 21 Hz still counts as out of circuit, so the bypass limit is inclusive.
    EXPECT_NEAR(glueReduction(-2, {{"sc", 21}}), 7.5f, 1e-3);
    EXPECT_LT(glueReduction(-2, {{"sc", 22}}), 0.01f);
}

// Seconds from the end of a DC burst until the reduction has fallen to 1/e of its value.
double autoRecovery(double burstSeconds, float levelDB)
{
    const double sr = 48000;
    // Ratio choice 3 is 10:1, and release choice 4 is the automatic release.
    auto k = test::makeKernel(GlueCompKernel::effectDef(), sr, {{"thr", -12}, {"ratio", 3}, {"rel", 4}});
    std::vector<float> l(std::size_t(burstSeconds * sr), dbToGainIn<float>(levelDB)), r = l;
    test::processStereo(*k, l, r);
    const float start = as<GlueCompKernel>(k).reduction();
    float silence[2] = {0, 0};
    // One sample per call lets the reduction be read after each, giving a resolution of 1/48000 s.
    // The search ends after four seconds.
    for (int n = 1; n < 4 * int(sr); ++n) {
        k->process(&silence[0], &silence[1], 1);
        if (as<GlueCompKernel>(k).reduction() < start / std::exp(1.0f))
            return n / sr;
    }
    // Not recovered in time; 99 breaks the upper limits in the test below.
    return 99;
}

// The two recovery times have to differ about tenfold, near 0.12 s after a 20 ms burst and above
// 1.1 s after six seconds of compression. A single fixed release time could not meet both ranges.
TEST(GlueCompressor, AutoReleaseFollowsHowLongItHasBeenCompressing)
{
    // 10:1 at −12: a short burst at −9 dB asks for about 2.5 dB, full scale for 10.8 dB.
    const double shortBurst = autoRecovery(0.02, -9);
    EXPECT_GT(shortBurst, 0.11);
    EXPECT_LT(shortBurst, 0.14);
    const double sustained = autoRecovery(6, 0);
    EXPECT_GT(sustained, 1.1);
    EXPECT_LT(sustained, 1.4);
}

TEST(GlueCompressor, ParallelMixBlendsDryWithCompressedAndMadeUp)
{
    auto k = test::makeKernel(GlueCompKernel::effectDef(), 48000, {{"thr", -28}, {"makeup", 6}, {"mix", 40}});
    const float x = dbToGainIn<float>(-6);
    std::vector<float> l(96000, x), r = l;
    test::processStereo(*k, l, r);
    // Make-up belongs to the compressed path alone: −16.5 + 6 = −10.5 dB gives g of about 0.299,
    // and the blend is 0.6 + 0.4·0.299 = 0.72 of the input. The dry part gets no make-up.
    const float g = dbToGainIn<float>(-as<GlueCompKernel>(k).reduction()) * dbToGainIn<float>(6);
    EXPECT_NEAR(l.back(), x * (0.6f + 0.4f * g), 1e-6);
    EXPECT_NEAR(k->meter(FXKernel::gainReduction), 16.5, 1e-2); // 22 dB over at 4:1
}

// Thresholds at 0 dB lie above the test tones, so band gains and crossovers can be measured on
// their own.
const QMap<QString, float> noCompression {{"thrL", 0}, {"thrM", 0}, {"thrH", 0}};

TEST(MultibandCompressor, BandsSumFlatWhenNothingCompresses)
{
    const double sr = 48000;
    for (double f : {40.0, 150.0, 600.0, 3000.0, 12000.0}) {
        // A new kernel for each frequency, so that no filter state carries over from the previous
        // tone.
        auto k = test::makeKernel(MultibandKernel::effectDef(), sr, noCompression);
        std::vector<float> l = test::sine(f, sr, 2 * int(sr), 0.9), r = l;
        test::processStereo(*k, l, r);
        // Measured over the second of the two seconds, after the crossover filters have settled.
        EXPECT_NEAR(test::toDB(test::toneAmplitude(l, f, sr, int(sr), int(sr))), test::toDB(0.9), 0.01) << f;
        EXPECT_EQ(k->meter(FXKernel::gainReduction), 0) << f;
    }
}

// Band gain and output gain add in dB: +4 on the high band with −3 at the output gives +1. The
// 0.25 dB tolerance leaves room for the part of the tone that passes through neighbouring bands.
TEST(MultibandCompressor, BandGainsAndOutputApplyWithoutCompression)
{
    const double sr = 48000;
    struct Case {
        double freq;
        float gL, gM, gH, out, expectedDB;
    };
    for (const Case c : {Case {40, 6, 0, 0, 0, 6}, Case {1000, 0, -6, 0, 0, -6}, Case {15000, 0, 0, 4, -3, 1},
             Case {1000, 0, 3, 0, 2, 5}}) {
        // Works on a copy, since the shared map is also the base for the other cases.
        QMap<QString, float> v = noCompression;
        v.insert({{"gL", c.gL}, {"gM", c.gM}, {"gH", c.gH}, {"out", c.out}});
        auto k = test::makeKernel(MultibandKernel::effectDef(), sr, v);
        std::vector<float> l = test::sine(c.freq, sr, 2 * int(sr), 0.25), r = l;
        test::processStereo(*k, l, r);
        const double gain = test::toDB(test::toneAmplitude(l, c.freq, sr, int(sr), int(sr)) / 0.25);
        EXPECT_NEAR(gain, c.expectedDB, 0.25) << c.freq;
    }
}

TEST(MultibandCompressor, ALoudLowBandIsCompressedAloneAtItsThreshold)
{
    const double sr = 48000;
    auto k = test::makeKernel(MultibandKernel::effectDef(), sr, {{"thrH", -50}});
    std::vector<float> l = test::sine(50, sr, 2 * int(sr), 0.9),
                       quiet = test::sine(6000, sr, 2 * int(sr), 0.002);
    // Both tones share one buffer, so a compressor working on the full band would pull the quiet 6
    // kHz tone down with the loud 50 Hz one.
    for (std::size_t i = 0; i < l.size(); ++i)
        l[i] += quiet[i];
    std::vector<float> r = l;
    test::processStereo(*k, l, r);
    // Peak −0.9 dB is 17 dB over −18 at 3:1: about 11.4 dB, rippling with the 50 Hz peaks.
    EXPECT_GT(as<MultibandKernel>(k).reduction(0), 8);
    EXPECT_LT(k->meter(FXKernel::gainReduction), 12);
    EXPECT_LT(as<MultibandKernel>(k).reduction(1), 1e-3);
    EXPECT_LT(as<MultibandKernel>(k).reduction(2), 1e-3); // −54 dB stays under −50
    EXPECT_NEAR(test::toDB(test::toneAmplitude(l, 6000, sr, int(sr), int(sr))), test::toDB(0.002), 0.2);
}

// Below the knee at (1 − 0.7·softness)·ceiling the signal passes exactly: with softness 0.5 the
// knee is at 0.65 of the ceiling. Above it the curve bends towards the ceiling without crossing
// it.
TEST(SoftClipper, ShapeHoldsTheCeilingWithAKneeSetBySoftness)
{
    const float c = dbToGainIn<float>(-0.3f);
    for (float sigma : {0.0f, 0.3f, 0.5f, 1.0f}) {
        const float knee = (1 - 0.7f * sigma) * c;
        EXPECT_EQ(SoftClipperKernel::shape(knee * 0.999f, c, sigma), knee * 0.999f) << sigma;
        EXPECT_EQ(SoftClipperKernel::shape(-knee, c, sigma), -knee) << sigma;
        float last = 0;
        for (float x = 0; x < 8; x += 0.01f) {
            const float y = SoftClipperKernel::shape(x, c, sigma);
            ASSERT_LE(y, c) << sigma << " " << x;
            ASSERT_GE(y, last) << sigma << " " << x; // monotonic, no jump at the knee
            // The output may not rise faster than the 0.01 input step, so the slope stays at or
            // below 1; the small excess covers float rounding.
            ASSERT_LE(y - last, 0.0100001f) << sigma << " " << x;
            EXPECT_EQ(SoftClipperKernel::shape(-x, c, sigma), -y);
            last = y;
        }
    }
    EXPECT_EQ(SoftClipperKernel::shape(3, c, 0), c); // Softness 0 clips flat
}

TEST(SoftClipper, HardClipMasterOnAFullScaleSineReportsDrivePlusCeiling)
{
    const FXSpec def = SoftClipperKernel::effectDef();
    // The preset is picked by position, so a changed order stops the test here instead of
    // measuring another preset.
    ASSERT_EQ(def.presets[3].name, "Hard Clip Master");
    const QMap<QString, float> v = test::presetValues(def, def.presets[3].name);
    auto k = test::makeKernel(def, 48000, v);
    std::vector<float> l = test::sine(1000, 48000, 4800), r = l;
    test::processStereo(*k, l, r);
    // At the peaks of a full-scale sine, 4 dB of drive plus the 0.1 dB by which the ceiling lies
    // under full scale makes 4.1 dB.
    EXPECT_NEAR(k->meter(FXKernel::gainReduction), 4.10, 1e-3);
    // Clipped flat at −0.1 dB at twice the rate; the decimation filter overshoots only a little.
    float peak = 0;
    for (float x : l)
        peak = std::max(peak, std::fabs(x));
    EXPECT_LT(peak, dbToGainIn<float>(-0.1f) * 1.2f);
    // The lower limit shows that the sine was really driven up to the ceiling, not just kept below
    // it.
    EXPECT_GT(peak, dbToGainIn<float>(-0.1f) * 0.9f);
}

TEST(SoftClipper, QuietSignalsPassAndMixZeroIsTheDelayedInputTimesOutput)
{
    const double sr = 48000;
    auto k = test::makeKernel(SoftClipperKernel::effectDef(), sr, {{"drive", 0}});
    std::vector<float> l = test::sine(1000, sr, int(sr), 0.1), r = l;
    test::processStereo(*k, l, r);
    EXPECT_NEAR(test::toDB(test::toneAmplitude(l, 1000, sr, 24000, 24000)), test::toDB(0.1), 0.02);
    EXPECT_EQ(k->meter(FXKernel::gainReduction), 0);

    // Different tones left and right would reveal swapped channels, and the 24 dB of drive would
    // be plain in the output if any of the clipped path leaked into a mix of 0.
    auto dry = test::makeKernel(SoftClipperKernel::effectDef(), sr, {{"mix", 0}, {"out", -6}, {"drive", 24}});
    std::vector<float> a = test::sine(440, sr, 4800, 0.9), b = test::sine(660, sr, 4800, 0.5);
    const std::vector<float> a0 = a, b0 = b;
    test::processStereo(*dry, a, b);
    // The dry path is as late as the clipper's, so a partial Mix blends aligned signals.
    const std::size_t L = std::size_t(dry->latencySamples());
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_FLOAT_EQ(a[i], i < L ? 0.0f : a0[i - L] * dbToGainIn<float>(-6)) << i;
        ASSERT_FLOAT_EQ(b[i], i < L ? 0.0f : b0[i - L] * dbToGainIn<float>(-6)) << i;
    }
    EXPECT_GT(dry->meter(FXKernel::gainReduction), 20); // the meter still runs
}

TEST(SoftClipper, ReportedLatencyIsTheMeasuredDelayOfAnImpulse)
{
    // The interpolation and decimation low-passes together delay the stream by two samples at
    // every rate (their corners scale with it).
    for (double sr : {44100.0, 48000.0, 96000.0}) {
        auto k = test::makeKernel(SoftClipperKernel::effectDef(), sr, {{"drive", 0}});
        std::vector<float> l(64, 0.0f), r = l;
        // Small enough to stay on the straight part of the curve, so the position of the output
        // peak shows filter delay and no clipping.
        l[0] = r[0] = 0.1f;
        k->process(l.data(), r.data(), 64);
        const auto at = std::max_element(l.begin(), l.end()) - l.begin();
        EXPECT_EQ(at, k->latencySamples()) << sr;
    }
    // The latency can be read from a kernel built directly, without makeKernel.
    EXPECT_EQ(SoftClipperKernel(5).latencySamples(), 2);
}

} // namespace
} // namespace tx
