// Background work of the tools, the browser, import and the interface: analyse off the main
// thread, then apply on the model's scheduler unless what asked for it is gone.
//
// BackgroundJobs is one process pool bounded by the processors this process may run on. A caller
// that must run fewer of its own jobs at once (two loudness measurements, one reframe analysis)
// queues them on a JobLane, which holds at most its limit of the pool's threads. Work that runs
// for minutes (an export, a caption job, a music preview's decoder) takes a LongJob instead
// (platform/sys/long_job.h): a thread of its own that its owner starts and joins, so it never holds a pool
// slot. Splitting one job over the processors is the work pool's parallelFor (platform/image/work_pool.h).
#pragma once

#include "platform/sys/scheduler.h"

#include <QObject>
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace tx {

// A flag the main thread raises to stop a job; the work reads it wherever it can stop early.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;
inline CancelFlag makeCancelFlag()
{
    return std::make_shared<std::atomic<bool>>(false);
}

// Whether a job's result is still wanted. The owner test runs on the scheduler's thread just before
// apply (a QObject or a weak owner may only be asked there); the cancel flag is read on any thread,
// and a raised flag skips work not yet started as well as the apply.
class JobGuard {
public:
    // Always wanted.
    JobGuard() = default;
    // While the object lives.
    explicit JobGuard(const QObject* owner)
        : owner_([p = QPointer<const QObject>(owner)] { return !p.isNull(); })
    {
    }
    // While the owner holds its token.
    template <class T>
    explicit JobGuard(std::weak_ptr<T> owner)
        : owner_([w = std::move(owner)] { return !w.expired(); })
    {
    }
    // Also stopped by a raised flag.
    JobGuard withCancel(CancelFlag flag) const
    {
        JobGuard g = *this;
        g.cancel_ = std::move(flag);
        return g;
    }

    bool cancelled() const { return cancel_ && cancel_->load(); }
    // Scheduler's thread only.
    bool wanted() const { return !cancelled() && (!owner_ || owner_()); }

private:
    std::function<bool()> owner_;
    CancelFlag cancel_;
};

class BackgroundJobs {
public:
    using Task = std::function<void()>;

    // threads: at most this many jobs run at once (at least 1).
    explicit BackgroundJobs(int threads);
    // Jobs not yet started are dropped; the running ones are waited for.
    ~BackgroundJobs();
    BackgroundJobs(const BackgroundJobs&) = delete;
    BackgroundJobs& operator=(const BackgroundJobs&) = delete;

    // The process pool: one thread per usable processor. It shuts down as the Qt application object
    // goes: its threads may hold Qt's per-thread data (font caches of a picture drawn off the main
    // thread), which must be released while Qt still stands.
    static BackgroundJobs& shared();

    // Drops the jobs not yet started, waits for the running ones and ends the threads; later jobs
    // are dropped. Called by the destructor; more calls do nothing.
    void shutdown();

    int threadCount() const { return int(workers_.size()); }

    // Queues work; returns at once. An exception leaving work is dropped with the job.
    void start(Task work);

    // Runs work on the pool, then apply with its result on the scheduler while the guard still
    // wants it. work returns a value (passed to apply) or nothing (apply takes no argument).
    template <class Work, class Apply> void run(Work work, Scheduler& back, JobGuard guard, Apply apply)
    {
        start(bind(std::move(work), back, std::move(guard), std::move(apply)));
    }

    // Blocks until nothing is queued or running: shutdown and tests.
    void waitForDone();

    // The pool job of run(), for a JobLane to queue as well.
    template <class Work, class Apply>
    static Task bind(Work work, Scheduler& back, JobGuard guard, Apply apply)
    {
        return [work = std::move(work), back = &back, guard = std::move(guard),
                   apply = std::move(apply)]() mutable {
            if (guard.cancelled())
                return;
            using R = std::invoke_result_t<Work&>;
            if constexpr (std::is_void_v<R>) {
                work();
                back->post([guard, apply = std::move(apply)]() mutable {
                    if (guard.wanted())
                        apply();
                });
            } else {
                back->post([guard, apply = std::move(apply), result = work()]() mutable {
                    if (guard.wanted())
                        apply(std::move(result));
                });
            }
        };
    }

private:
    void workerLoop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Task> queue_;
    int running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

// At most `limit` of one caller's jobs at once on a pool; the rest wait in order. Destruction
// waits for the lane's jobs, queued ones included; the pool must outlive the lane.
class JobLane {
public:
    explicit JobLane(int limit, BackgroundJobs& pool = BackgroundJobs::shared());
    ~JobLane();
    JobLane(const JobLane&) = delete;
    JobLane& operator=(const JobLane&) = delete;

    int limit() const;
    void start(BackgroundJobs::Task work);
    template <class Work, class Apply> void run(Work work, Scheduler& back, JobGuard guard, Apply apply)
    {
        start(BackgroundJobs::bind(std::move(work), back, std::move(guard), std::move(apply)));
    }
    // Drops the lane's jobs not yet started; the running ones carry on.
    void clear();
    // Blocks until the lane's jobs have all run.
    void waitForDone();

private:
    struct State;
    std::shared_ptr<State> state_;
    BackgroundJobs& pool_;
};

} // namespace tx
