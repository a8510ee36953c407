// One worker thread that runs jobs one at a time in the order they were queued. Used for file
// writes that must never interleave and never block the main thread.
#pragma once

#include <functional>
#include <memory>

namespace tx {

class SerialQueue {
public:
    using Job = std::function<void()>;

    // The worker thread carries the name when one is given (at most 15 characters show).
    explicit SerialQueue(const char* threadName = nullptr);
    // Runs every job already queued, then stops the worker.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Queues a job and returns at once. Any thread.
    void async(Job job);
    // Runs the job after every job queued before it and waits for it to finish. A call from the
    // worker itself runs the job at once.
    void sync(const Job& job);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tx
