// The pitch shifter lands on the asked interval: a steady tone comes out at 440·2^(st/12) Hz,
// measured to a fraction of a cent, and at a steady level.
#include "audio/audio_fx_values.h"
#include "audio/pitch_processor.h"
#include "audio_buffers.h"

#include <complex>
#include <gtest/gtest.h>

namespace tx {
namespace {

using test::AudioBuffers;
using test::processInBlocks;
using test::rms;

// The magnitude of the correlation of x[from, from + count) with a complex tone at f, by a
// rotating phasor (a sine and cosine per sample would make the search below slow).
double correlation(const std::vector<float>& x, double f, double sr, int from, int count)
{
    const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi * f / sr);
    std::complex<double> phasor = 1, sum = 0;
    for (int i = from; i < from + count; ++i) {
        sum += double(x[std::size_t(i)]) * phasor;
        phasor *= step;
    }
    return std::abs(sum);
}

// The frequency of the strongest component in x[from, from + count) between lo and hi: the best
// of a scan in quarter steps of the spectral resolution, refined by a golden-section search.
double peakFrequency(const std::vector<float>& x, double sr, int from, int count, double lo, double hi)
{
    const double step = 0.25 * sr / count;
    auto amp = [&](double f) { return correlation(x, f, sr, from, count); };
    double best = lo, bestAmp = -1;
    for (double f = lo; f <= hi; f += step)
        if (const double m = amp(f); m > bestAmp)
            best = f, bestAmp = m;
    const double g = (std::sqrt(5.0) - 1) / 2;
    double a = best - step, b = best + step;
    double c = b - g * (b - a), d = a + g * (b - a);
    double fc = amp(c), fd = amp(d);
    while (b - a > 1e-4) {
        if (fc > fd) {
            b = d, d = c, fd = fc;
            c = b - g * (b - a), fc = amp(c);
        } else {
            a = c, c = d, fc = fd;
            d = a + g * (b - a), fd = amp(d);
        }
    }
    return (a + b) / 2;
}

class PitchInterval : public ::testing::TestWithParam<double> { };

TEST_P(PitchInterval, ASteadyToneLandsOnTheInterval)
{
    constexpr double sr = 48000;
    const double semitones = GetParam();
    const double want = 440 * std::pow(2.0, semitones / 12);
    AudioBuffers x(2, int(3 * sr));
    x.sine(440, 0.5, sr);
    PitchProcessor ps(sr, 2);
    processInBlocks(ps, x, makeAudioFX(AudioFXKind::pitch, {{"semitones", semitones}}));

    const int from = int(sr), count = int(2 * sr);
    for (int c = 0; c < 2; ++c) {
        const double got = peakFrequency(x[c], sr, from, count, want * 0.97, want * 1.03);
        EXPECT_NEAR(1200 * std::log2(got / want), 0, 5) << got << " Hz for " << want << " Hz";
    }
    // No dips where the reads hand over: the level of every 10 ms stays within 1 dB.
    const std::size_t piece = std::size_t(sr / 100);
    double lo = 1e9, hi = 0;
    for (std::size_t i = std::size_t(from); i + piece <= x[0].size(); i += piece) {
        const double r = rms(x[0], i, i + piece);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    EXPECT_LT(20 * std::log10(hi / lo), 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Intervals, PitchInterval, ::testing::Values(-12.0, -5.0, 7.0, 12.0), [](const auto& info) {
        const int st = int(info.param);
        return (st < 0 ? "down" : "up") + std::to_string(std::abs(st));
    });

} // namespace
} // namespace tx
