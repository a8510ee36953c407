// Main-thread timer seam. The Qt implementation runs callbacks from the event loop; the manual one
// runs them when a test advances its ManualClock. Callbacks always run on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace tx {

class ManualClock;

class Scheduler {
public:
    using Handle = std::uint64_t; // 0 is never a valid handle
    using Task = std::function<void()>;

    virtual ~Scheduler() = default;
    // Runs fn once after the given seconds.
    virtual Handle after(double seconds, Task fn) = 0;
    // Runs fn every interval seconds until cancelled.
    virtual Handle every(double seconds, Task fn) = 0;
    // Cancelling an unknown or finished handle does nothing.
    virtual void cancel(Handle handle) = 0;
    // Runs fn on the main thread as soon as possible; callable from any thread.
    virtual void post(Task fn) = 0;

    // The scheduler on the Qt main event loop.
    static Scheduler& main();
};

// Deterministic scheduler for tests: tasks run in due order as the clock is advanced.
// post() may be called from any thread; posted tasks run at the next advance() or runPending().
class ManualScheduler : public Scheduler {
public:
    explicit ManualScheduler(ManualClock& clock);
    ~ManualScheduler() override;

    Handle after(double seconds, Task fn) override;
    Handle every(double seconds, Task fn) override;
    void cancel(Handle handle) override;
    void post(Task fn) override;

    // Moves the clock forward by seconds, running every task that falls due, in time order.
    void advance(double seconds);
    // Runs posted tasks and tasks already due, without moving the clock.
    void runPending();
    // Blocks until another thread has posted a task that has not run yet; false if none came
    // within the given seconds (a bound against a hang, not a measure of time).
    bool waitForPost(double seconds);
    // Number of timers waiting (one-shot and repeating).
    std::size_t pendingTimers() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tx
