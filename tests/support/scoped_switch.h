// Process-wide switches of the program that tests turn (a test seam, a strict mode, a shared
// instance, a budget) are turned through these, never set and reset by hand: the switch is put
// back when the scope ends, however it ends (a failed ASSERT returns early, an exception unwinds),
// so that no later test of the process runs with it.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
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

// For a setter that returns what it replaced (EditorDocument::setScopeFault): sets `value` now and
// what it replaced when the scope ends.
template <class Set, class T> ScopedSwitch scopedExchange(Set set, T value)
{
    auto previous = std::make_shared<std::decay_t<decltype(set(std::move(value)))>>();
    return ScopedSwitch(
        [&] { *previous = set(std::move(value)); }, [set, previous] { set(std::move(*previous)); });
}

} // namespace tx::test
