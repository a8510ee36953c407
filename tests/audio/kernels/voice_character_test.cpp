#include "audio/kernels/formant_kernel.h"
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/talkbox_kernel.h"
#include "audio/test_rate.h"
#include "kernel_harness.h"
#include "signal_harness.h"
#include "vocal_signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace tx {
namespace {

using test::sr;

// Amplitude of harmonic n of 120 Hz over 60 whole periods from `from`.
double harmonic(const std::vector<float>& x, int n, int from)
{
    return test::toneAmplitude(x, 120.0 * n, sr, from, 24000);
}

std::vector<float> formant(const std::vector<float>& in, double rate, const QMap<QString, float>& values)
{
    auto k = test::makeKernel(FormantKernel::effectDef(), rate, values);
    std::vector<float> l = in, r = in;
    test::processStereo(*k, l, r);
    EXPECT_EQ(l, r);
    return l;
}

struct PassCase {
    const char* name;
    float shift, mix, out;
};

class FormantPass : public ::testing::TestWithParam<PassCase> { };

// At Formant 0 or Mix 0 the effect is the transform's resynthesis: the input delayed by the
// transform size, times Output.
TEST_P(FormantPass, DelayedCopyTimesOutput)
{
    const PassCase& c = GetParam();
    const std::vector<float> in = test::whiteNoise(12000);
    const std::vector<float> y = formant(in, sr, {{"shift", c.shift}, {"mix", c.mix}, {"out", c.out}});
    const float g = dbToGainIn<float>(c.out);
    for (std::size_t i = 0; i < y.size(); ++i)
        ASSERT_NEAR(y[i], i < 1024 ? 0.0f : in[i - 1024] * g, 2e-5f) << i;
}

INSTANTIATE_TEST_SUITE_P(Formant, FormantPass,
    ::testing::Values(PassCase {"shift_zero", 0, 100, 6}, PassCase {"mix_zero", 7, 0, -3},
        PassCase {"below_the_dead_band", 0.001f, 100, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Formant, ReportedLatencyIsTheMeasuredDelay)
{
    for (double rate : {48000.0, 96000.0}) {
        auto k = test::makeKernel(FormantKernel::effectDef(), rate);
        EXPECT_EQ(k->latencySamples(), rate > 60000 ? 2048 : 1024);
        std::vector<float> l(8192, 0.0f);
        l[100] = 1;
        std::vector<float> r = l;
        test::processStereo(*k, l, r);
        const auto peak = std::max_element(
            l.begin(), l.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        EXPECT_EQ(int(peak - l.begin()) - 100, k->latencySamples()) << rate;
        EXPECT_NEAR(*peak, 1, 1e-5);
    }
}

// The spectral envelope as the shifter itself sees it: the log magnitude of 1024-point Hann frames
// (46.875 Hz bins at 48 kHz), averaged over `frames` frames a hop apart from `from`, then averaged
// over ±5 bins. Index = bin.
std::vector<double> envelope(const std::vector<float>& x, int from, int frames)
{
    constexpr int n = 1024, bins = 96; // up to 4.5 kHz
    std::vector<double> logm(bins, 0.0);
    for (int f = 0; f < frames; ++f) {
        const int at = from + f * 256;
        for (int k = 1; k < bins; ++k) {
            double re = 0, im = 0;
            for (int i = 0; i < n; ++i) {
                const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / n);
                const double ph = 2 * std::numbers::pi * k * i / n;
                re += x[std::size_t(at + i)] * w * std::cos(ph);
                im -= x[std::size_t(at + i)] * w * std::sin(ph);
            }
            logm[std::size_t(k)] += 0.5 * std::log(re * re + im * im + 1e-24) / frames;
        }
    }
    logm[0] = logm[1];
    std::vector<double> env(bins, 0.0);
    for (int j = 0; j < bins; ++j) {
        const int lo = std::max(0, j - 5), hi = std::min(bins, j + 6);
        for (int k = lo; k < hi; ++k)
            env[std::size_t(j)] += logm[std::size_t(k)] / (hi - lo);
    }
    return env;
}

// The largest distance in nepers between the envelope of y at f and that of x at f / ratio, for f
// in [lo, hi] Hz.
double envelopeMismatch(
    const std::vector<double>& ey, const std::vector<double>& ex, double ratio, double lo, double hi)
{
    const double bin = sr / 1024;
    double worst = 0;
    for (int k = int(std::ceil(lo / bin)); k * bin <= hi; ++k) {
        const double s = k / ratio;
        const auto i = std::size_t(s);
        const double e = ex[i] + (ex[i + 1] - ex[i]) * (s - double(i));
        worst = std::max(worst, std::fabs(ey[std::size_t(k)] - e));
    }
    return worst;
}

TEST(Formant, OctaveUpMovesTheEnvelopeAndKeepsTheHarmonics)
{
    const std::vector<float> in = test::vowel(48000, 20);
    const std::vector<float> up = formant(in, sr, {{"shift", 12}});
    const std::vector<float> same = formant(in, sr, {{"shift", 0}});
    const int from = 12000; // past the transform's delay and start-up
    const std::vector<double> ei = envelope(in, from, 16);
    const std::vector<double> eu = envelope(up, from, 16);
    const std::vector<double> es = envelope(same, from, 16);
    // The formant region 700…1200 Hz now sits at 1400…2400 Hz: the output's envelope is the input's
    // read an octave down, across the band where the needed gain stays within 0.05…8.
    EXPECT_LT(envelopeMismatch(eu, ei, 2, 600, 3600), 0.3); // 2.6 dB
    EXPECT_GT(envelopeMismatch(es, ei, 2, 600, 3600), 0.8); // an unshifted vowel fails the same check
    // The pitch stays: the energy sits on multiples of 120 Hz, not between them.
    double on = 0, between = 0;
    for (int n = 1; n <= 30; ++n) {
        on += std::pow(harmonic(up, n, from), 2);
        between += std::pow(test::toneAmplitude(up, 120.0 * n + 60, sr, from, 24000), 2);
    }
    EXPECT_GT(10 * std::log10(on / between), 30);
}

// Power gain in dB from x (from xFrom) to y (from yFrom) over [lo, hi] Hz, by correlation at 50 Hz
// steps over 24000 samples.
double bandGainDB(
    const std::vector<float>& x, int xFrom, const std::vector<float>& y, int yFrom, double lo, double hi)
{
    double px = 0, py = 0;
    for (double f = lo; f <= hi; f += 50) {
        px += std::pow(test::toneAmplitude(x, f, sr, xFrom, 24000), 2);
        py += std::pow(test::toneAmplitude(y, f, sr, yFrom, 24000), 2);
    }
    return 10 * std::log10(py / px);
}

TEST(Formant, DownShiftDarkensTheTop)
{
    const std::vector<float> in = test::whiteNoise(48000, 22222, 0.3f);
    const std::vector<float> y = formant(in, sr, {{"shift", -12}});
    // White noise has a flat envelope: below 12 kHz the envelope read at 2k matches; above it the
    // source lies beyond the top bin and the envelope falls by 2 nepers (−17.4 dB).
    EXPECT_NEAR(bandGainDB(in, 11000, y, 12024, 2000, 9000), 0, 1);
    EXPECT_NEAR(bandGainDB(in, 11000, y, 12024, 14000, 22000), -17.4, 1);
}

TalkboxKernel& talkbox(std::unique_ptr<FXKernel>& k)
{
    return static_cast<TalkboxKernel&>(*k);
}

TEST(Talkbox, FixedNoteAThreeIsTwoTwentyHertz)
{
    auto k = test::makeKernel(TalkboxKernel::effectDef(), sr, {{"car", 1}, {"key", 9}, {"oct", 3}});
    std::vector<float> l = test::whiteNoise(int(sr) * 2, 22222, 0.3f),
                       r = test::whiteNoise(int(sr) * 2, 777, 0.3f);
    test::processStereo(*k, l, r);
    EXPECT_DOUBLE_EQ(talkbox(k).oscillatorFrequency(0), 220);
    EXPECT_NEAR(talkbox(k).oscillatorFrequency(1), 220.66, 1e-9);
    EXPECT_NEAR(talkbox(k).oscillatorFrequency(2), 219.34, 1e-9);
    EXPECT_NEAR(test::dominantFrequency(l, sr, int(sr), int(sr), 150, 300), 220, 2.2);
}

struct ChordCase {
    const char* name;
    int chord;
    std::array<double, 3> hz;
};

class TalkboxChord : public ::testing::TestWithParam<ChordCase> { };

TEST_P(TalkboxChord, OscillatorsOnTheChordNotes)
{
    const ChordCase& c = GetParam();
    auto k = test::makeKernel(
        TalkboxKernel::effectDef(), sr, {{"car", 2}, {"key", 9}, {"oct", 3}, {"chord", float(c.chord)}});
    std::vector<float> l(512, 0.0f), r(512, 0.0f);
    test::processStereo(*k, l, r);
    for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(talkbox(k).oscillatorFrequency(j), c.hz[std::size_t(j)], 0.01) << j;
}

INSTANTIATE_TEST_SUITE_P(Talkbox, TalkboxChord,
    ::testing::Values(ChordCase {"major", 0, {220, 277.18, 329.63}},
        ChordCase {"minor", 1, {220, 261.63, 329.63}}, ChordCase {"power", 2, {220, 329.63, 440}},
        ChordCase {"octaves", 3, {220, 440, 110}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Talkbox, FollowVoiceHoldsTheLastNote)
{
    auto k = test::makeKernel(TalkboxKernel::effectDef(), sr);
    EXPECT_DOUBLE_EQ(talkbox(k).oscillatorFrequency(0), 110);
    std::vector<float> z(4800, 0.0f), zr = z;
    test::processStereo(*k, z, zr);
    EXPECT_NEAR(talkbox(k).oscillatorFrequency(0), 130.81, 0.01); // MIDI 48 once estimates arrive
    std::vector<float> l = test::sine(221, sr, 24000, 0.5), r = l;
    test::processStereo(*k, l, r);
    EXPECT_NEAR(talkbox(k).oscillatorFrequency(0), 220, 0.01); // rounded to A3
    EXPECT_NEAR(talkbox(k).oscillatorFrequency(1), 220.88, 0.01);
    EXPECT_NEAR(talkbox(k).oscillatorFrequency(2), 110, 0.01);
    z.assign(24000, 0.0f);
    zr = z;
    test::processStereo(*k, z, zr);
    EXPECT_NEAR(talkbox(k).oscillatorFrequency(0), 220, 0.01);
}

TEST(Talkbox, FormantShiftsTheCarrierBandsUpToTheCap)
{
    auto k = test::makeKernel(TalkboxKernel::effectDef(), 22050, {{"fmt", 6}});
    std::vector<float> l(64, 0.0f), r = l;
    test::processStereo(*k, l, r);
    EXPECT_NEAR(talkbox(k).carrierCentre(0), 120 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(talkbox(k).carrierCentre(15), 0.45 * 22050, 1e-9);
    EXPECT_NEAR(TalkboxKernel::bandCentre(15), 8000, 1e-9);
    // A new Formant value retunes the carrier bank at the next block.
    k->setParam(TalkboxKernel::fmt, -6);
    test::processStereo(*k, l, r);
    EXPECT_NEAR(talkbox(k).carrierCentre(0), 120 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(talkbox(k).carrierCentre(15), 8000 / std::sqrt(2.0), 1e-9);
}

} // namespace
} // namespace tx
