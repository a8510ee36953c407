#include "platform/media/video_composition_renderer.h"

#include "platform/media/default_video_compositor.h"
#include "platform/media/render_context.h"
#include "platform/media/track_frame_source.h"
#include "platform/media/video_compositor.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace tx {

struct VideoCompositionRenderer::Impl {
    std::shared_ptr<const Composition> composition;
    VideoComposition vc;
    std::shared_ptr<VideoCompositor> compositor;
    std::shared_ptr<RenderContext> context;
    std::map<std::int32_t, std::unique_ptr<TrackFrameSource>> sources;

    std::mutex mutex;
    std::condition_variable cv;
    int pending = 0;
};

VideoCompositionRenderer::VideoCompositionRenderer(std::shared_ptr<const Composition> composition,
    VideoComposition videoComposition, int decodeAhead, QSize maximumSourceSize)
    : d(std::make_shared<Impl>())
{
    d->composition = std::move(composition);
    d->vc = std::move(videoComposition);
    if (!d->vc.frameDuration.isValid() || d->vc.frameDuration.value <= 0)
        d->vc.frameDuration = {1, 30};
    if (d->vc.customVideoCompositorFactory)
        d->compositor = d->vc.customVideoCompositorFactory();
    if (!d->compositor)
        d->compositor = std::make_shared<DefaultVideoCompositor>();
    d->context = std::make_shared<RenderContext>(d->vc.renderSize);
    d->compositor->renderContextChanged(d->context);
    // One frame source per video track any instruction asks for.
    for (const auto& ins : d->vc.instructions) {
        if (!ins || !ins->requiredSourceTrackIDs)
            continue;
        for (auto id : *ins->requiredSourceTrackIDs) {
            if (d->sources.count(id))
                continue;
            const CompositionTrack* tr = d->composition ? d->composition->track(id) : nullptr;
            if (tr && tr->mediaType() == MediaType::video)
                d->sources[id] = std::make_unique<TrackFrameSource>(
                    *tr, d->vc.frameDuration, decodeAhead, maximumSourceSize);
        }
    }
}

VideoCompositionRenderer::~VideoCompositionRenderer()
{
    cancelAllPending();
    std::unique_lock lock(d->mutex);
    // Requests hold only the shared state, so a compositor that finishes late is harmless; still,
    // give it a moment so buffers return to their pools in order.
    d->cv.wait_for(lock, std::chrono::seconds(5), [&] { return d->pending == 0; });
}

const VideoComposition& VideoCompositionRenderer::videoComposition() const
{
    return d->vc;
}
std::shared_ptr<VideoCompositor> VideoCompositionRenderer::compositor() const
{
    return d->compositor;
}

namespace {

void start(const std::shared_ptr<VideoCompositionRenderer::Impl>& d, MediaTime t,
    std::shared_ptr<const VideoCompositionInstruction> ins, std::map<std::int32_t, PixelBufferRef> frames,
    VideoCompositionRenderer::Completion done)
{
    {
        std::lock_guard lock(d->mutex);
        ++d->pending;
    }
    std::weak_ptr<VideoCompositionRenderer::Impl> weak = d;
    auto completion = [weak, done = std::move(done)](MediaTime time, VideoCompositionRenderer::Result r) {
        if (done)
            done(time, std::move(r));
        if (auto s = weak.lock()) {
            std::lock_guard lock(s->mutex);
            --s->pending;
            s->cv.notify_all();
        }
    };
    auto request = std::make_shared<AsynchronousVideoCompositionRequest>(
        t, std::move(ins), std::move(frames), d->context, std::move(completion));
    d->compositor->startRequest(std::move(request));
}

} // namespace

void VideoCompositionRenderer::requestFrame(MediaTime t, Completion done)
{
    auto ins = d->vc.instructionAt(t);
    if (!ins) {
        done(t,
            Result {AsynchronousVideoCompositionRequest::Outcome::failed, {},
                MediaError::make(MediaError::invalidArgument,
                    QStringLiteral("No video composition instruction covers %1 s.").arg(t.seconds()))});
        return;
    }
    std::map<std::int32_t, PixelBufferRef> frames;
    if (ins->requiredSourceTrackIDs)
        for (auto id : *ins->requiredSourceTrackIDs) {
            auto it = d->sources.find(id);
            MediaError sourceError; // stays empty for a gap
            frames[id] = it == d->sources.end() ? nullptr : it->second->frameAt(t, &sourceError);
            if (!frames[id] && !sourceError.domain.isEmpty()) {
                // A source that cannot be decoded (a damaged file) fails the frame rather than
                // being drawn as a gap.
                done(t, Result {AsynchronousVideoCompositionRequest::Outcome::failed, {}, sourceError});
                return;
            }
        }
    start(d, t, std::move(ins), std::move(frames), std::move(done));
}

bool VideoCompositionRenderer::requestFrameWithoutWaiting(MediaTime t, Completion done)
{
    auto ins = d->vc.instructionAt(t);
    if (!ins) {
        requestFrame(t, std::move(done));
        return true;
    }
    bool complete = true;
    std::map<std::int32_t, PixelBufferRef> frames;
    if (ins->requiredSourceTrackIDs)
        for (auto id : *ins->requiredSourceTrackIDs) {
            auto it = d->sources.find(id);
            if (it == d->sources.end()) {
                frames[id] = nullptr;
                continue;
            }
            auto f = it->second->tryFrameAt(t);
            complete = complete && f.has_value();
            frames[id] = f ? *f : nullptr;
        }
    start(d, t, std::move(ins), std::move(frames), std::move(done));
    return complete;
}

VideoCompositionRenderer::Result VideoCompositionRenderer::renderFrame(MediaTime t)
{
    std::mutex m;
    std::condition_variable cv;
    std::optional<Result> out;
    requestFrame(t, [&](MediaTime, Result r) {
        std::lock_guard lock(m);
        out = std::move(r);
        cv.notify_all();
    });
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return out.has_value(); });
    return std::move(*out);
}

void VideoCompositionRenderer::prefetch(MediaTime t)
{
    for (auto& [id, src] : d->sources)
        src->prefetch(t);
}

void VideoCompositionRenderer::cancelAllPending()
{
    d->compositor->cancelAllPendingVideoCompositionRequests();
}

int VideoCompositionRenderer::pendingRequests() const
{
    std::lock_guard lock(d->mutex);
    return d->pending;
}

} // namespace tx
