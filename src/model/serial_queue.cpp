/*
 * Runs queued jobs on one worker thread, taking them from a map sorted by due reading that callers
 * fill under a lock. Every insertion wakes the worker, which looks at the first entry again and
 * either runs it or sleeps until it is due. Destruction raises a stop flag and joins, so the
 * worker drains the map before the shared state goes away.
 */
#include "model/serial_queue.h"

#include "platform/sys/clock.h"
#include "platform/sys/long_job.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>

namespace tx {

struct SerialQueue::Impl {
    struct Entry {
        Job job;
        bool timed = false;
    };
    const Clock* clock = nullptr;
    std::mutex lock;
    std::condition_variable wake;
    // Keyed by (due reading, queuing number): the first entry is the next to run once due.
    std::map<std::pair<double, unsigned long long>, Entry> jobs;
    // Makes each key unique, so emplace never drops a job: two due at 5.0 are stored as (5.0, 0)
    // and (5.0, 1).
    unsigned long long queued = 0;
    bool stopping = false;
    LongJob worker;

    void add(double due, Job job, bool timed)
    {
        {
            std::lock_guard guard(lock);
            jobs.emplace(std::pair(due, queued++), Entry {std::move(job), timed});
        }
        wake.notify_one();
    }

    void run()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock guard(lock);
                for (;;) {
                    // Checked on every pass, so timed jobs queued by a job during shutdown are
                    // filtered too. With the clock at 10, one due at 12 is dropped and one due at
                    // 9 still runs.
                    if (stopping) {
                        const double now = clock->now();
                        std::erase_if(
                            jobs, [now](const auto& e) { return e.second.timed && e.first.first > now; });
                    }
                    if (jobs.empty()) {
                        if (stopping)
                            return; // everything queued has run
                        wake.wait(guard);
                        continue;
                    }
                    const auto first = jobs.begin();
                    // Due at 12.5 with the clock at 12.0 sleeps up to 0.5 s. The loop then starts
                    // over, since an earlier job may have arrived or the wake may be spurious.
                    const double wait = first->first.first - clock->now();
                    if (wait <= 0 || !first->second.timed)
                        break;
                    // A test clock does not move by itself; whoever moves it queues a job, which
                    // wakes this wait.
                    wake.wait_for(guard, std::chrono::duration<double>(wait));
                }
                // Taken out under the lock but run after it is released, so a job can queue
                // further jobs without deadlock.
                job = std::move(jobs.begin()->second.job);
                jobs.erase(jobs.begin());
            }
            job();
        }
    }
};

SerialQueue::SerialQueue(const char* threadName, const Clock* clock)
    : d(std::make_unique<Impl>())
{
    // Must be set before the worker starts, because run() reads it without a check.
    d->clock = clock ? clock : &Clock::system();
    d->worker.start([impl = d.get()](const std::atomic<bool>&) { impl->run(); }, threadName);
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard guard(d->lock);
        d->stopping = true;
    }
    d->wake.notify_one();
    d->worker.join();
}

void SerialQueue::async(Job job)
{
    d->add(d->clock->now(), std::move(job), false);
}

void SerialQueue::asyncAt(double due, Job job)
{
    d->add(due, std::move(job), true);
}

void SerialQueue::sync(const Job& job)
{
    // Waiting here would deadlock: the worker cannot reach the queued job until the current one
    // returns.
    if (d->worker.isCurrentThread()) {
        job();
        return;
    }
    std::mutex doneLock;
    std::condition_variable doneWake;
    bool done = false;
    async([&] {
        job();
        // Notifying while holding the lock keeps the caller from returning and destroying doneWake
        // before notify_one() has finished.
        std::lock_guard guard(doneLock);
        done = true;
        doneWake.notify_one();
    });
    std::unique_lock guard(doneLock);
    doneWake.wait(guard, [&] { return done; });
}

} // namespace tx
