// Objective measurements for the kernel tests: generated signals in, levels out.
#pragma once

#include "audio/kernels/noise.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace tx::test {

inline std::vector<float> sine(double freq, double sr, int frames, double amplitude = 1)
{
    std::vector<float> out(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        out[std::size_t(i)] = float(amplitude * std::sin(2 * std::numbers::pi * freq * i / sr));
    return out;
}

// Seeded uniform white noise in [−amplitude, amplitude]; a different seed gives an unrelated signal.
inline std::vector<float> whiteNoise(int frames, std::uint32_t seed = 22222, float amplitude = 0.5f)
{
    Noise n;
    n.s = seed;
    std::vector<float> out(static_cast<std::size_t>(frames));
    for (float& v : out)
        v = amplitude * n.next();
    return out;
}

// Amplitude of the component at freq in x[from, from + count), by correlation with a sine and a
// cosine; exact when the window holds whole cycles.
inline double toneAmplitude(const std::vector<float>& x, double freq, double sr, int from, int count)
{
    double s = 0, c = 0;
    for (int i = from; i < from + count; ++i) {
        const double w = 2 * std::numbers::pi * freq * i / sr;
        s += x[std::size_t(i)] * std::sin(w);
        c += x[std::size_t(i)] * std::cos(w);
    }
    return 2 * std::hypot(s, c) / count;
}

// The frequency in [lo, hi] (0.25 Hz steps) with the strongest component in x[from, from + count).
inline double dominantFrequency(
    const std::vector<float>& x, double sr, int from, int count, double lo, double hi)
{
    double best = lo, bestAmp = -1;
    for (double f = lo; f <= hi; f += 0.25) {
        const double a = toneAmplitude(x, f, sr, from, count);
        if (a > bestAmp) {
            bestAmp = a;
            best = f;
        }
    }
    return best;
}

inline double toDB(double amplitude)
{
    return 20 * std::log10(std::max(1e-12, amplitude));
}

// Gain in dB of a per-sample process at freq: one second to settle, one second measured.
template <class F> double measuredGainDB(F&& run, double freq, double sr)
{
    const int n = int(sr);
    std::vector<float> x = sine(freq, sr, 2 * n);
    for (float& v : x)
        v = run(v);
    return toDB(toneAmplitude(x, freq, sr, n, n));
}

} // namespace tx::test
