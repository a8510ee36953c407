// Test signals at an exact analysis rate: click tracks for the beat analysis.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

namespace tx::test {

// Where the first click of a click track is. A click at 0 would fall into the first analysis frame,
// whose onset is 0 by definition.
inline constexpr double clickOffset = 0.25;

// Clicks of 20 ms (a decaying 80 Hz and 1.5 kHz burst) at every beat from clickOffset, `seconds` long.
// `low(k)` scales the 80 Hz part of click k.
inline std::vector<float> clickTrack(
    double bpm, double seconds, double rate, const std::function<double(int)>& low = [](int) { return 1.0; })
{
    std::vector<float> out(std::size_t(seconds * rate), 0.0f);
    const double period = 60 / bpm;
    const int length = int(0.02 * rate);
    for (int k = 0; clickOffset + k * period < seconds; ++k) {
        const auto first = std::size_t(std::lround((clickOffset + k * period) * rate));
        const double g = low(k);
        for (int n = 0; n < length && first + std::size_t(n) < out.size(); ++n) {
            const double t = n / rate;
            const double decay = std::exp(-n / (0.004 * rate));
            out[first + std::size_t(n)] = float(
                decay * (g * 0.6 * std::sin(2 * M_PI * 80 * t) + 0.35 * std::sin(2 * M_PI * 1500 * t)));
        }
    }
    return out;
}

// A soft pad under a track: two equal tones of 110 Hz and 110 + `beating` Hz, whose sum swells and
// fades `beating` times a second (the slow pulsing of detuned oscillators), plus a quiet third.
inline std::vector<float> withPad(std::vector<float> track, double rate, double beating)
{
    for (std::size_t n = 0; n < track.size(); ++n) {
        const double t = double(n) / rate;
        track[n] += float(0.15 * std::sin(2 * M_PI * 110 * t)
            + 0.15 * std::sin(2 * M_PI * (110 + beating) * t) + 0.05 * std::sin(2 * M_PI * 138.6 * t));
    }
    return track;
}

} // namespace tx::test
