/*
 * Carries one frame request to a compositor and reports its outcome through a completion callback.
 * Both finish() forms, finishCancelledRequest() and the destructor compete through claim(), and
 * only the winner may call back. The callback runs directly on the thread that finishes or
 * destroys the request.
 */
#include "platform/media/asynchronous_video_composition_request.h"

#include "platform/media/video_composition_instruction.h"
#include "platform/media/video_render_context.h"

namespace tx {

AsynchronousVideoCompositionRequest::AsynchronousVideoCompositionRequest(MediaTime time,
    std::shared_ptr<const VideoCompositionInstruction> instruction,
    std::map<std::int32_t, PixelBufferRef> sources, std::shared_ptr<VideoRenderContext> context,
    Completion completion)
    : time_(time)
    , instruction_(std::move(instruction))
    , sources_(std::move(sources))
    , context_(std::move(context))
    , completion_(std::move(completion))
{
}

AsynchronousVideoCompositionRequest::~AsynchronousVideoCompositionRequest()
{
    // A compositor that drops a request without finishing it must not stall its caller.
    if (claim() && completion_)
        completion_(time_, Result {Outcome::cancelled, {}, {}});
}

std::vector<std::int32_t> AsynchronousVideoCompositionRequest::sourceTrackIDs() const
{
    std::vector<std::int32_t> ids;
    // The map is ordered by key, so the IDs come out ascending.
    for (const auto& [id, buf] : sources_)
        ids.push_back(id);
    return ids;
}

PixelBufferRef AsynchronousVideoCompositionRequest::sourceFrame(std::int32_t trackID) const
{
    auto it = sources_.find(trackID);
    return it == sources_.end() ? nullptr : it->second;
}

bool AsynchronousVideoCompositionRequest::claim()
{
    bool expected = false;
    // The exchange is atomic: of several threads, one turns false into true and gets true, and the
    // others get false.
    return done_.compare_exchange_strong(expected, true);
}

void AsynchronousVideoCompositionRequest::finish(PixelBufferRef composed)
{
    if (!claim())
        return;
    // A null frame uses up the claim as well and is reported as a failure, so a later finish()
    // with a real frame is ignored.
    if (!composed) {
        if (completion_)
            completion_(time_,
                Result {Outcome::failed, {},
                    MediaError::make(MediaError::invalidArgument, QStringLiteral("No frame was composed."))});
        return;
    }
    if (completion_)
        completion_(time_, Result {Outcome::composed, std::move(composed), {}});
}

void AsynchronousVideoCompositionRequest::finish(const MediaError& error)
{
    // claim() comes first in the test, so the request counts as finished even without a callback.
    if (claim() && completion_)
        completion_(time_, Result {Outcome::failed, {}, error});
}

void AsynchronousVideoCompositionRequest::finishCancelledRequest()
{
    if (claim() && completion_)
        completion_(time_, Result {Outcome::cancelled, {}, {}});
}

} // namespace tx
