// Time seam: every piece of code that reads the time or waits for it goes through Clock and
// Scheduler, so tests drive time with ManualClock/ManualScheduler and never sleep.
#pragma once

#include <atomic>
#include <chrono>

namespace tx {

class Clock {
public:
    using WallTime = std::chrono::system_clock::time_point;

    virtual ~Clock() = default;
    // Monotonic seconds from an arbitrary origin.
    virtual double now() const = 0;
    // Calendar time, for log lines and file dates.
    virtual WallTime wallNow() const = 0;

    // The real clock; the process-wide default.
    static Clock& system();
};

// A clock that moves only when told to. Wall time starts at a fixed date. now() may be read on
// other threads (a worker's timed jobs) while the test moves the clock.
class ManualClock : public Clock {
public:
    explicit ManualClock(double start = 1000.0);
    double now() const override { return now_.load(); }
    WallTime wallNow() const override;
    void advance(double seconds) { now_.store(now_.load() + seconds); }
    void set(double seconds) { now_.store(seconds); }
    void setWall(WallTime t);

private:
    std::atomic<double> now_;
    double start_;
    WallTime wallOrigin_;
};

} // namespace tx
