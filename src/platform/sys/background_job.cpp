#include "platform/sys/background_job.h"

#include "platform/sys/processors.h"

#include <QCoreApplication>
#include <algorithm>

namespace tx {

BackgroundJobs::BackgroundJobs(int threads)
{
    const int n = std::max(1, threads);
    workers_.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        workers_.emplace_back([this] { workerLoop(); });
}

BackgroundJobs::~BackgroundJobs()
{
    shutdown();
}

void BackgroundJobs::shutdown()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : workers_)
        if (t.joinable())
            t.join();
}

namespace {

// The shared pool's size; also has the pool shut down with the Qt application object.
int sharedPoolSize()
{
    qAddPostRoutine([] { BackgroundJobs::shared().shutdown(); });
    return usableProcessors();
}

} // namespace

BackgroundJobs& BackgroundJobs::shared()
{
    static BackgroundJobs pool(sharedPoolSize());
    return pool;
}

void BackgroundJobs::start(Task work)
{
    if (!work)
        return;
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        queue_.push_back(std::move(work));
    }
    wake_.notify_one();
}

void BackgroundJobs::waitForDone()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

void BackgroundJobs::workerLoop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_)
            return;
        Task task = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        lock.unlock();
        try {
            task();
        } catch (...) {
            // A job's failure is its own to report; the pool thread carries on.
        }
        task = nullptr; // its captures go before the job counts as done
        lock.lock();
        --running_;
        if (queue_.empty() && running_ == 0)
            idle_.notify_all();
    }
}

struct JobLane::State {
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<BackgroundJobs::Task> queue;
    int running = 0;
    int limit = 1;

    // Pool thread: runs the lane's jobs one after another while any wait, holding one slot.
    static void drain(const std::shared_ptr<State>& self)
    {
        std::unique_lock lock(self->mutex);
        while (!self->queue.empty()) {
            BackgroundJobs::Task task = std::move(self->queue.front());
            self->queue.pop_front();
            lock.unlock();
            try {
                task();
            } catch (...) {
                // As on the pool: the lane carries on with its next job.
            }
            task = nullptr;
            lock.lock();
        }
        --self->running;
        if (self->running == 0)
            self->idle.notify_all();
    }
};

JobLane::JobLane(int limit, BackgroundJobs& pool)
    : state_(std::make_shared<State>())
    , pool_(pool)
{
    state_->limit = std::max(1, limit);
}

JobLane::~JobLane()
{
    waitForDone();
}

int JobLane::limit() const
{
    return state_->limit;
}

void JobLane::start(BackgroundJobs::Task work)
{
    if (!work)
        return;
    bool more = false;
    {
        std::lock_guard lock(state_->mutex);
        state_->queue.push_back(std::move(work));
        if (state_->running < state_->limit) {
            ++state_->running;
            more = true;
        }
    }
    if (more)
        pool_.start([state = state_] { State::drain(state); });
}

void JobLane::clear()
{
    std::deque<BackgroundJobs::Task> dropped;
    {
        std::lock_guard lock(state_->mutex);
        dropped.swap(state_->queue);
    }
    // Their captures are released here, outside the lock.
}

void JobLane::waitForDone()
{
    std::unique_lock lock(state_->mutex);
    state_->idle.wait(lock, [this] { return state_->running == 0 && state_->queue.empty(); });
}

} // namespace tx
