/*
 * Holds the table of built-in ramps, brings ramps into a regular form and finds the preset name
 * for a ramp. p turns the {x, s} pairs of the table into points. name compares against the table's
 * points without calling normalized, so a ramp that differs by one extra or slightly moved point
 * counts as custom.
 */
#include "model/speed_ramps.h"

#include <algorithm>
#include <cmath>

namespace tx {

const QList<SpeedRamps::Preset>& SpeedRamps::presets()
{
    // Built on the first call and shared afterwards; C++ guarantees that concurrent first calls
    // initialise it once.
    static const QList<Preset> all {
        {"montage", "Montage", "Fast, slow, fast, slow: a pulse that keeps a montage moving.",
            p({{0, 1.6}, {0.22, 0.55}, {0.5, 1.8}, {0.78, 0.55}, {1, 1.6}})},
        {"hero", "Hero", "Normal, then a big slow-motion moment in the middle, then normal again.",
            p({{0, 1.4}, {0.32, 1.4}, {0.42, 0.25}, {0.6, 0.25}, {0.7, 1.4}, {1, 1.4}})},
        {"bullet", "Bullet", "Very fast, then almost frozen (bullet time), then very fast.",
            p({{0, 2.6}, {0.3, 2.6}, {0.38, 0.12}, {0.62, 0.12}, {0.7, 2.6}, {1, 2.6}})},
        {"jumpcut", "Jump Cut", "Normal speed with a sudden fast jump in the middle.",
            p({{0, 1}, {0.44, 1}, {0.48, 4}, {0.58, 4}, {0.62, 1}, {1, 1}})},
        {"flashin", "Flash In", "Starts fast and settles into normal speed.", p({{0, 4}, {0.28, 1}, {1, 1}})},
        {"flashout", "Flash Out", "Normal speed that speeds away at the end.",
            p({{0, 1}, {0.72, 1}, {1, 4}})},
    };
    return all;
}

QList<SpeedPoint> SpeedRamps::p(std::initializer_list<std::pair<double, double>> xs)
{
    QList<SpeedPoint> out;
    out.reserve(qsizetype(xs.size()));
    for (const auto& [x, s] : xs)
        out.append(SpeedPoint {x, s});
    return out;
}

QList<SpeedPoint> SpeedRamps::normalized(const QList<SpeedPoint>& points)
{
    // std::clamp would let NaN through, because both of its comparisons are false, and a NaN x
    // would break the ordering that the sort relies on.
    auto clamp = [](double v, double lo, double hi) { return std::isnan(v) ? lo : std::clamp(v, lo, hi); };
    QList<SpeedPoint> out;
    out.reserve(points.size() + 2);
    for (const SpeedPoint& pt : points)
        out.append(SpeedPoint {clamp(pt.x, 0.0, 1.0), clamp(pt.s, minMul, maxMul)});
    // Points with equal x keep their input order, so a sudden step written as two points at one x
    // is not reversed.
    std::stable_sort(
        out.begin(), out.end(), [](const SpeedPoint& a, const SpeedPoint& b) { return a.x < b.x; });
    if (out.isEmpty())
        return {SpeedPoint {0, 1}, SpeedPoint {1, 1}};
    // A copy, because prepend may move the list's storage. The end speeds are held out to the
    // edges: a single point (0.5, 2) becomes (0, 2), (0.5, 2), (1, 2).
    const SpeedPoint last = out.back();
    if (out.front().x > 0)
        out.prepend(SpeedPoint {0, out.front().s});
    if (last.x < 1)
        out.append(SpeedPoint {1, last.s});
    return out;
}

std::optional<QString> SpeedRamps::name(const std::optional<QList<SpeedPoint>>& points)
{
    if (!points)
        return std::nullopt;
    for (const Preset& preset : presets())
        if (preset.points == *points)
            return preset.name;
    return QStringLiteral("Custom ramp");
}

} // namespace tx
