// Mix settings of one audio lane (a composition audio track): volume over time (points and linear
// ramps), the processing tap and the time-pitch algorithm used where the lane's pieces are scaled.
#pragma once

#include "platform/media/media_time.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tx {

class ProcessingTap;

// How scaled audio is played: "spectral" keeps the pitch (Rubber Band), "varispeed" resamples so
// the pitch follows the speed.
enum class TimePitchAlgorithm { spectral, varispeed };

class AudioMixInputParameters {
public:
    explicit AudioMixInputParameters(std::int32_t trackID = 0)
        : trackID(trackID)
    {
    }

    std::int32_t trackID;
    std::shared_ptr<ProcessingTap> audioTapProcessor;
    std::optional<TimePitchAlgorithm> audioTimePitchAlgorithm;

    // The volume from `at` on, until the next change.
    void setVolume(float volume, MediaTime at);
    // A linear ramp over the range; the end volume holds after it.
    void setVolumeRamp(float startVolume, float endVolume, TimeRange range);
    // Linear volume at a composition time; 1 before the first change.
    float volumeAt(double seconds) const;

    struct Ramp {
        double start, end; // seconds; equal for a point
        float from, to;
    };
    // Sorted by start; a later entry at the same start replaces the earlier one.
    const std::vector<Ramp>& ramps() const { return ramps_; }

private:
    void add(Ramp r);
    std::vector<Ramp> ramps_;
};

} // namespace tx
