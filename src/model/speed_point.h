// One point of a clip's speed ramp.
#pragma once

namespace tx {

struct SpeedPoint {
    double x = 0; // position as a fraction of the clip's timeline length, 0..1
    double s = 1; // speed multiplier relative to the clip's constant speed

    friend bool operator==(const SpeedPoint&, const SpeedPoint&) = default;
};

} // namespace tx
