// Picture cuts from colour histograms of frames sampled every quarter second. Pure and
// synchronous: any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tx {

// 16 bins each of red, green and blue; each channel's bins sum to 1.
using ColorHistogram = std::array<float, 48>;

inline constexpr double sceneStep = 0.25; // seconds between sampled frames

// The histogram of an 8-bit picture with the given byte offsets of red, green and blue inside each
// 4-byte pixel (BGRA: 2, 1, 0). None for an empty picture.
std::optional<ColorHistogram> colorHistogram(const std::uint8_t* pixels, int width, int height,
    int bytesPerRow, int redOffset = 2, int greenOffset = 1, int blueOffset = 0);

// The L1 distance, 0 … 6; 0 when either histogram is missing.
double histogramDistance(const std::optional<ColorHistogram>& a, const std::optional<ColorHistogram>& b);

struct SceneDifference {
    double t = 0; // seconds of the file of the later frame
    double difference = 0;
};

// Cut times (seconds of the file, ascending): a difference above the threshold set by the median
// and the sensitivity, more than 0.6 s after the last cut, gives a cut halfway back to the earlier
// frame.
std::vector<double> sceneChangesOf(const std::vector<SceneDifference>& differences, double sensitivity = 0.5);

} // namespace tx
