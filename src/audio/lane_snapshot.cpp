/*
 * Turns the track pan into channel gains once, at construction, and evaluates a clip's volume
 * curve on demand, so the render thread only reads finished values or interpolates between keys.
 */
#include "audio/lane_snapshot.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

namespace tx {

LaneSnapshot::LaneSnapshot(int generation, std::vector<Seg> segs, std::vector<Effect> fx,
    std::vector<Effect> trackFX, std::optional<double> trackPan, float trackVolume, float master,
    bool audible)
    : generation(generation)
    , segs(std::move(segs))
    , fx(std::move(fx))
    , trackFX(std::move(trackFX))
    , trackPanned(pans(trackPan))
    , trackVolume(trackVolume)
    , master(master)
    , audible(audible)
{
    std::tie(trackPanL, trackPanR) = balance(trackPan);
}

std::pair<float, float> LaneSnapshot::balance(std::optional<double> pan)
{
    // The centre, π/4, gives 1 on both sides. Pan 0.5 gives left 0.54 and right 1.31, capped to 1,
    // so panning lowers the far side and never boosts the near one.
    const double theta = pan ? (*pan + 1) * std::numbers::pi / 4 : std::numbers::pi / 4;
    const float l = std::min(1.0f, float(std::min(1.0, std::numbers::sqrt2 * std::cos(theta))));
    const float r = std::min(1.0f, float(std::min(1.0, std::numbers::sqrt2 * std::sin(theta))));
    return {l, r};
}

bool LaneSnapshot::pans(std::optional<double> pan)
{
    return pan && std::abs(*pan) > 0.001;
}

double LaneSnapshot::Seg::volume(double x) const
{
    // Before the first key and after the last the curve holds that key's value.
    if (volKeys.empty())
        return volValue;
    if (x <= volKeys.front().t)
        return volKeys.front().v;
    if (x >= volKeys.back().t)
        return volKeys.back().v;
    for (std::size_t i = 0; i + 1 < volKeys.size(); ++i) {
        const auto& a = volKeys[i];
        const auto& b = volKeys[i + 1];
        if (a.t <= x && x <= b.t) {
            // The lower bound avoids a division by zero when two keys share a time.
            double u = (x - a.t) / std::max(b.t - a.t, 0.0001);
            // Smoothstep eases both ends of the span: u = 0.25 becomes 0.156, and 0.5 stays 0.5.
            if (a.smooth)
                u = u * u * (3 - 2 * u);
            return a.v + (b.v - a.v) * u;
        }
    }
    return volValue;
}

} // namespace tx
