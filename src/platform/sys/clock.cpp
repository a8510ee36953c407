/*
 * Supplies the real clock, which takes elapsed time from the steady clock so that changes to the
 * calendar leave it alone, and the manual clock's wall time, derived from its seconds.
 */
#include "platform/sys/clock.h"

namespace tx {

namespace {
class SystemClock final : public Clock {
public:
    double now() const override
    {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
    WallTime wallNow() const override { return std::chrono::system_clock::now(); }
};
} // namespace

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}

ManualClock::ManualClock(double start)
    : now_(start)
    , start_(start)
    // 2026-01-02 03:04:05 UTC: a fixed, recognisable origin for wall time in tests.
    , wallOrigin_(std::chrono::system_clock::time_point(std::chrono::seconds(1767323045)))
{
}

Clock::WallTime ManualClock::wallNow() const
{
    // Started at 1000 and advanced to 1005, this gives the origin plus 5 s.
    auto offset = std::chrono::duration<double>(now_.load() - start_);
    return wallOrigin_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(offset);
}

void ManualClock::setWall(WallTime t)
{
    wallOrigin_ = t;
    // Rebased too, so wallNow() gives exactly t until the clock moves.
    start_ = now_.load();
}

} // namespace tx
