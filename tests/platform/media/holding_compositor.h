// A custom compositor for lifetime and cancel tests. Requests before `holdFrom` (composition
// seconds) are composed at once; later ones are held until the test releases them, so a test
// stops a render at a known frame instead of racing a clock. Like most compositors it finishes
// requests on a worker thread of its own and joins that thread in its destructor; a destructor
// that runs on that worker is recorded in the probe (and the thread detached) rather than
// aborting the test.
#pragma once

#include "platform/media/asynchronous_video_composition_request.h"
#include "platform/media/video_compositor.h"
#include "platform/media/video_render_context.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace tx::test::media {

class HoldingCompositor : public VideoCompositor {
public:
    // Outlives the compositor, so a test can see how it ended.
    struct Probe {
        std::atomic<bool> destroyed {false};
        std::atomic<bool> destroyedOnItsWorker {false};
        std::atomic<int> cancelCalls {0};
        std::atomic<int> finished {0}; // requests finished, whatever the outcome
    };

    explicit HoldingCompositor(
        double holdFrom = 0.0, std::shared_ptr<Probe> probe = std::make_shared<Probe>())
        : holdFrom_(holdFrom)
        , probe_(std::move(probe))
        , worker_([this] { run(); })
    {
    }

    ~HoldingCompositor() override
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        if (worker_.get_id() == std::this_thread::get_id()) {
            probe_->destroyedOnItsWorker = true;
            worker_.detach();
        } else {
            worker_.join();
        }
        // Whatever is still held ends as cancelled (the request does so when dropped).
        probe_->destroyed = true;
    }

    const std::shared_ptr<Probe>& probe() const { return probe_; }

    // While set, a cancel leaves the held requests to finish when released, as with a compositor
    // that completes the frames it has started before honouring a cancel; every request that
    // comes after the cancel is turned away (finished as cancelled).
    void setFinishesHeldFramesBeforeCancelling(bool on)
    {
        std::lock_guard lock(mutex_);
        slowToCancel_ = on;
    }
    // Runs on the thread of the first cancel, before the cancel does anything.
    void setOnFirstCancel(std::function<void()> fn)
    {
        std::lock_guard lock(mutex_);
        onFirstCancel_ = std::move(fn);
    }

    void renderContextChanged(std::shared_ptr<VideoRenderContext> context) override
    {
        std::lock_guard lock(mutex_);
        context_ = std::move(context);
    }

    void startRequest(std::shared_ptr<AsynchronousVideoCompositionRequest> request) override
    {
        std::lock_guard lock(mutex_);
        if (windingDown_)
            work_.push_back({std::move(request), false});
        else if (request->compositionTime().seconds() >= holdFrom_)
            held_.push_back(std::move(request));
        else
            work_.push_back({std::move(request), true});
        changed_.notify_all();
    }

    void cancelAllPendingVideoCompositionRequests() override
    {
        std::function<void()> first;
        {
            std::lock_guard lock(mutex_);
            first.swap(onFirstCancel_);
        }
        ++probe_->cancelCalls;
        if (first)
            first();
        std::lock_guard lock(mutex_);
        if (slowToCancel_) {
            windingDown_ = true;
            return;
        }
        for (auto& r : work_)
            r.compose = false;
        for (auto& r : held_)
            work_.push_back({std::move(r), false});
        held_.clear();
        changed_.notify_all();
    }

    // Blocks until `count` requests are held; false when that did not happen within a generous
    // bound (a broken render must fail the test, not hang it).
    bool waitUntilHolding(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return held_.size() >= count; });
    }
    std::vector<double> heldTimes() const
    {
        std::lock_guard lock(mutex_);
        std::vector<double> times;
        for (const auto& r : held_)
            times.push_back(r->compositionTime().seconds());
        return times;
    }
    // Composes the `count` oldest held requests, on the worker thread.
    void release(std::size_t count = std::numeric_limits<std::size_t>::max())
    {
        std::lock_guard lock(mutex_);
        for (; count > 0 && !held_.empty(); --count) {
            work_.push_back({std::move(held_.front()), true});
            held_.pop_front();
        }
        changed_.notify_all();
    }

private:
    struct Work {
        std::shared_ptr<AsynchronousVideoCompositionRequest> request;
        bool compose = true; // false: finish as cancelled
    };

    void run()
    {
        const auto probe = probe_; // still there if finishing a request destroyed this compositor
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stop_ || !work_.empty(); });
            if (stop_)
                return;
            Work w = std::move(work_.front());
            work_.pop_front();
            auto context = context_;
            lock.unlock();
            if (w.compose && context) {
                auto out = context->newPixelBuffer();
                out->fill(0xff202020u);
                w.request->finish(std::move(out));
            } else {
                w.request->finishCancelledRequest();
            }
            ++probe->finished;
            if (probe->destroyedOnItsWorker) {
                lock.release(); // the mutex is gone with the compositor
                return;
            }
            w.request.reset();
            lock.lock();
        }
    }

    const double holdFrom_;
    std::shared_ptr<Probe> probe_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<AsynchronousVideoCompositionRequest>> held_;
    std::deque<Work> work_;
    std::shared_ptr<VideoRenderContext> context_;
    std::function<void()> onFirstCancel_;
    bool slowToCancel_ = false;
    bool windingDown_ = false; // cancelled while slow to cancel
    bool stop_ = false;
    std::thread worker_; // last: starts once everything above is built
};

} // namespace tx::test::media
