// One frame asked of a compositor: the composition time, the instruction in force, the decoded
// source frames by composition track, and one way to finish it. Finishing happens exactly once;
// later calls are ignored. Any thread.
#pragma once

#include "platform/media/media_error.h"
#include "platform/media/media_time.h"
#include "platform/media/pixel_buffer.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tx {

class VideoRenderContext;
class VideoCompositionInstruction;

class AsynchronousVideoCompositionRequest {
public:
    enum class Outcome { composed, failed, cancelled };
    struct Result {
        Outcome outcome = Outcome::cancelled;
        PixelBufferRef buffer; // composed
        std::optional<MediaError> error; // failed
    };
    using Completion = std::function<void(MediaTime, Result)>;

    AsynchronousVideoCompositionRequest(MediaTime time,
        std::shared_ptr<const VideoCompositionInstruction> instruction,
        std::map<std::int32_t, PixelBufferRef> sources, std::shared_ptr<VideoRenderContext> context,
        Completion completion);
    ~AsynchronousVideoCompositionRequest();

    MediaTime compositionTime() const { return time_; }
    const std::shared_ptr<const VideoCompositionInstruction>& videoCompositionInstruction() const
    {
        return instruction_;
    }
    std::shared_ptr<VideoRenderContext> renderContext() const { return context_; }
    std::vector<std::int32_t> sourceTrackIDs() const;
    // The decoded frame of a composition video track at this time; null when the track shows
    // nothing here (a gap, or not a required track).
    PixelBufferRef sourceFrame(std::int32_t trackID) const;

    void finish(PixelBufferRef composed);
    void finish(const MediaError& error);
    void finishCancelledRequest();
    bool isFinished() const { return done_.load(); }

private:
    bool claim();

    MediaTime time_;
    std::shared_ptr<const VideoCompositionInstruction> instruction_;
    std::map<std::int32_t, PixelBufferRef> sources_;
    std::shared_ptr<VideoRenderContext> context_;
    Completion completion_;
    std::atomic<bool> done_ {false};
};

} // namespace tx
