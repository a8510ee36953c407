// The compositor used when a video composition names none: shows the first required source track
// that has a frame, fitted into the render size, over black. Synchronous.
#pragma once

#include "platform/media/video_compositor.h"

#include <memory>
#include <mutex>

namespace tx {

class DefaultVideoCompositor : public VideoCompositor {
public:
    void renderContextChanged(std::shared_ptr<VideoRenderContext> context) override;
    void startRequest(std::shared_ptr<AsynchronousVideoCompositionRequest> request) override;
    void cancelAllPendingVideoCompositionRequests() override { }

private:
    std::mutex mutex_;
    std::shared_ptr<VideoRenderContext> context_;
};

} // namespace tx
