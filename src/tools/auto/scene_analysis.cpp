/*
 * Turns pictures into normalised colour histograms, measures how far apart two of them lie, and
 * picks cut times out of a series of such differences. Each function works on its arguments alone,
 * so the caller pairs every distance with the time of the later frame before asking for the cuts.
 */
#include "tools/auto/scene_analysis.h"

#include <algorithm>
#include <cmath>

namespace tx {

std::optional<ColorHistogram> colorHistogram(const std::uint8_t* pixels, int width, int height,
    int bytesPerRow, int redOffset, int greenOffset, int blueOffset)
{
    if (!pixels || width <= 0 || height <= 0)
        return std::nullopt;
    std::array<int, 48> counts {};
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels + std::ptrdiff_t(y) * bytesPerRow;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = row + 4 * x;
            ++counts[std::size_t(p[redOffset] / 16)];
            ++counts[std::size_t(16 + p[greenOffset] / 16)];
            ++counts[std::size_t(32 + p[blueOffset] / 16)];
        }
    }
    ColorHistogram h {};
    const float area = float(width) * float(height);
    for (std::size_t i = 0; i < h.size(); ++i)
        h[i] = float(counts[i]) / area;
    return h;
}

double histogramDistance(const std::optional<ColorHistogram>& a, const std::optional<ColorHistogram>& b)
{
    if (!a || !b)
        return 0;
    double d = 0;
    for (std::size_t i = 0; i < a->size(); ++i)
        d += std::abs(double((*a)[i]) - double((*b)[i]));
    return d;
}

std::vector<double> sceneChangesOf(const std::vector<SceneDifference>& differences, double sensitivity)
{
    std::vector<double> out;
    if (differences.empty())
        return out;
    std::vector<double> sorted;
    sorted.reserve(differences.size());
    for (const SceneDifference& d : differences)
        sorted.push_back(d.difference);
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    // The factor on the median runs from 8 at sensitivity 0 down to 2 at 1. At 0.5 it is 5, so a
    // median of 0.1 gives 0.5, while a median of 0.04 gives 0.2 and the floor of 0.25 applies.
    const double threshold = std::max(0.25, ((1 - sensitivity) * 6 + 2) * median);
    // Far enough below zero that the 0.6 s gap does not hold back a change at the very start.
    double last = -10;
    for (const SceneDifference& d : differences)
        if (d.difference > threshold && d.t - last > 0.6) {
            out.push_back(d.t - sceneStep / 2);
            last = d.t;
        }
    return out;
}

} // namespace tx
