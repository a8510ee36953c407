// Tempo, beats and bar starts of a song from its mono samples at 22,050 Hz. Pure and synchronous:
// any thread, no shared state.
#pragma once

#include <optional>
#include <vector>

namespace tx {

struct Beats {
    double bpm = 0; // beats per minute
    std::vector<double> beats; // seconds from the start of the file, ascending
    std::vector<double> downbeats; // the beats that start a bar of four, ascending
};

// The analysis rate and hop the constants below are tuned for.
inline constexpr double beatRate = 22050;

// None for 88,200 samples (four seconds) or fewer, or when no tempo lag wins.
std::optional<Beats> beatsOfSamples(const std::vector<float>& samples);

} // namespace tx
