/*
 * Finds quiet stretches by comparing the RMS level of successive 800-sample blocks with a decibel
 * threshold and joining neighbouring quiet blocks into one span.
 */
#include "tools/auto/silence_analysis.h"

#include <cmath>

namespace tx {

namespace {
constexpr std::size_t block = 800; // 50 ms
}

std::vector<std::pair<double, double>> silencesOfSamples(
    const std::vector<float>& samples, double start, double duration, double thresholdDB, double minLength)
{
    std::vector<std::pair<double, double>> out;
    if (samples.size() < block)
        return out;
    // Decibels to linear amplitude, the scale of the RMS below: -40 dB gives 10^-2 = 0.01.
    const auto level = float(std::pow(10.0, thresholdDB / 20));
    bool previousQuiet = false;
    double openedAt = 0;
    // Whole blocks only: 2,000 samples give two blocks, and the last 400 are not measured.
    for (std::size_t j = 0; (j + 1) * block <= samples.size(); ++j) {
        float sum = 0;
        for (std::size_t i = j * block; i < (j + 1) * block; ++i)
            sum += samples[i] * samples[i];
        const bool quiet = std::sqrt(sum / float(block)) < level;
        const double t = start + double(block * j) / silenceRate;
        if (quiet && !previousQuiet)
            openedAt = t;
        else if (!quiet && previousQuiet && t - openedAt >= minLength)
            out.emplace_back(openedAt, t);
        previousQuiet = quiet;
    }
    const double end = start + duration;
    if (previousQuiet && end - openedAt >= minLength)
        out.emplace_back(openedAt, end);
    return out;
}

} // namespace tx
