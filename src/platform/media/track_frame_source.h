// Decoded frames of one composition video track, read ahead on the shared DecodingPool. A consumer
// (player, export, image generator) asks for the frame at a composition time; frames along the
// composition's frame grid from the last position are decoded before they are asked for. Asking
// for a time behind or far ahead repositions the read-ahead there. With random access, a
// repositioned read-ahead decodes only the frame asked for until a later frame within reach is
// asked for too (a still frame or a seek needs no more), then `ahead` frames.
//
// Decoders stay open for the sources of the track's recent segments, so that moving back and forth
// across a cut (playback, scrubbing) reopens nothing. A consumer that reads the track once from
// start to end (an export) asks for sequential access instead: a source's decoder, with its
// converted frames, is closed as soon as the read-ahead moves on to another source, so the memory
// held stays that of one source however many clips the track has. A sequential reader also opens
// the next clip's decoder and decodes up to its in-point on another worker before the clip
// starts. A decoder it moves on from while any sequential reader (itself included) still has a
// clip of that media ahead is left on the DecoderShelf, positioned where it stopped, and a later
// clip whose in-point lies at or just after that position continues with it instead of seeking a
// new one (cuts taken in turn from several recordings, on one track or alternating between two).
// When the last sequential reader goes, the memory the render pools keep is released.
//
// The reader of a real-time playback (random access, with Playback) bounds its read-ahead in
// bytes rather than frames and decodes with the decoding pool's share of frame threads, what a
// 30 fps playback needs; every other reader keeps the decoder's own choice (every core for a 4K
// stream, an export's bottleneck).
//
// Sequential readers of one export may share a SharedFrameStore: a frame another reader has
// decoded (an overlapping clip of the same media on another track) is taken from it instead of
// decoded again, and no decoder is prepared for the stretch of a clip that the store will supply.
#pragma once

#include "platform/media/composition_track.h"
#include "platform/media/media_error.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/video_stream_decoder.h"

#include <QSize>
#include <cstdint>
#include <memory>
#include <optional>

namespace tx {

class SharedFrameStore;

class TrackFrameSource {
public:
    enum class Access { random, sequential };
    // A playback's reader (random access only): the frames decoded ahead hold about `aheadBytes`
    // (each as PlayerReadAhead::frameBytes measures the frames decoded last), never fewer than
    // `least` while playback reads ahead nor more than `ahead`.
    struct Playback {
        std::int64_t aheadBytes = 0;
        int least = 1;
    };

    // The track's segments are copied; `ahead` frames are decoded in advance. Frames larger than
    // `maximumFrameSize` (when not empty) are decoded straight to a size that fits it as `fit` says
    // (fitting a frame, a picture shown a quarter turn round fits it upright).
    // `store` (sequential access only) is shared with the other readers of the export, `reader`
    // being the number store->addTrack gave this track; every track is added before any is read.
    TrackFrameSource(const CompositionTrack& track, MediaTime frameDuration, int ahead = 6,
        QSize maximumFrameSize = {}, Access access = Access::random,
        std::shared_ptr<SharedFrameStore> store = nullptr, int reader = -1,
        std::optional<Playback> playback = std::nullopt, SourceFit fit = SourceFit::within);
    ~TrackFrameSource();
    TrackFrameSource(const TrackFrameSource&) = delete;
    TrackFrameSource& operator=(const TrackFrameSource&) = delete;

    std::int32_t trackID() const;

    // The frame shown at t, waiting for it to be decoded. Null in a gap, past the end, or when the
    // source cannot be decoded (then *error says why). Thread-safe.
    PixelBufferRef frameAt(MediaTime t, MediaError* error = nullptr);
    // The frame at t only if it is decoded already; otherwise starts decoding towards t and
    // returns nothing. For threads that must not wait.
    std::optional<PixelBufferRef> tryFrameAt(MediaTime t);
    // Moves the read-ahead to start at t (a seek), dropping frames decoded for elsewhere.
    void prefetch(MediaTime t);
    // Frames decoded ahead and not handed out yet, the one last handed out included. Thread-safe.
    int readyFrames() const;

    // Decoders that sequential readers have left on the shelf for a later clip of the same media
    // (none once the last sequential reader is gone). Any thread.
    static int parkedDecoders();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tx
