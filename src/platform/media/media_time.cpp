/*
 * Does the arithmetic, rescaling and ordering of rational times. Sums and differences bring both
 * operands to one timescale and work on the ticks there, so they round only when the common
 * multiple outgrows 32 bits. Comparison cross-multiplies instead and never rounds.
 */
#include "platform/media/media_time.h"

#include <cmath>
#include <limits>
#include <numeric>

namespace tx {

namespace {

// Common timescale of two times: the larger when one divides the other, else their least common
// multiple when it fits, else the larger (the smaller one is then rounded).
std::int32_t commonScale(std::int32_t a, std::int32_t b)
{
    if (a == b)
        return a;
    // Taken in 64 bits, which hold the multiple of any two 32-bit scales; 600 and 44100 give
    // 88200.
    const std::int64_t l = std::lcm<std::int64_t>(a, b);
    if (l <= std::numeric_limits<std::int32_t>::max())
        return std::int32_t(l);
    return std::max(a, b);
}

} // namespace

MediaTime MediaTime::fromSeconds(double seconds, std::int32_t timescale)
{
    if (timescale <= 0 || !std::isfinite(seconds))
        return invalid();
    // Halves round away from zero, as in convertScale: 0.5 s at 25 gives 13 ticks.
    return {std::llround(seconds * double(timescale)), timescale};
}

double MediaTime::seconds() const
{
    if (!isValid())
        return std::numeric_limits<double>::quiet_NaN();
    return double(value) / double(timescale);
}

MediaTime MediaTime::convertScale(std::int32_t newScale) const
{
    if (!isValid() || newScale <= 0)
        return invalid();
    if (newScale == timescale)
        return *this;
    // The product can pass 64 bits before the division brings it back down.
    const __int128 num = __int128(value) * newScale;
    // Division truncates, so negatives are rounded by magnitude: 1/2 and -1/2 at scale 1 become 1
    // and -1.
    const __int128 half = timescale / 2;
    // Round half away from zero.
    const __int128 q = num >= 0 ? (num + half) / timescale : -((-num + half) / timescale);
    return {std::int64_t(q), newScale};
}

MediaTime operator+(MediaTime a, MediaTime b)
{
    if (!a.isValid() || !b.isValid())
        return MediaTime::invalid();
    const std::int32_t s = commonScale(a.timescale, b.timescale);
    return {a.convertScale(s).value + b.convertScale(s).value, s};
}

MediaTime operator-(MediaTime a, MediaTime b)
{
    if (!a.isValid() || !b.isValid())
        return MediaTime::invalid();
    const std::int32_t s = commonScale(a.timescale, b.timescale);
    return {a.convertScale(s).value - b.convertScale(s).value, s};
}

std::strong_ordering operator<=>(MediaTime a, MediaTime b)
{
    // Two invalid times compare equal, whatever their values.
    if (!a.isValid() || !b.isValid())
        return a.isValid() <=> b.isValid();
    // Both scales are positive here, so cross-multiplying keeps the order: 1/2 and 2/4 both give
    // 4.
    const __int128 l = __int128(a.value) * b.timescale;
    const __int128 r = __int128(b.value) * a.timescale;
    return l <=> r;
}

} // namespace tx
