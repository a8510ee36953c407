/*
 * Keeps volume changes sorted by start time and finds the one in force by binary search; a point
 * is stored as a ramp of zero length.
 */
#include "platform/media/audio_mix_input_parameters.h"

#include <algorithm>

namespace tx {

void AudioMixInputParameters::add(Ramp r)
{
    auto it = std::lower_bound(
        ramps_.begin(), ramps_.end(), r.start, [](const Ramp& a, double s) { return a.start < s; });
    if (it != ramps_.end() && it->start == r.start)
        *it = r;
    else
        ramps_.insert(it, r);
}

void AudioMixInputParameters::setVolume(float volume, MediaTime at)
{
    const double s = at.seconds();
    add({s, s, volume, volume});
}

void AudioMixInputParameters::setVolumeRamp(float startVolume, float endVolume, TimeRange range)
{
    const double s = range.start.seconds();
    add({s, std::max(s, range.end().seconds()), startVolume, endVolume});
}

float AudioMixInputParameters::volumeAt(double t) const
{
    auto it = std::upper_bound(
        ramps_.begin(), ramps_.end(), t, [](double v, const Ramp& r) { return v < r.start; });
    if (it == ramps_.begin())
        return 1.0f;
    // The latest change to have started wins, even over an earlier ramp still running: a point at
    // 4 s cuts off a ramp from 0 to 10 s.
    const Ramp& r = *(it - 1);
    if (t >= r.end || r.end <= r.start)
        return r.to;
    // A ramp from 1 to 0 over 2 to 4 s gives 0.5 at 3 s.
    const double f = (t - r.start) / (r.end - r.start);
    return float(r.from + (r.to - r.from) * f);
}

} // namespace tx
