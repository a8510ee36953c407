#include "platform/media/track_frame_source.h"

#include "platform/media/asset.h"
#include "platform/media/decoder_shelf.h"
#include "platform/media/decoding_pool.h"
#include "platform/media/player_read_ahead.h"
#include "platform/media/segment_decoding.h"
#include "platform/media/shared_frame_store.h"
#include "platform/media/video_stream_decoder.h"

#include "platform/image/float_buffer_pool.h"
#include "platform/image/tile_arena.h"
#include "platform/sys/frame_rule.h"

#include <QString>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <list>
#include <malloc.h>
#include <mutex>
#include <optional>
#include <vector>

namespace tx {

namespace {
// Decoders kept open for random access: the sources on both sides of a cut, and one more.
constexpr int kDecodersKept = 3;
// Sequential access: the decoder of the next segment is opened and brought to its in-point this
// many composition seconds before the segment starts, beside the read-ahead, so that the seek
// and the decoding from the key frame before the in-point (up to a group of pictures of a camera
// or encoder file) do not stall it.
constexpr double kLookAheadSeconds = 10.0;
// While another reader still decodes the same media, a fresh decoder is opened only this close
// to the segment: until then that reader may move on and leave its decoder on the shelf.
constexpr double kFreshOpenSeconds = 4.0;

// The last sequential reader is gone (an export has drawn its last frame): what the export's
// frames left in the render pools and in the allocator's free lists goes back to the system,
// so that a process that has exported does not keep an export's worth of memory.
void releaseMemory()
{
    FloatBufferPool::shared().trim();
    TileArena::trimAll();
    malloc_trim(0);
}
} // namespace

struct TrackFrameSource::Impl final : DecodingPool::Client {
    CompositionTrack track;
    MediaTime frameDuration;
    double fd; // seconds
    int ahead;
    QSize maximumSize;
    SourceFit fit;
    bool sequential;
    int decodersKept;
    DecodingPool& pool = DecodingPool::shared();
    DecoderShelf& shelf = DecoderShelf::shared();
    std::shared_ptr<SharedFrameStore> store; // sequential access, shared by the export's readers
    int reader;

    struct Entry {
        MediaTime t;
        PixelBufferRef frame;
        std::optional<MediaError> error;
    };

    std::mutex mutex;
    std::condition_variable cv;
    std::deque<Entry> ready; // ascending times on the grid from the last reposition
    // Random access: frames decoded ahead now. One after a reposition (a still frame, a seek, a
    // project just opened wants no more), `ahead` once a later frame is asked for (playback).
    int depth = 1;
    // A playback's reader: the read-ahead's bound in bytes and what the frame decoded last holds.
    std::optional<Playback> playback;
    std::int64_t frameBytes = 0;
    std::optional<MediaTime> lastAsked; // the last time whose frame was handed out
    MediaTime next = MediaTime::zero();
    std::uint64_t generation = 0;
    bool stop = false;
    // Mirrors "not stopped and the read-ahead has room" for the pool, which must not take `mutex`.
    std::atomic<bool> hasRoom {true};
    // Sequential: the reader waits for its turn at the shelf (another reader's decoder) and has no
    // work until the shelf's generation moves on from `turnSeen`.
    std::atomic<bool> awaitingTurn {false};
    std::atomic<std::uint64_t> turnSeen {0};

    // Counts a sequential reader's decoder as held on the shelf's books while it lives.
    struct HeldMark {
        DecoderShelf::Key key;
        explicit HeldMark(DecoderShelf::Key k)
            : key(std::move(k))
        {
            DecoderShelf::shared().held(key, 1);
        }
        ~HeldMark() { DecoderShelf::shared().held(key, -1); }
        HeldMark(const HeldMark&) = delete;
        HeldMark& operator=(const HeldMark&) = delete;
    };

    // Pool step only (never two at once): open decoders, most recently used first.
    struct Open {
        std::shared_ptr<Asset> asset;
        std::int32_t trackID;
        std::unique_ptr<VideoStreamDecoder> decoder;
        std::optional<MediaError> error; // the decoder could not be opened
        double position = -1e300; // source seconds of the frame it last produced
        std::unique_ptr<HeldMark> mark; // sequential access
    };
    std::list<Open> decoders;
    std::optional<std::size_t> currentSegment; // sequential: the segment the front decoder serves

    // Sequential access: the next segment's decoder, made ready by `preparer` on another worker.
    struct Prep {
        enum class State { wanted, running, ready };
        std::size_t segment;
        double inPoint; // source seconds of the segment's first frame on the grid
        State state = State::wanted;
        Open open;
    };
    struct Preparer final : DecodingPool::Client {
        Impl* d;
        explicit Preparer(Impl* impl)
            : d(impl)
        {
        }
        bool wantsWork() override { return d->prepPending.load(); }
        void step() override { d->prepare(); }
    };
    std::mutex prepMutex;
    std::condition_variable prepCv;
    std::optional<Prep> prep;
    std::atomic<bool> prepPending {false};
    Preparer preparer {this};
    std::optional<std::size_t> planned; // pool step only: the last segment looked ahead to
    // Sequential: the media of the track's segments, each with its last segment; the reader counts
    // on the shelf's books as interested in a medium until it moves past that segment.
    struct MediaUse {
        DecoderShelf::Key key;
        std::size_t last;
        bool interested;
    };
    std::vector<MediaUse> media;
    // Sequential: the source stretches of the track's segments that the reader counts on the
    // shelf's books as still to decode itself, in order (each from where the store stops supplying
    // its frames), and how many of them it has passed.
    struct Stretch {
        std::size_t segment;
        DecoderShelf::Key key;
        double from, to;
    };
    std::vector<Stretch> stretches;
    std::size_t stretchesPassed = 0;

    Impl(const CompositionTrack& tr, MediaTime frameDur, int a, QSize maxSize, Access access,
        std::shared_ptr<SharedFrameStore> shared, int readerNumber, std::optional<Playback> play,
        SourceFit sourceFit)
        : track(tr)
        , frameDuration(frameDur.isValid() && frameDur.value > 0 ? frameDur : MediaTime(1, 30))
        , fd(frameDuration.seconds())
        , ahead(std::max(1, a))
        , maximumSize(maxSize)
        , fit(sourceFit)
        , sequential(access == Access::sequential)
        , decodersKept(sequential ? 1 : kDecodersKept)
        , store(sequential && readerNumber >= 0 ? std::move(shared) : nullptr)
        , reader(readerNumber)
    {
        if (!sequential && play)
            playback = Playback {std::max<std::int64_t>(0, play->aheadBytes), std::max(1, play->least)};
        if (!sequential)
            return;
        const auto& segs = track.segments();
        for (std::size_t k = 0; k < segs.size(); ++k) {
            if (segs[k].isEmpty())
                continue;
            const DecoderShelf::Key key = keyOf(segs[k]);
            auto it
                = std::find_if(media.begin(), media.end(), [&](const MediaUse& u) { return u.key == key; });
            if (it == media.end())
                media.push_back({key, k, true});
            else
                it->last = k;
        }
        for (const MediaUse& use : media)
            shelf.interested(use.key, 1);
        for (std::size_t k = 0; k < segs.size(); ++k) {
            if (segs[k].isEmpty())
                continue;
            const double start = segs[k].source.start.seconds(), end = segs[k].source.end().seconds();
            const double from = store ? store->firstUncovered(reader, k, start) : start;
            if (from + kSourceTimeEpsilon >= end)
                continue; // every frame comes from the store: no decoder of this reader serves it
            stretches.push_back({k, keyOf(segs[k]), from, end});
            shelf.wanted(stretches.back().key, from, end, 1);
        }
    }

    ~Impl() override { loseInterestBefore(track.segments().size()); }

    // Sequential: the reader is at `segment` (or past every segment): it reads no medium again
    // whose last segment lies before it.
    void loseInterestBefore(std::size_t segment)
    {
        for (; stretchesPassed < stretches.size() && stretches[stretchesPassed].segment < segment;
             ++stretchesPassed)
            shelf.wanted(stretches[stretchesPassed].key, stretches[stretchesPassed].from,
                stretches[stretchesPassed].to, -1);
        for (MediaUse& use : media)
            if (use.interested && use.last < segment) {
                use.interested = false;
                shelf.interested(use.key, -1);
            }
    }

    // Under `mutex`: how many frames the read-ahead holds at most now.
    int depthNow() const
    {
        if (sequential)
            return ahead;
        if (!playback)
            return depth;
        return std::min(
            depth, PlayerReadAhead::framesWithin(playback->aheadBytes, frameBytes, playback->least, ahead));
    }

    // Under `mutex`; wakes the pool when room appears.
    void updateRoom()
    {
        const bool room = !stop && int(ready.size()) < depthNow();
        if (room != hasRoom.exchange(room) && room)
            pool.wake();
    }

    // Pool step only (and the destructor, once no step runs).
    void setAwaitingTurn(bool waiting)
    {
        if (awaitingTurn.exchange(waiting) != waiting)
            shelf.awaiting(waiting ? 1 : -1);
    }

    bool wantsWork() override
    {
        return hasRoom.load() && !(awaitingTurn.load() && shelf.generation() == turnSeen.load());
    }

    static DecoderShelf::Key keyOf(const CompositionTrack::Segment& s)
    {
        return {s.asset->path(), s.sourceTrackID};
    }
    static bool sameMedia(const Open& o, const CompositionTrack::Segment& s)
    {
        return o.asset == s.asset && o.trackID == s.sourceTrackID;
    }
    // A decoder at `position` reaches `inPoint` by decoding forward, without a seek.
    static bool reaches(double position, double inPoint)
    {
        return position <= inPoint + kSourceTimeEpsilon && inPoint - position <= DecoderShelf::kReuseSeconds;
    }

    // A decoder for `seg` that can reach `inPoint`: one left on the shelf there, or a new one.
    // With `segment` (the segment's index, when the reader is about to read it) the reader takes
    // its turn: a decoder that another reader's clip ending just before the in-point is still to
    // leave is waited for, and one that another reader's clip earlier in composition time needs
    // first is left to it and waited for after it. None while the reader waits (see awaitingTurn).
    std::optional<Open> openFor(
        const CompositionTrack::Segment& seg, double inPoint, std::optional<std::size_t> segment = {})
    {
        Open o {seg.asset, seg.sourceTrackID, nullptr, std::nullopt, -1e300, nullptr};
        const DecoderShelf::Key key = keyOf(seg);
        double position = 0;
        if (sequential && segment && store) {
            // Those readers get there without waiting for this one: their clips lie earlier.
            const std::uint64_t seen = shelf.generation();
            bool wait = false;
            o.decoder = shelf.takeInTurn(
                key, inPoint, &position,
                [&](bool parked) {
                    using Turn = DecoderShelf::Turn;
                    if (store->readFirstElsewhere(reader, *segment, inPoint))
                        return Turn::wait;
                    if (parked)
                        return Turn::take;
                    return store->handsOver(reader, *segment, inPoint) ? Turn::wait : Turn::giveUp;
                },
                &wait);
            if (wait) {
                turnSeen.store(seen);
                setAwaitingTurn(true);
                return std::nullopt;
            }
            setAwaitingTurn(false);
        } else if (sequential) {
            o.decoder = shelf.take(key, inPoint, &position);
        }
        if (o.decoder) {
            o.position = position;
        } else {
            MediaError err;
            o.decoder = VideoStreamDecoder::open(seg.asset->path(), seg.sourceTrackID, &err,
                playback         ? playbackDecoderThreads(seg)
                    : sequential ? sequentialDecoderThreads(seg)
                                 : 0);
            if (!o.decoder)
                o.error = err;
        }
        if (o.decoder) {
            o.decoder->setMaximumSize(storedMaximumSize(seg, maximumSize, fit), fit);
            if (sequential)
                o.mark = std::make_unique<HeldMark>(key);
        }
        return o;
    }

    // Leaves a sequential reader's decoder on the shelf when a reader (this one too) still has a
    // clip of its media to read that it can serve by decoding forward from where it stands;
    // otherwise closes it.
    void park(Open& o)
    {
        if (!o.decoder)
            return;
        o.mark.reset();
        const DecoderShelf::Key key {o.asset->path(), o.trackID};
        if (shelf.interestCount(key) > 0 && shelf.wantedWithinReach(key, o.position))
            shelf.park(key, std::move(o.decoder), o.position);
        else
            o.decoder.reset();
    }

    // Pool step: the decoder prepared for `segment`, waiting while it is being made; none when
    // nothing was prepared for it.
    std::optional<Open> takePrepared(std::size_t segment)
    {
        std::unique_lock lock(prepMutex);
        if (!prep || prep->segment != segment)
            return std::nullopt;
        if (prep->state == Prep::State::wanted) {
            // Not started: made here rather than waited for.
            prep.reset();
            prepPending = false;
            return std::nullopt;
        }
        prepCv.wait(lock, [&] { return prep->state == Prep::State::ready; });
        Open o = std::move(prep->open);
        prep.reset();
        return o;
    }

    // Preparer step: opens (or takes from the shelf) the decoder of the wanted segment and decodes
    // up to its in-point.
    void prepare()
    {
        std::size_t segment = 0;
        double inPoint = 0;
        {
            std::lock_guard lock(prepMutex);
            prepPending = false;
            if (!prep || prep->state != Prep::State::wanted)
                return;
            prep->state = Prep::State::running;
            segment = prep->segment;
            inPoint = prep->inPoint;
        }
        Open o = *openFor(track.segments()[segment], inPoint);
        if (o.decoder)
            o.decoder->frameAt(inPoint, nullptr, &o.position);
        {
            std::lock_guard lock(prepMutex);
            prep->open = std::move(o);
            prep->state = Prep::State::ready;
        }
        prepCv.notify_all();
    }

    // The first time on the read-ahead's grid (from t) at or after `at`, by the one frame rule: the
    // first frame the reader reads of what starts at `at`.
    MediaTime gridTimeFrom(MediaTime t, MediaTime at) const
    {
        const std::int64_t k
            = std::max<std::int64_t>(0, FrameRule::startingAtOrAfter((at - t).seconds(), fd));
        return t + MediaTime(frameDuration.value * k, frameDuration.timescale);
    }

    // Pool step, sequential access: asks for the decoder of the next segment after t when it
    // starts within the look-ahead and the present decoder cannot serve it.
    void planAhead(MediaTime t)
    {
        const auto& segs = track.segments();
        std::size_t k = 0;
        while (k < segs.size() && (segs[k].target.start <= t || segs[k].isEmpty()))
            ++k;
        if (k == segs.size() || planned == k)
            return;
        const auto& seg = segs[k];
        const double until = (seg.target.start - t).seconds();
        if (until > kLookAheadSeconds)
            return;
        const MediaTime first = gridTimeFrom(t, seg.target.start);
        const auto m = track.map(first);
        const double inPoint = m && m->segment == k ? m->sourceSeconds : seg.source.start.seconds();
        if (inPoint < fd * 0.5) {
            // A new decoder starts there without a seek or frames to decode before it.
            planned = k;
            return;
        }
        if (store && store->firstUncovered(reader, k, inPoint) > inPoint + kSourceTimeEpsilon) {
            // The segment starts with frames another reader decodes first; where they end, that
            // reader leaves its decoder, positioned, on the shelf.
            planned = k;
            return;
        }

        // The present decoder decodes through to the segment (the rest of its own segment first).
        if (!decoders.empty() && decoders.front().decoder && sameMedia(decoders.front(), seg)) {
            double end = decoders.front().position;
            if (currentSegment)
                end = std::max(end, segs[*currentSegment].source.end().seconds() - fd);
            if (reaches(end, inPoint)) {
                planned = k;
                return;
            }
        }
        const DecoderShelf::Key key = keyOf(seg);
        if (store && store->readFirstElsewhere(reader, k, inPoint))
            return; // another reader's clip comes first and takes the decoder that would serve here
        if (!shelf.has(key, inPoint) && store && store->handsOver(reader, k, inPoint))
            return; // another reader's clip stops just before the in-point: its decoder comes here
        if (!shelf.has(key, inPoint) && until > kFreshOpenSeconds) {
            int own = 0;
            for (const Open& o : decoders)
                own += o.mark && o.mark->key == key ? 1 : 0;
            {
                std::lock_guard lock(prepMutex);
                if (prep && prep->open.mark && prep->open.mark->key == key)
                    ++own;
            }
            if (shelf.heldCount(key) > own)
                return; // another reader of this media may leave its decoder in time
        }
        std::optional<Open> stale;
        {
            std::lock_guard lock(prepMutex);
            if (prep && prep->state == Prep::State::running)
                return; // once it is ready
            if (prep && prep->state == Prep::State::ready)
                stale = std::move(prep->open);
            prep = Prep {k, inPoint, Prep::State::wanted, {}};
            prepPending = true;
        }
        if (stale)
            park(*stale);
        planned = k;
        pool.wake();
    }

    Open* randomDecoder(const CompositionTrack::SourceMapping& m)
    {
        auto it = std::find_if(decoders.begin(), decoders.end(),
            [&](const Open& o) { return o.asset == m.asset && o.trackID == m.sourceTrackID; });
        if (it == decoders.end()) {
            // The least recently read source is closed before this one opens.
            while (int(decoders.size()) >= decodersKept)
                decoders.pop_back();
            decoders.push_front(*openFor(track.segments()[m.segment], m.sourceSeconds));
            return &decoders.front();
        }
        if (it != decoders.begin())
            decoders.splice(decoders.begin(), decoders, it);
        return &decoders.front();
    }

    // Sequential access: one decoder, kept across a cut when it reaches the next in-point by
    // decoding forward, else left on the shelf for another reader and replaced by the prepared one.
    // Null while the reader waits for its turn at the shelf.
    Open* sequentialDecoder(const CompositionTrack::SourceMapping& m)
    {
        if (currentSegment == m.segment && !decoders.empty())
            return &decoders.front();
        enter(m);
        if (!decoders.empty())
            return &decoders.front();
        std::optional<Open> o = takePrepared(m.segment);
        if (!o)
            o = openFor(track.segments()[m.segment], m.sourceSeconds, m.segment);
        if (!o)
            return nullptr;
        decoders.push_front(std::move(*o));
        return &decoders.front();
    }

    // Sequential access: moves on to m's segment, leaving the present one.
    void enter(const CompositionTrack::SourceMapping& m)
    {
        if (currentSegment == m.segment)
            return;
        loseInterestBefore(m.segment);
        leave(m.segment, m.sourceSeconds);
        currentSegment = m.segment;
    }

    // Sequential access: the present segment is followed by a gap (or the end).
    void leaveForGap()
    {
        if (currentSegment)
            loseInterestBefore(*currentSegment + 1);
        leave(std::nullopt, 0);
        currentSegment.reset();
    }

    // Where the decoder of `segment` starts decoding when its first frame is at `inPoint`: after
    // the frames the store will hand it.
    double decodingPoint(std::size_t segment, double inPoint) const
    {
        return store ? store->firstUncovered(reader, segment, inPoint) : inPoint;
    }

    // Sequential access, leaving the present segment for `segment` (none: a gap) whose first
    // frame is at `inPoint`: the decoder stays when it gets there by decoding forward.
    void leave(std::optional<std::size_t> segment, double inPoint)
    {
        if (decoders.empty())
            return;
        Open& o = decoders.front();
        // Another reader's clip that continues from here before this reader's next one does takes
        // the decoder over (clips cut in order from one recording, alternating between lanes).
        const auto wantedFirst = [&](std::size_t next) {
            return store && currentSegment
                && store->wantedElsewhereFirst(reader, *currentSegment, o.position, next);
        };
        if (!segment) {
            // In a gap: kept for the next segment when it can serve it.
            const auto& segs = track.segments();
            std::size_t k = currentSegment ? *currentSegment + 1 : 0;
            while (k < segs.size() && segs[k].isEmpty())
                ++k;
            if (k < segs.size() && o.decoder && sameMedia(o, segs[k])
                && (reaches(o.position, segs[k].source.start.seconds())
                    || reaches(o.position, decodingPoint(k, segs[k].source.start.seconds())))
                && !wantedFirst(k))
                return;
        } else {
            const auto& seg = track.segments()[*segment];
            if (o.decoder && sameMedia(o, seg)
                && (reaches(o.position, inPoint) || reaches(o.position, decodingPoint(*segment, inPoint)))
                && !wantedFirst(*segment)) {
                // A decoder prepared for this segment all the same is not needed.
                std::optional<Open> spare = takePrepared(*segment);
                if (spare)
                    park(*spare);
                return;
            }
        }
        park(o);
        decoders.pop_front();
    }

    // Sharing readers, once `segment`'s last frame (at t) is out: the segment is left now rather
    // than when the next frame is read, so that its decoder is on the shelf, where it stopped, for
    // a reader whose clip continues from there however far ahead that reader has read.
    void leaveAfterLast(MediaTime t, std::size_t segment)
    {
        const auto m = track.map(t + frameDuration);
        if (m && m->segment == segment)
            return;
        if (m)
            enter(*m);
        else
            leaveForGap();
    }

    // The entry for t; none while the reader waits for its turn at the shelf.
    std::optional<Entry> produce(MediaTime t)
    {
        Entry e {t, nullptr, std::nullopt};
        auto m = track.map(t);
        if (sequential) {
            if (!m && currentSegment)
                leaveForGap();
            planAhead(t);
        }
        if (!m) {
            if (store)
                store->passed(reader, t);
            return e;
        }
        if (store) {
            if (auto shared = store->take(reader, m->segment, m->sourceSeconds)) {
                enter(*m);
                e.frame = std::move(shared);
                leaveAfterLast(t, m->segment);
                return e;
            }
        }
        Open* o = sequential ? sequentialDecoder(*m) : randomDecoder(*m);
        if (!o)
            return std::nullopt;
        if (!o->decoder) {
            e.error = o->error;
            return e;
        }
        MediaError err;
        double end = 0;
        e.frame = o->decoder->frameAt(m->sourceSeconds, &err, &o->position, &end);
        if (!e.frame)
            e.error = err;
        else if (store)
            store->offer(reader, m->segment, m->sourceSeconds, o->position, end, e.frame);
        if (store)
            leaveAfterLast(t, m->segment);
        return e;
    }

    // One frame of read-ahead, on a pool worker.
    void step() override
    {
        std::unique_lock lock(mutex);
        if (stop || int(ready.size()) >= depthNow()) {
            updateRoom();
            return;
        }
        const MediaTime t = next;
        const std::uint64_t g = generation;
        lock.unlock();
        std::optional<Entry> e = produce(t);
        if (sequential && e) {
            // This reader moved on (and may have left a decoder): readers waiting for their turn
            // look again. Not while it waits itself, or it would wake itself.
            shelf.touch();
            if (shelf.anyAwaiting())
                pool.wake();
        }
        lock.lock();
        if (e && e->frame)
            frameBytes = PlayerReadAhead::frameBytes(*e->frame);
        if (e && g == generation) {
            ready.push_back(std::move(*e));
            next = t + frameDuration;
            cv.notify_all();
        }
        updateRoom();
    }

    bool near(MediaTime a, MediaTime b) const { return std::abs((a - b).seconds()) < fd * 0.5; }

    // Under the lock: drops frames before t and repositions when t cannot be reached by reading
    // ahead. Returns the entry for t when it is ready.
    const Entry* lookup(MediaTime t)
    {
        while (!ready.empty() && !near(ready.front().t, t) && ready.front().t < t)
            ready.pop_front();
        if (!ready.empty() && near(ready.front().t, t)) {
            // A frame after the last one handed out, within reach (the next one, or a few on when
            // playback drops some): playback, which reads ahead in full.
            if (lastAsked && *lastAsked < t && !near(*lastAsked, t) && depth < ahead)
                depth = ahead;
            lastAsked = t;
            // The frames passed made room: the read-ahead goes on now rather than once it has
            // run dry and a consumer waits.
            updateRoom();
            return &ready.front();
        }
        const MediaTime first = ready.empty() ? next : ready.front().t;
        const bool behind = t < first && !near(first, t);
        const bool farAhead = (t - first).seconds() > fd * (ahead + 1);
        if (behind || farAhead)
            reposition(t);
        updateRoom(); // room may have been made
        return nullptr;
    }

    void reposition(MediaTime t)
    {
        ready.clear();
        next = t;
        ++generation;
        depth = 1;
        // A frame asked for before the jump says nothing of playback from here: the frame after
        // the one asked for next does.
        lastAsked.reset();
        updateRoom();
    }
};

TrackFrameSource::TrackFrameSource(const CompositionTrack& track, MediaTime frameDuration, int ahead,
    QSize maximumFrameSize, Access access, std::shared_ptr<SharedFrameStore> store, int reader,
    std::optional<Playback> playback, SourceFit fit)
    : d(std::make_unique<Impl>(
        track, frameDuration, ahead, maximumFrameSize, access, std::move(store), reader, playback, fit))
{
    if (d->sequential) {
        d->shelf.join();
        d->pool.add(&d->preparer);
    }
    d->pool.add(d.get());
}

TrackFrameSource::~TrackFrameSource()
{
    {
        std::lock_guard lock(d->mutex);
        d->stop = true;
        d->updateRoom();
    }
    d->cv.notify_all();
    d->pool.remove(d.get());
    if (!d->sequential)
        return;
    d->pool.remove(&d->preparer);
    // Decoders are closed before the shelf is told, so that the last reader's leaving finds
    // every decoder gone.
    d->decoders.clear();
    d->prep.reset();
    if (d->store)
        d->store->finish(d->reader);
    // Readers waiting for their turn after this one's clips wait no more.
    d->setAwaitingTurn(false);
    d->shelf.touch();
    d->pool.wake();
    if (d->shelf.leave())
        releaseMemory();
}

int TrackFrameSource::readyFrames() const
{
    std::lock_guard lock(d->mutex);
    return int(d->ready.size());
}

int TrackFrameSource::parkedDecoders()
{
    return DecoderShelf::shared().parkedCount();
}

std::int32_t TrackFrameSource::trackID() const
{
    return d->track.trackID();
}
PixelBufferRef TrackFrameSource::frameAt(MediaTime t, MediaError* error)
{
    std::unique_lock lock(d->mutex);
    for (;;) {
        if (const auto* e = d->lookup(t)) {
            if (!e->frame && e->error && error)
                *error = *e->error;
            return e->frame;
        }
        if (d->stop)
            return nullptr;
        d->cv.wait(lock);
    }
}

std::optional<PixelBufferRef> TrackFrameSource::tryFrameAt(MediaTime t)
{
    std::lock_guard lock(d->mutex);
    if (const auto* e = d->lookup(t))
        return e->frame;
    return std::nullopt;
}

void TrackFrameSource::prefetch(MediaTime t)
{
    std::lock_guard lock(d->mutex);
    if (!d->ready.empty() && d->near(d->ready.front().t, t))
        return;
    if (d->ready.empty() && d->near(d->next, t))
        return;
    d->reposition(t);
}

} // namespace tx
