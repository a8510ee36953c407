/*
 * Runs a vocal isolator and a resonance tamer on mixtures of seeded noise, clicks and sines, and
 * measures sample differences, tone levels and the masks or gains of single frequency bins.
 * Signals are built up with add and processed in place. Sample comparisons use an untouched copy
 * of the input shifted by latencySamples(), whereas level checks on steady tones need no such
 * shift but start late enough to skip the start-up.
 */
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/kalmora_fx.h"
#include "audio/kernels/noise.h"
#include "audio/kernels/resonance_tamer_kernel.h"
#include "audio/kernels/vocal_assistant_kernel.h"
#include "audio/kernels/vocal_isolator_kernel.h"
#include "kernel_harness.h"
#include "signal_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tx {
namespace {

std::vector<float> vocalNoise(int frames, std::uint32_t seed, float amplitude)
{
    Noise n;
    // Setting the generator's state to the seed makes a call with the same seed repeat the same
    // samples, while different seeds give the two channels differing material.
    n.s = seed;
    std::vector<float> out(std::size_t(frames), 0.0f);
    for (float& v : out)
        v = n.next() * amplitude;
    return out;
}

void add(std::vector<float>& x, const std::vector<float>& y)
{
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] += y[i];
}

// Largest absolute gap between out[i] and in[i − delay], from index `from` on. `from` must be at
// least delay: with both at 2048 the first pair is out[2048] and in[0], and a smaller value would
// wrap the unsigned index.
double worstDifference(const std::vector<float>& out, const std::vector<float>& in, int delay, int from)
{
    double worst = 0;
    for (std::size_t i = std::size_t(from); i < out.size(); ++i)
        worst = std::max(worst, double(std::fabs(out[i] - in[i - std::size_t(delay)])));
    return worst;
}

// ---- Vocal Isolator ----

TEST(VocalIsolator, LevelsAtZeroDecibelsReconstructTheInputDelayed)
{
    for (const double sr : {48000.0, 96000.0}) {
        auto k = test::makeKernel(VocalIsolatorKernel::effectDef(), sr, {{"voc", 0}, {"mus", 0}});
        const int n = k->latencySamples();
        // Partly shared, partly one-sided material, so the masks take every value.
        const std::vector<float> shared = vocalNoise(6 * n, 7, 0.4f);
        std::vector<float> inL = vocalNoise(6 * n, 8, 0.3f), inR = vocalNoise(6 * n, 9, 0.3f);
        add(inL, shared);
        add(inR, shared);
        std::vector<float> l = inL, r = inR;
        // 777 is odd, so block edges fall at changing places within the transform frames, and the
        // result must not depend on that.
        test::processStereo(*k, l, r, 777);
        EXPECT_LT(worstDifference(l, inL, n, n), 1e-4) << sr;
        EXPECT_LT(worstDifference(r, inR, n, n), 1e-4) << sr;
    }
}

TEST(VocalIsolator, AcapellaKeepsTheCentreAndDropsOneSidedSound)
{
    const double sr = 48000;
    const FXSpec def = VocalIsolatorKernel::effectDef();
    // Relies on the first preset being the one that lifts the centre by 2 dB and mutes one-sided
    // sound; reordering the presets changes what is tested.
    const QMap<QString, float> values = test::presetValues(def, def.presets[0].name);
    auto k = test::makeKernel(def, sr, values);
    const int frames = 3 * int(sr);
    std::vector<float> l = test::sine(1000, sr, frames, 0.3), r = l;
    add(l, test::sine(2500, sr, frames, 0.3)); // left only
    test::processStereo(*k, l, r);
    const int from = int(sr), count = int(sr);
    EXPECT_NEAR(test::toDB(test::toneAmplitude(l, 1000, sr, from, count) / 0.3), 2.0, 0.3);
    EXPECT_NEAR(test::toDB(test::toneAmplitude(r, 1000, sr, from, count) / 0.3), 2.0, 0.3);
    EXPECT_LT(test::toDB(test::toneAmplitude(l, 2500, sr, from, count) / 0.3), -55);
}

TEST(VocalIsolator, MonoInputIsVocalInsideTheBandOnly)
{
    const double sr = 48000;
    auto k
        = test::makeKernel(VocalIsolatorKernel::effectDef(), sr, {{"voc", -60}, {"lo", 150}, {"hi", 9000}});
    auto* iso = static_cast<VocalIsolatorKernel*>(k.get());
    const int bin = 50; // 1172 Hz at 48 kHz, inside the band
    std::vector<float> climb;
    const std::vector<float> x = vocalNoise(20000, 3, 0.5f);
    // One sample per call, so no mask update is passed over: a value is recorded when it first
    // differs from the last one, or from 0 at the start.
    for (std::size_t i = 0; i < x.size() && climb.size() < 2; ++i) {
        float l = x[i], r = x[i];
        k->process(&l, &r, 1);
        if (iso->mask(bin) != (climb.empty() ? 0.0f : climb.back()))
            climb.push_back(iso->mask(bin));
    }
    ASSERT_EQ(climb.size(), 2u);
    // Each update covers 45 % of the remaining way to 1: first 0.45, then 0.45 + 0.45 × 0.55 =
    // 0.6975.
    EXPECT_NEAR(climb[0], 0.45f, 1e-5);
    EXPECT_NEAR(climb[1], 0.6975f, 1e-5);

    // Karaoke on a mono mix: the in-band tone goes, the bass below the band stays.
    const int frames = 3 * int(sr);
    std::vector<float> l = test::sine(1000, sr, frames, 0.3), r;
    add(l, test::sine(60, sr, frames, 0.3));
    r = l;
    test::processStereo(*k, l, r);
    EXPECT_LT(test::toDB(test::toneAmplitude(l, 1000, sr, int(sr), int(sr)) / 0.3), -40);
    EXPECT_NEAR(test::toDB(test::toneAmplitude(l, 60, sr, int(sr), int(sr)) / 0.3), 0, 0.2);
    EXPECT_NEAR(iso->mask(bin), 1.0f, 1e-3);
    EXPECT_EQ(iso->mask(2), 0.0f); // 47 Hz, below the band
}

// ---- Vocal Resonance Tamer ----

TEST(ResonanceTamer, FlatSpectrumIsLeftAlone)
{
    for (const double sr : {48000.0, 96000.0}) {
        auto k = test::makeKernel(ResonanceTamerKernel::effectDef(), sr, {{"depth", 100}, {"sharp", 2}});
        auto* tamer = static_cast<ResonanceTamerKernel*>(k.get());
        // One click per frame length: every frame's spectrum is flat.
        const int n = k->latencySamples();
        std::vector<float> l(std::size_t(n * 20), 0.0f);
        // A single sample has the same transform magnitude in every bin, wherever it lies in the
        // frame, so no bin stands out and the gains must stay at exactly 1.
        for (std::size_t i = 17; i < l.size(); i += std::size_t(n))
            l[i] = 0.8f;
        std::vector<float> r = l;
        test::processStereo(*k, l, r);
        for (int b = 0; b < tamer->bins(); ++b) {
            ASSERT_EQ(tamer->gain(0, b), 1.0f) << b;
            ASSERT_EQ(tamer->gain(1, b), 1.0f) << b;
        }
        EXPECT_EQ(k->takeMeter(FXKernel::gainReduction), 0.0f);
    }
}

TEST(ResonanceTamer, CutsAStandingToneInsideTheBandByAtMost18dB)
{
    const double sr = 48000;
    auto k
        = test::makeKernel(ResonanceTamerKernel::effectDef(), sr, {{"depth", 100}, {"sharp", 2}, {"atk", 1}});
    auto* tamer = static_cast<ResonanceTamerKernel*>(k.get());
    const int frames = 3 * int(sr);
    std::vector<float> l = vocalNoise(frames, 5, 0.01f);
    add(l, test::sine(3000, sr, frames, 0.5));
    add(l, test::sine(200, sr, frames, 0.5)); // below Low: never cut
    std::vector<float> r = l;
    const std::vector<float> in = l;
    float meter = 0;
    for (std::size_t at = 0; at < l.size(); at += 512) {
        // The meter is read after each block and its maximum kept. 144000 samples are 281 blocks
        // of 512 and a last one of 128, hence the min.
        k->process(l.data() + at, r.data() + at, int(std::min<std::size_t>(512, l.size() - at)));
        meter = std::max(meter, k->takeMeter(FXKernel::gainReduction));
    }
    const int from = int(sr), count = int(sr);
    const double cut = test::toDB(test::toneAmplitude(in, 3000, sr, from, count))
        - test::toDB(test::toneAmplitude(l, 3000, sr, from, count));
    EXPECT_GT(cut, 12);
    EXPECT_LT(cut, 18.1);
    EXPECT_NEAR(test::toDB(test::toneAmplitude(l, 200, sr, from, count) / 0.5), 0, 0.2);
    EXPECT_GT(meter, 17.5f);
    EXPECT_LE(meter, 18.0f + 1e-4f);
    // −18 dB is a factor of about 0.126; the relative slack of 1e-5 allows for float rounding
    // only.
    for (int b = 0; b < tamer->bins(); ++b)
        EXPECT_GE(tamer->gain(0, b), dbToGainIn<float>(-18) * (1 - 1e-5f)) << b;
}

TEST(ResonanceTamer, ListenToRemovedIsTheComplementAndSilencesTheEdges)
{
    const double sr = 48000;
    const int frames = int(sr);
    std::vector<float> in = vocalNoise(frames, 11, 0.05f);
    add(in, test::sine(3000, sr, frames, 0.5));
    for (float& v : in)
        v += 0.3f; // 0 Hz
    std::vector<float> cutL = in, cutR = in, removedL = in, removedR = in;
    auto cut = test::makeKernel(ResonanceTamerKernel::effectDef(), sr, {{"depth", 100}});
    auto removed = test::makeKernel(ResonanceTamerKernel::effectDef(), sr, {{"depth", 100}, {"delta", 1}});
    test::processStereo(*cut, cutL, cutR);
    test::processStereo(*removed, removedL, removedR);
    const int n = cut->latencySamples();
    // Kept and removed parts must add up to the delayed input whatever gains were chosen. Starting
    // at 2n skips one more latency of start-up beyond the delay itself.
    std::vector<float> sum = cutL;
    add(sum, removedL);
    EXPECT_LT(worstDifference(sum, in, n, 2 * n), 1e-4);
    double mean = 0;
    for (int i = 2 * n; i < frames; ++i)
        mean += removedL[std::size_t(i)];
    // If the removed signal contained 0 Hz, the 0.3 offset would show up in this mean.
    EXPECT_NEAR(mean / (frames - 2 * n), 0, 1e-4);
    EXPECT_GT(test::toneAmplitude(removedL, 3000, sr, 2 * n, 9000), 0.2); // the cut part of the tone
}

} // namespace
} // namespace tx
