// Tone levels in decoded sound for the render tests: the FFT magnitudes of an 8192-sample Hann
// window centred at a time of the first channel, and the level of a tone in it.
#pragma once

#include "audio/audio_io.h"
#include "platform/dsp/real_fft.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tx::test {

// FFT magnitudes, by frequency bin, of an 8192-sample Hann window centred at `seconds` of the first channel.
inline std::vector<double> magnitudes(const AudioIO::Decoded& audio, double seconds)
{
    constexpr int log2n = 13, n = 1 << log2n;
    RealFFT fft(log2n);
    std::vector<float> window(n), re(n / 2), im(n / 2);
    hannWindow(window.data(), n);
    const std::int64_t first = std::int64_t(seconds * audio.sampleRate()) - n / 2;
    const float* x = audio.channels()[0];
    for (int i = 0; i < n; ++i) {
        const std::int64_t j = first + i;
        const float v = j >= 0 && j < audio.frameCount() ? x[j] * window[std::size_t(i)] : 0.0f;
        (i % 2 ? im : re)[std::size_t(i / 2)] = v;
    }
    fft.forward(re.data(), im.data());
    std::vector<double> out(n / 2);
    for (std::size_t k = 1; k < out.size(); ++k) // bin 0 packs DC and Nyquist: left out
        out[k] = std::hypot(double(re[k]), double(im[k]));
    return out;
}

inline double binHz(const AudioIO::Decoded& audio, std::size_t bin)
{
    return double(bin) * audio.sampleRate() / double(1 << 13);
}

// Level in dB of the strongest bin within 2 bins of `hz`.
inline double levelDB(const AudioIO::Decoded& audio, double seconds, double hz)
{
    const std::vector<double> s = magnitudes(audio, seconds);
    const auto bin = std::size_t(std::lround(hz * double(1 << 13) / audio.sampleRate()));
    double best = 0;
    for (std::size_t k = bin - 2; k <= bin + 2; ++k)
        best = std::max(best, s[k]);
    return 20 * std::log10(std::max(best, 1e-12));
}

} // namespace tx::test
