// A custom compositor for tests: copies the first source frame of each request into a new buffer
// on a worker thread of its own, asynchronously, and honours cancellation.
#pragma once

#include "platform/media/asynchronous_video_composition_request.h"
#include "platform/media/video_compositor.h"
#include "platform/media/video_render_context.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace tx::test::media {

// Requests move from the caller's thread to worker_ through queue_, and mutex_ guards the queue,
// the context and the stop flag. run() takes the oldest request and composes it with the lock
// released, so new requests and cancellation need not wait for the copying. Cancelling finishes
// what is still queued; a request the worker has already taken is finished by compose(). A render
// context must be set before a request is composed, or that request ends with an error.
class PassThroughCompositor : public VideoCompositor {
public:
    PassThroughCompositor()
        : worker_([this] { run(); })
    {
    }
    ~PassThroughCompositor() override
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        cv_.notify_all();
        worker_.join();
    }

    void renderContextChanged(std::shared_ptr<VideoRenderContext> context) override
    {
        std::lock_guard lock(mutex_);
        context_ = std::move(context);
    }
    void startRequest(std::shared_ptr<AsynchronousVideoCompositionRequest> request) override
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(request));
        cv_.notify_all();
    }
    void cancelAllPendingVideoCompositionRequests() override
    {
        std::lock_guard lock(mutex_);
        for (auto& r : queue_)
            r->finishCancelledRequest();
        queue_.clear();
    }

    std::atomic<int> composed {0};

private:
    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            cv_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (stop_)
                return;
            auto req = std::move(queue_.front());
            queue_.pop_front();
            // Taken under the lock and held as a shared reference, so a context change during
            // compose() affects later requests only.
            auto ctx = context_;
            lock.unlock();
            compose(*req, ctx);
            lock.lock();
        }
    }
    void compose(AsynchronousVideoCompositionRequest& req, const std::shared_ptr<VideoRenderContext>& ctx)
    {
        if (!ctx) {
            req.finish(MediaError::make(1, "no render context"));
            return;
        }
        auto out = ctx->newPixelBuffer();
        out->fill(0xff000000u);
        // Tracks without a frame are passed over; the first that has one ends the search, and with
        // none the output stays opaque black.
        for (auto id : req.sourceTrackIDs())
            if (auto src = req.sourceFrame(id)) {
                // Bytes per row at four a pixel: a 320-wide source in a 640-wide output copies
                // 1280, leaving the rest black.
                const int w = std::min(src->width(), out->width()) * 4;
                for (int y = 0; y < std::min(src->height(), out->height()); ++y)
                    std::memcpy(out->row(y), src->row(y), std::size_t(w));
                break;
            }
        // Counted before finishing, so whoever is told of the finished frame already finds it in
        // the count.
        ++composed;
        req.finish(std::move(out));
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::shared_ptr<AsynchronousVideoCompositionRequest>> queue_;
    std::shared_ptr<VideoRenderContext> context_;
    bool stop_ = false;
    // Declared last because the thread starts in the constructor and uses the members above at
    // once.
    std::thread worker_;
};

} // namespace tx::test::media
