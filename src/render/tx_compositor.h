// The program's own video compositor: the media layer makes one per player item, export or image
// generator and asks it for frames through asynchronous requests. Each request is drawn on one of
// the compositor's render threads (at most `lanes` at once, the rest wait in order): the project
// comes from the request's instruction when the build pinned one (exports), else from the live
// project without waiting for its lock; the frame renderer builds the picture from it and the
// request's source frames, which is rendered into a BGRA buffer of the render context's pool and
// handed back; the time taken goes to the render meter. A frame that an encoder can make from the
// source frames' YUV pictures (one whole frame, a plain dissolve of two, a picture in picture) is
// handed back carrying them, its BGRA pixels drawn only when something reads them.
//
// Render threads never wait for the live project's lock and never free a project value.
#pragma once

#include "editor/live_project.h"
#include "platform/image/image_renderer.h"
#include "platform/media/video_compositor.h"
#include "platform/sys/long_job.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace tx {

class Clock;
class FrameRenderer;
class VideoRenderContext;
class RenderMeter;

class TXCompositor : public VideoCompositor {
public:
    struct Options {
        LiveProject* live = nullptr; // null: LiveProject::shared()
        std::shared_ptr<const FrameRenderer> renderer; // null: FrameRenderer::current()
        RenderMeter* meter = nullptr; // null: frames are not metered
        int lanes = 0; // 0 or less: TXCompositor::lanes()
        const Clock* clock = nullptr; // for the render time; null: the system clock
    };

    // The compositor of builds: the shared live project, the current renderer, the shared meter.
    TXCompositor();
    explicit TXCompositor(Options options);
    // Joins the render threads; requests still waiting are finished as cancelled. Never call it
    // on one of this compositor's own render threads.
    ~TXCompositor() override;
    TXCompositor(const TXCompositor&) = delete;
    TXCompositor& operator=(const TXCompositor&) = delete;

    // Waits for the frames being drawn, then swaps the context.
    void renderContextChanged(std::shared_ptr<VideoRenderContext> context) override;
    void startRequest(std::shared_ptr<AsynchronousVideoCompositionRequest> request) override;
    // Every request started before this call and not yet being drawn is finished as cancelled;
    // requests started afterwards are drawn.
    void cancelAllPendingVideoCompositionRequests() override;

    int laneCount() const { return int(threads_.size()); }
    RenderMeter* meter() const { return meter_; }

    // Frames drawn at once by one compositor: max(2, min(physical cores / 3, 4)), of the cores read
    // once from the system's CPU topology the share the process's affinity mask leaves.
    static int lanes();
    // Distinct (package, core) pairs under a folder laid out like /sys/devices/system/cpu; 0 when
    // it cannot be read.
    static int physicalCores(const QString& cpuFolder = QStringLiteral("/sys/devices/system/cpu"));

    // The error of a request that has no render context or no output buffer.
    static inline const QString errorDomain = QStringLiteral("Tavrix");

private:
    struct Job {
        std::uint64_t seq;
        std::shared_ptr<AsynchronousVideoCompositionRequest> request;
    };

    void work();
    void draw(AsynchronousVideoCompositionRequest& request);
    LiveProject::Snapshot liveProject();
    LiveProject::RoutesSnapshot liveRoutes();

    LiveProject& live_;
    std::shared_ptr<const FrameRenderer> renderer_;
    RenderMeter* meter_;
    const Clock& clock_;
    ImageRenderer imageRenderer_;

    std::shared_mutex contextLock_; // shared while a frame is drawn, exclusive to swap the context
    std::shared_ptr<VideoRenderContext> context_;

    // The last values taken from the live project, used while its lock is busy. Replacing one here
    // never frees it: the live project keeps every value it replaced until readers let go.
    std::mutex lastLock_;
    LiveProject::Snapshot lastProject_;
    LiveProject::RoutesSnapshot lastRoutes_;

    std::mutex queueLock_;
    std::condition_variable queueReady_;
    std::deque<Job> queue_; // guarded by queueLock_
    std::uint64_t nextSeq_ = 0; // guarded by queueLock_
    std::uint64_t cancelBelow_ = 0; // guarded by queueLock_: jobs numbered below are cancelled
    bool stopping_ = false; // guarded by queueLock_
    // Render threads of its own: frames in flight must never queue behind background analyses.
    std::vector<std::unique_ptr<LongJob>> threads_;
};

} // namespace tx
