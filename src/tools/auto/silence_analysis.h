// Quiet stretches of a file's sound from its mono samples at 16,000 Hz, measured in 50 ms blocks.
// Pure and synchronous: any thread.
#pragma once

#include <utility>
#include <vector>

namespace tx {

inline constexpr double silenceRate = 16000;

// (start, end) pairs in seconds of the file, ascending and disjoint. `start` and `duration` are
// the stretch the samples were read from: a silence open at the last block ends at start + duration.
std::vector<std::pair<double, double>> silencesOfSamples(const std::vector<float>& samples, double start,
    double duration, double thresholdDB = -40, double minLength = 0.6);

} // namespace tx
