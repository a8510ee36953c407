#include "model/serial_queue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace tx {

struct SerialQueue::Impl {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool stopping = false;
    std::thread worker;

    void run()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock guard(lock);
                wake.wait(guard, [this] { return stopping || !jobs.empty(); });
                if (jobs.empty())
                    return; // stopping, and everything queued has run
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job();
        }
    }
};

SerialQueue::SerialQueue(const char* threadName)
    : d(std::make_unique<Impl>())
{
    d->worker = std::thread([impl = d.get()] { impl->run(); });
    if (threadName)
        pthread_setname_np(d->worker.native_handle(), threadName);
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
    {
        std::lock_guard guard(d->lock);
        d->jobs.push_back(std::move(job));
    }
    d->wake.notify_one();
}

void SerialQueue::sync(const Job& job)
{
    if (std::this_thread::get_id() == d->worker.get_id()) {
        job();
        return;
    }
    std::mutex doneLock;
    std::condition_variable doneWake;
    bool done = false;
    async([&] {
        job();
        std::lock_guard guard(doneLock);
        done = true;
        doneWake.notify_one();
    });
    std::unique_lock guard(doneLock);
    doneWake.wait(guard, [&] { return done; });
}

} // namespace tx
