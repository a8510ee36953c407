/*
 * Evaluates volume ramps and writes them to an audio lane. apply() passes its input through
 * sanitized() first, so what it writes is in order and free of overlaps; value() works on one ramp
 * as it stands.
 */
#include "render/volume_ramp.h"

#include "platform/media/audio_mix_input_parameters.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tx {

namespace {

constexpr std::int32_t kRampScale = 600; // the composition's time scale
constexpr double kTick = 1.0 / kRampScale; // one tick of it

} // namespace

double VolumeRamp::value(double t) const
{
    // Also keeps the division below from a zero or negative length.
    if (e - s < 1e-9)
        return v1;
    return v0 + (v1 - v0) * std::clamp((t - s) / (e - s), 0.0, 1.0);
}

std::vector<VolumeRamp> VolumeRamp::sanitized(const std::vector<VolumeRamp>& ramps)
{
    std::vector<VolumeRamp> sorted = ramps;
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const VolumeRamp& a, const VolumeRamp& b) { return a.s < b.s; });
    std::vector<VolumeRamp> out;
    out.reserve(sorted.size());
    double prevEnd = -std::numeric_limits<double>::infinity();
    for (const VolumeRamp& r : sorted) {
        if (!std::isfinite(r.s) || !std::isfinite(r.e) || !std::isfinite(r.v0) || !std::isfinite(r.v1))
            continue;
        const double end = std::max(r.s, r.e);
        double start = r.s;
        double startValue = r.v0;
        if (prevEnd > r.s) {
            if (prevEnd >= end)
                continue;
            // The start value is read off the ramp's own line, so its slope stays. After a ramp
            // ending at 2, one from 1 to 3 rising 0 to 1 starts at 2 + 1/600 with about 0.5008.
            start = prevEnd;
            startValue = end - r.s < 1e-9
                ? r.v1
                : r.v0 + (r.v1 - r.v0) * std::clamp((prevEnd - r.s) / (end - r.s), 0.0, 1.0);
        }
        out.push_back(VolumeRamp {start, end, startValue, r.v1});
        prevEnd = std::max(start, end) + kTick;
    }
    return out;
}

void VolumeRamp::apply(const std::vector<VolumeRamp>& ramps, AudioMixInputParameters& params)
{
    for (const VolumeRamp& r : sanitized(ramps)) {
        const MediaTime start = MediaTime::fromSeconds(std::max(r.s, 0.0), kRampScale);
        // Shorter than one tick, a ramp is written as a plain level, its end value.
        if (r.e - r.s < kTick) {
            params.setVolume(float(std::max(r.v1, 0.0)), start);
            continue;
        }
        const MediaTime end = MediaTime::fromSeconds(std::max(r.e, 0.0), kRampScale);
        // Ends can meet after conversion: a ramp from -2 to -1 has both at 0 and becomes a level
        // there.
        if (end > start)
            params.setVolumeRamp(
                float(std::max(r.v0, 0.0)), float(std::max(r.v1, 0.0)), TimeRange {start, end - start});
        else
            params.setVolume(float(std::max(r.v1, 0.0)), start);
    }
}

} // namespace tx
