// Rational media time (value / timescale seconds), the unit every composition, track and request
// is measured in. Seconds convert at a chosen timescale, rounded to the nearest tick.
#pragma once

#include <compare>
#include <cstdint>

namespace tx {

struct MediaTime {
    std::int64_t value = 0;
    std::int32_t timescale = 0; // 0 marks an invalid time

    constexpr MediaTime() = default;
    constexpr MediaTime(std::int64_t v, std::int32_t scale)
        : value(v)
        , timescale(scale)
    {
    }

    static MediaTime fromSeconds(double seconds, std::int32_t timescale);
    static constexpr MediaTime zero() { return {0, 1}; }
    static constexpr MediaTime invalid() { return {}; }

    constexpr bool isValid() const { return timescale > 0; }
    double seconds() const;
    // The same instant at another timescale, rounded to the nearest tick.
    MediaTime convertScale(std::int32_t newScale) const;

    friend MediaTime operator+(MediaTime a, MediaTime b);
    friend MediaTime operator-(MediaTime a, MediaTime b);
    // Exact comparison across timescales; invalid times sort first.
    friend std::strong_ordering operator<=>(MediaTime a, MediaTime b);
    friend bool operator==(MediaTime a, MediaTime b) { return (a <=> b) == 0; }
};

// Half-open range [start, start + duration).
struct TimeRange {
    MediaTime start = MediaTime::zero();
    MediaTime duration = MediaTime::zero();

    MediaTime end() const { return start + duration; }
    bool containsTime(MediaTime t) const { return t >= start && t < end(); }
    bool isEmpty() const { return duration.value <= 0; }
    friend bool operator==(const TimeRange& a, const TimeRange& b)
    {
        return a.start == b.start && a.duration == b.duration;
    }
};

} // namespace tx
