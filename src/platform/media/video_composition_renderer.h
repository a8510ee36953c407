// Draws frames of a composition through its video composition: for a composition time it finds
// the instruction (a frame time that rounding left just outside every instruction, between two or
// past the last, takes the nearest one less than a frame away), waits for the decoded frames of
// the instruction's source tracks (each track decodes ahead in the shared decoding pool, see
// TrackFrameSource), and hands an asynchronous request to the custom compositor. The player, the
// export session and the image generator pull frames this way; callers keep 2 to 4 requests in
// flight.
//
// Lifetime: a request's completion refers only to a small counter of outstanding requests, never
// to the renderer or its compositor. The renderer's owner therefore drops the compositor on its
// own thread, once every request it was given has returned, and never on the compositor's worker
// (so a compositor may join its worker thread in its destructor).
#pragma once

#include "platform/media/asynchronous_video_composition_request.h"
#include "platform/media/composition.h"
#include "platform/media/track_frame_source.h"
#include "platform/media/video_composition.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tx {

class VideoCompositor;

class VideoCompositionRenderer {
public:
    using Result = AsynchronousVideoCompositionRequest::Result;
    using Completion = AsynchronousVideoCompositionRequest::Completion;

    // Source frames larger than `maximumSourceSize` (when not empty) are decoded straight to a size
    // that fits it as `fit` says, for pictures drawn small. `access` is how the tracks are read (sequential:
    // once from start to end, each source's decoder closed once passed). `undrawnTrackIDs` are
    // tracks the compositor never reads (a base track that only makes every frame a request):
    // nothing of them is decoded, and requests carry no frame for them, as in a gap. `playback`
    // (random access): every track is read for a real-time playback, within that bound each.
    VideoCompositionRenderer(std::shared_ptr<const Composition> composition,
        VideoComposition videoComposition, int decodeAhead = 6, QSize maximumSourceSize = {},
        TrackFrameSource::Access access = TrackFrameSource::Access::random,
        const std::vector<std::int32_t>& undrawnTrackIDs = {},
        std::optional<TrackFrameSource::Playback> playback = std::nullopt, SourceFit fit = SourceFit::within);
    // Cancels what the compositor still holds and waits, without a time limit, until every
    // request has finished and its `done` has returned; then destroys the compositor here.
    ~VideoCompositionRenderer();
    VideoCompositionRenderer(const VideoCompositionRenderer&) = delete;
    VideoCompositionRenderer& operator=(const VideoCompositionRenderer&) = delete;

    const VideoComposition& videoComposition() const;
    std::shared_ptr<VideoCompositor> compositor() const;

    // Gathers t's source frames (blocking while they decode) and starts the compositor's request;
    // a source that fails to decode fails the request with its error.
    // `done` runs exactly once, on whichever thread the compositor finishes on.
    void requestFrame(MediaTime t, Completion done);
    // As requestFrame, waiting for the result.
    Result renderFrame(MediaTime t);
    // Like requestFrame but never waits for decoding: a source frame that is not ready yet is
    // left out of the request (returns false when one was missing). For real-time callers.
    bool requestFrameWithoutWaiting(MediaTime t, Completion done);
    // Moves every track's read-ahead to t.
    void prefetch(MediaTime t);
    // Finishes every request the compositor still holds as cancelled.
    void cancelAllPending();
    // Requests started and not finished yet.
    int pendingRequests() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tx
