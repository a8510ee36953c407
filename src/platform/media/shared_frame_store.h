// Decoded frames shared between the sequential readers of one export. Clips cut from one source
// whose source ranges overlap (clips joined by dissolves, a clip repeated on another track) would
// each decode the same pictures; the store knows every track's clips before any is read, keeps a
// frame that one clip decoded while a clip of the same media still to come needs it, and hands
// that clip the very same buffer (no pixels copied). A frame is let go as soon as no clip still
// needs it, and frames beyond the store's byte budget are not kept (the clip then decodes them
// itself), so what the store holds stays bounded.
//
// Clips are "consumers": a segment of one reader's track. A consumer's cursor is the source time
// it last asked for; a kept frame is needed by every consumer of its media whose source range
// reaches into the frame and whose cursor has not passed the frame's end. A frame is kept only
// for a consumer that shows it within seconds of its decoding. Thread-safe.
#pragma once

#include "platform/media/composition_track.h"
#include "platform/media/pixel_buffer.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace tx {

class SharedFrameStore {
public:
    // What a store keeps unless told otherwise.
    static constexpr std::size_t kDefaultBudgetBytes = std::size_t(512) << 20;

    explicit SharedFrameStore(std::size_t budgetBytes = kDefaultBudgetBytes);
    SharedFrameStore(const SharedFrameStore&) = delete;
    SharedFrameStore& operator=(const SharedFrameStore&) = delete;

    // Registers a reader's track (all of them before any is read); returns the reader's number.
    int addTrack(const CompositionTrack& track);

    // The first source time at or after `from` in `segment` of `reader`'s track that no consumer
    // reading the same media earlier in composition time will have decoded: where the segment has
    // to decode for itself. The segment's source end when every frame will come from the store.
    double firstUncovered(int reader, std::size_t segment, double from) const;

    // Whether a consumer of the same media that is still being read ends, in composition time,
    // before `segment` of `reader` starts, and in source time shortly before `inPoint` (by less than
    // a decoder decodes forward rather than seek): its reader then leaves that decoder where it
    // stopped, for the segment to continue from.
    bool handsOver(int reader, std::size_t segment, double inPoint) const;

    // Whether a decoder that `reader` leaves at source second `position` of `segment`'s media is
    // wanted by another reader first: a consumer of that media not past its first frame starts at
    // or shortly after `position` (within what a decoder decodes forward), before `next` of
    // `reader` starts in composition time (none: whenever). The reader then hands the decoder over
    // rather than keep it for `next`, decoding the other clip's frames on the way.
    bool wantedElsewhereFirst(
        int reader, std::size_t segment, double position, std::optional<std::size_t> next) const;

    // Whether another reader's consumer of the same media, not past its first frame, starts at or
    // shortly before `inPoint` of `segment` of `reader` (within what a decoder decodes forward) and
    // before that segment in composition time: a decoder that reaches `inPoint` is that consumer's
    // first, and the segment is not prepared with it ahead of time.
    bool readFirstElsewhere(int reader, std::size_t segment, double inPoint) const;

    // The reader asks for `sourceSeconds` of `segment`: the kept frame shown there, if any. Moves
    // the consumer's cursor there, and finishes the reader's earlier segments.
    PixelBufferRef take(int reader, std::size_t segment, double sourceSeconds);
    // The reader decoded the frame shown in [start, end) of the segment's media for
    // `sourceSeconds`; kept when another consumer still needs it and the budget allows.
    void offer(int reader, std::size_t segment, double sourceSeconds, double start, double end,
        const PixelBufferRef& frame);
    // The reader is in a gap at composition time t: its segments that end by then are finished.
    void passed(int reader, MediaTime t);
    // The reader is gone: none of its segments needs anything any more.
    void finish(int reader);

    // Frames kept now, and the most bytes they ever took (memory figures for tests).
    int keptFrames() const;
    std::size_t peakBytes() const;

private:
    struct Consumer {
        int reader;
        std::size_t segment;
        QString path; // the media: file and stream
        std::int32_t trackID;
        double sourceStart, sourceEnd; // seconds
        double targetStart; // composition seconds
        double rate; // source seconds per composition second
        double cursor; // the source time last asked for
        bool done = false;
    };
    struct Kept {
        QString path;
        std::int32_t trackID;
        double start, end;
        PixelBufferRef frame;
    };

    Consumer* find(int reader, std::size_t segment);
    const Consumer* find(int reader, std::size_t segment) const;
    // Under the lock: the consumer reached `sourceSeconds`, its reader's earlier segments are done.
    void advance(Consumer& c, double sourceSeconds);
    // c will still ask for the frame k keeps.
    static bool needs(const Consumer& c, const Kept& k);
    bool needed(const Kept& k) const;
    void prune();
    std::size_t bytes() const;

    mutable std::mutex mutex_;
    std::size_t budget_;
    std::size_t peak_ = 0;
    int readers_ = 0;
    std::vector<Consumer> consumers_;
    std::vector<Kept> kept_;
};

} // namespace tx
