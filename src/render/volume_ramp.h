// A volume ramp of an audio lane's mix parameters, in timeline seconds: linear factor v0 at s to
// v1 at e (1 = unchanged). The builder gives each clip at most three: a fade in under its incoming
// transition, the level 1 at its start (a point, s = e) and a fade out over its tail.
#pragma once

#include <vector>

namespace tx {

class AudioMixInputParameters;

struct VolumeRamp {
    double s = 0;
    double e = 0;
    double v0 = 1;
    double v1 = 1;

    // Sorted by start (stable), non-finite ramps dropped, overlaps clipped: a ramp starting inside
    // an earlier one starts at its end instead with its value there, or goes when wholly inside.
    // The kept ramps are at least 1/600 s (one tick) apart.
    static std::vector<VolumeRamp> sanitized(const std::vector<VolumeRamp>& ramps);
    // The linear value at timeline second t: v1 for a point, else clamped interpolation.
    double value(double t) const;
    // Sanitizes and writes the ramps into the lane's parameters (times at time scale 600, negative
    // times at 0, negative volumes as 0).
    static void apply(const std::vector<VolumeRamp>& ramps, AudioMixInputParameters& params);

    friend bool operator==(const VolumeRamp&, const VolumeRamp&) = default;
};

} // namespace tx
