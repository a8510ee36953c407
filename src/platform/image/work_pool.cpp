#include "platform/image/work_pool.h"

#include "platform/sys/processors.h"

#include <atomic>
#include <exception>

namespace tx {

struct WorkPool::Job {
    const std::function<void(int)>* fn = nullptr;
    int count = 0;
    std::atomic<int> next {0};
    std::atomic<int> done {0};
    std::atomic<bool> failed {false};
    std::mutex mutex;
    std::condition_variable finished;
    std::exception_ptr error; // the first item's exception, under mutex
};

WorkPool::WorkPool(int threads)
{
    for (int i = 0; i < threads; ++i)
        workers_.emplace_back([this] { workerLoop(); });
}

WorkPool::~WorkPool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_)
        t.join();
}

WorkPool& WorkPool::shared()
{
    static WorkPool pool(usableProcessors() - 1);
    return pool;
}

void WorkPool::runSome(Job& job)
{
    for (;;) {
        const int i = job.next.fetch_add(1, std::memory_order_relaxed);
        if (i >= job.count)
            return;
        // After a failure the remaining items are only counted: the caller gets the first
        // exception once every item is accounted for, and no worker thread ever ends with one.
        if (!job.failed.load(std::memory_order_relaxed)) {
            try {
                (*job.fn)(i);
            } catch (...) {
                std::lock_guard lock(job.mutex);
                if (!job.error)
                    job.error = std::current_exception();
                job.failed.store(true, std::memory_order_relaxed);
            }
        }
        if (job.done.fetch_add(1, std::memory_order_acq_rel) + 1 == job.count) {
            std::lock_guard lock(job.mutex);
            job.finished.notify_all();
        }
    }
}

void WorkPool::workerLoop()
{
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_)
                return;
            job = jobs_.front();
            // A job whose indices are all handed out leaves the queue; its last items may still run.
            if (job->next.load(std::memory_order_relaxed) >= job->count - 1)
                jobs_.pop_front();
        }
        runSome(*job);
    }
}

void WorkPool::parallelFor(int count, const std::function<void(int)>& fn)
{
    if (count <= 0)
        return;
    if (count == 1 || workers_.empty()) {
        for (int i = 0; i < count; ++i)
            fn(i);
        return;
    }
    auto job = std::make_shared<Job>();
    job->fn = &fn;
    job->count = count;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(job);
    }
    const int helpers = std::min<int>(count - 1, int(workers_.size()));
    for (int i = 0; i < helpers; ++i)
        wake_.notify_one();
    runSome(*job);
    {
        std::unique_lock lock(job->mutex);
        job->finished.wait(lock, [&] { return job->done.load(std::memory_order_acquire) == count; });
    }
    // Remove the job if no worker did (all items ran here).
    {
        std::lock_guard lock(mutex_);
        for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
            if (*it == job) {
                jobs_.erase(it);
                break;
            }
        }
    }
    std::lock_guard lock(job->mutex);
    if (job->error)
        std::rethrow_exception(job->error);
}

} // namespace tx
