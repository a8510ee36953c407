// One worker thread that runs jobs one at a time in the order they were queued. Used for file
// writes that must never interleave and never block the main thread, and for background builds
// that are debounced with timed jobs.
#pragma once

#include <functional>
#include <memory>

namespace tx {

class Clock;

class SerialQueue {
public:
    using Job = std::function<void()>;

    // The worker thread carries the name when one is given (at most 15 characters show). Timed
    // jobs read `clock` (the system clock when none is given; it must outlive the queue).
    explicit SerialQueue(const char* threadName = nullptr, const Clock* clock = nullptr);
    // Runs every job already queued, then stops the worker. Timed jobs not yet due are dropped.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Queues a job and returns at once. Any thread.
    void async(Job job);
    // Queues a job that runs once the clock reads `due` seconds (Clock::now()) or later. Jobs run
    // in order of the clock reading they are due at, an ordinary job being due when it is queued;
    // equal readings run in queuing order. Any thread.
    void asyncAt(double due, Job job);
    // Runs the job after every job queued before it and waits for it to finish. A call from the
    // worker itself runs the job at once.
    void sync(const Job& job);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tx
