// The custom compositor protocol. The media layer makes one compositor per player item, export or
// image generator (from the video composition's factory), tells it the render context, then asks
// for frames with asynchronous requests from its own threads, several in flight at once.
#pragma once

#include <memory>

namespace tx {

class AsynchronousVideoCompositionRequest;
class VideoRenderContext;

class VideoCompositor {
public:
    virtual ~VideoCompositor() = default;
    // Before the first request and whenever the output size changes. Any thread.
    virtual void renderContextChanged(std::shared_ptr<VideoRenderContext> context) = 0;
    // Must return quickly; the request is finished later, on any thread, exactly once.
    virtual void startRequest(std::shared_ptr<AsynchronousVideoCompositionRequest> request) = 0;
    // Finish every request not yet finished as cancelled.
    virtual void cancelAllPendingVideoCompositionRequests() = 0;
};

} // namespace tx
