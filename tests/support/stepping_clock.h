// A test clock that moves by itself: every read advances it by a fixed step, so code that times
// its own work (a worker noting how long a job took) sees time pass without anything sleeping.
// Unlike ManualClock, which only moves when the test says so, it suits a reader on another thread
// that the test cannot step in between; it must be that clock's only reader.
#pragma once

#include "platform/sys/clock.h"

namespace tx::test {

class SteppingClock : public Clock {
public:
    explicit SteppingClock(double step)
        : step_(step)
    {
    }
    double now() const override { return t_ += step_; }
    WallTime wallNow() const override { return {}; }

private:
    double step_;
    mutable double t_ = 0;
};

} // namespace tx::test
