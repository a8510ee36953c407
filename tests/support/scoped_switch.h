// Process-wide switches of the program that tests turn (a test seam, a strict mode, a shared
// instance, a budget) are turned through these, never set and reset by hand: the switch is put
// back when the scope ends, however it ends (a failed ASSERT returns early, an exception unwinds),
// so that no later test of the process runs with it.
#pragma once

#include <functional>
#include <utility>

namespace tx::test {

// Runs `on` now and `off` when the scope ends.
class ScopedSwitch {
public:
    ScopedSwitch(const std::function<void()>& on, std::function<void()> off)
        : off_(std::move(off))
    {
        on();
    }
    ~ScopedSwitch()
    {
        if (off_)
            off_();
    }
    ScopedSwitch(const ScopedSwitch&) = delete;
    ScopedSwitch& operator=(const ScopedSwitch&) = delete;

private:
    std::function<void()> off_;
};

} // namespace tx::test
