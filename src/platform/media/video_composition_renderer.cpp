#include "platform/media/video_composition_renderer.h"

#include "platform/media/default_video_compositor.h"
#include "platform/media/shared_frame_store.h"
#include "platform/media/track_frame_source.h"
#include "platform/media/video_compositor.h"
#include "platform/media/video_render_context.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

namespace tx {

// Named, not file-local: VideoCompositionRenderer::Impl holds it, and a member of a class with
// external linkage must not have a type with internal linkage.
namespace video_composition_renderer_detail {

// Requests handed to the compositor and not yet returned. Co-owned by the renderer and by every
// request's completion, so a completion that runs late touches only this, never the renderer.
struct Outstanding {
    std::mutex mutex;
    std::condition_variable returned;
    int count = 0;
};

} // namespace video_composition_renderer_detail

struct VideoCompositionRenderer::Impl {
    std::shared_ptr<const Composition> composition;
    VideoComposition vc;
    std::shared_ptr<VideoCompositor> compositor;
    std::shared_ptr<VideoRenderContext> context;
    std::map<std::int32_t, std::unique_ptr<TrackFrameSource>> sources;
    using Outstanding = video_composition_renderer_detail::Outstanding;
    std::shared_ptr<Outstanding> outstanding = std::make_shared<Outstanding>();

    void start(MediaTime t, std::shared_ptr<const VideoCompositionInstruction> ins,
        std::map<std::int32_t, PixelBufferRef> frames, Completion done);
    std::shared_ptr<const VideoCompositionInstruction> instructionFor(MediaTime t) const;
};

// The instruction in force at t; else, for a frame time that rounding left between two
// instructions or just past the last one, the nearest instruction less than a frame away.
std::shared_ptr<const VideoCompositionInstruction> VideoCompositionRenderer::Impl::instructionFor(
    MediaTime t) const
{
    if (auto ins = vc.instructionAt(t))
        return ins;
    std::shared_ptr<const VideoCompositionInstruction> nearest;
    MediaTime best = vc.frameDuration;
    for (const auto& i : vc.instructions) {
        if (!i || i->timeRange.isEmpty())
            continue;
        const MediaTime distance = t < i->timeRange.start ? i->timeRange.start - t : t - i->timeRange.end();
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

VideoCompositionRenderer::VideoCompositionRenderer(std::shared_ptr<const Composition> composition,
    VideoComposition videoComposition, int decodeAhead, QSize maximumSourceSize,
    TrackFrameSource::Access access, const std::vector<std::int32_t>& undrawnTrackIDs,
    std::optional<TrackFrameSource::Playback> playback, SourceFit fit)
    : d(std::make_unique<Impl>())
{
    d->composition = std::move(composition);
    d->vc = std::move(videoComposition);
    if (!d->vc.frameDuration.isValid() || d->vc.frameDuration.value <= 0)
        d->vc.frameDuration = {1, 30};
    if (d->vc.customVideoCompositorFactory)
        d->compositor = d->vc.customVideoCompositorFactory();
    if (!d->compositor)
        d->compositor = std::make_shared<DefaultVideoCompositor>();
    d->context = std::make_shared<VideoRenderContext>(d->vc.renderSize, d->vc.drawnPlanes);
    d->compositor->renderContextChanged(d->context);
    // One frame source per video track any instruction asks for. Read once from start to end,
    // the tracks share what they decode of the same media, which the store must know of every
    // track before any is read.
    std::vector<std::pair<std::int32_t, const CompositionTrack*>> tracks;
    for (const auto& ins : d->vc.instructions) {
        if (!ins || !ins->requiredSourceTrackIDs)
            continue;
        for (auto id : *ins->requiredSourceTrackIDs) {
            const CompositionTrack* tr = d->composition ? d->composition->track(id) : nullptr;
            const bool undrawn
                = std::find(undrawnTrackIDs.begin(), undrawnTrackIDs.end(), id) != undrawnTrackIDs.end();
            if (tr && tr->mediaType() == MediaType::video && !undrawn
                && std::none_of(tracks.begin(), tracks.end(), [&](const auto& t) { return t.first == id; }))
                tracks.emplace_back(id, tr);
        }
    }
    std::shared_ptr<SharedFrameStore> store;
    std::vector<int> readers;
    if (access == TrackFrameSource::Access::sequential) {
        store = std::make_shared<SharedFrameStore>();
        for (const auto& [id, tr] : tracks)
            readers.push_back(store->addTrack(*tr));
    }
    for (std::size_t i = 0; i < tracks.size(); ++i)
        d->sources[tracks[i].first]
            = std::make_unique<TrackFrameSource>(*tracks[i].second, d->vc.frameDuration, decodeAhead,
                maximumSourceSize, access, store, store ? readers[i] : -1, playback, fit);
}

VideoCompositionRenderer::~VideoCompositionRenderer()
{
    cancelAllPending();
    {
        // However long the compositor takes: its worker may still be finishing a request, and
        // each request's `done` must have returned before its caller's state can go.
        std::unique_lock lock(d->outstanding->mutex);
        d->outstanding->returned.wait(lock, [&] { return d->outstanding->count == 0; });
    }
    // The read-ahead threads stop before the compositor goes, both here on the owner's thread.
    d->sources.clear();
    d->compositor.reset();
}

const VideoComposition& VideoCompositionRenderer::videoComposition() const
{
    return d->vc;
}
std::shared_ptr<VideoCompositor> VideoCompositionRenderer::compositor() const
{
    return d->compositor;
}

void VideoCompositionRenderer::Impl::start(MediaTime t,
    std::shared_ptr<const VideoCompositionInstruction> ins, std::map<std::int32_t, PixelBufferRef> frames,
    Completion done)
{
    {
        std::lock_guard lock(outstanding->mutex);
        ++outstanding->count;
    }
    // Runs on whichever thread finishes the request. The caller's callback, and everything it
    // captured, is gone before the request counts as returned.
    auto completion = [out = outstanding, done = std::move(done)](MediaTime time, Result r) mutable {
        if (auto fn = std::move(done))
            fn(time, std::move(r));
        std::lock_guard lock(out->mutex);
        --out->count;
        out->returned.notify_all();
    };
    auto request = std::make_shared<AsynchronousVideoCompositionRequest>(
        t, std::move(ins), std::move(frames), context, std::move(completion));
    compositor->startRequest(std::move(request));
}

void VideoCompositionRenderer::requestFrame(MediaTime t, Completion done)
{
    auto ins = d->instructionFor(t);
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
    d->start(t, std::move(ins), std::move(frames), std::move(done));
}

bool VideoCompositionRenderer::requestFrameWithoutWaiting(MediaTime t, Completion done)
{
    auto ins = d->instructionFor(t);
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
    d->start(t, std::move(ins), std::move(frames), std::move(done));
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
    std::lock_guard lock(d->outstanding->mutex);
    return d->outstanding->count;
}

} // namespace tx
