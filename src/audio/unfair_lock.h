// A lock for sections of a few instructions (swapping a pointer). The audio render thread only
// ever calls tryLock() and never waits; other threads may lock() (a short spin, then yield).
#pragma once

#include <atomic>
#include <utility>

namespace tx {

class UnfairLock {
public:
    void lock();
    void unlock() { flag_.clear(std::memory_order_release); }
    // True when the lock was taken, without waiting.
    bool tryLock() { return !flag_.test_and_set(std::memory_order_acquire); }

    // Runs body under the lock; the lock is released also when body throws.
    template <class Body> decltype(auto) withLock(Body&& body)
    {
        lock();
        struct Release {
            UnfairLock& l;
            ~Release() { l.unlock(); }
        } release {*this};
        return std::forward<Body>(body)();
    }

private:
    std::atomic_flag flag_ = ATOMIC_FLAG_INIT;
};

} // namespace tx
