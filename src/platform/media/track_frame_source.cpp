#include "platform/media/track_frame_source.h"

#include "platform/media/asset.h"
#include "platform/media/decoding_pool.h"
#include "platform/media/video_stream_decoder.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>

namespace tx {

namespace {
// Decoders kept open for random access: the sources on both sides of a cut, and one more.
constexpr int kDecodersKept = 3;
} // namespace

struct TrackFrameSource::Impl final : DecodingPool::Client {
    CompositionTrack track;
    MediaTime frameDuration;
    double fd; // seconds
    int ahead;
    QSize maximumSize;
    int decodersKept;
    DecodingPool& pool = DecodingPool::shared();

    struct Entry {
        MediaTime t;
        PixelBufferRef frame;
        std::optional<MediaError> error;
    };

    std::mutex mutex;
    std::condition_variable cv;
    std::deque<Entry> ready; // ascending times on the grid from the last reposition
    MediaTime next = MediaTime::zero();
    std::uint64_t generation = 0;
    bool stop = false;
    // Mirrors "not stopped and the read-ahead has room" for the pool, which must not take `mutex`.
    std::atomic<bool> hasRoom {true};

    // Pool step only (never two at once): open decoders, most recently used first.
    struct Open {
        std::shared_ptr<Asset> asset;
        std::int32_t trackID;
        std::unique_ptr<VideoStreamDecoder> decoder;
        std::optional<MediaError> error; // the decoder could not be opened
    };
    std::list<Open> decoders;

    Impl(const CompositionTrack& tr, MediaTime frameDur, int a, QSize maxSize, Access access)
        : track(tr)
        , frameDuration(frameDur.isValid() && frameDur.value > 0 ? frameDur : MediaTime(1, 30))
        , fd(frameDuration.seconds())
        , ahead(std::max(1, a))
        , maximumSize(maxSize)
        , decodersKept(access == Access::sequential ? 1 : kDecodersKept)
    {
    }

    // Under `mutex`; wakes the pool when room appears.
    void updateRoom()
    {
        const bool room = !stop && int(ready.size()) < ahead;
        if (room != hasRoom.exchange(room) && room)
            pool.wake();
    }

    bool wantsWork() override { return hasRoom.load(); }

    Entry produce(MediaTime t)
    {
        Entry e {t, nullptr, std::nullopt};
        auto m = track.map(t);
        if (!m)
            return e;
        auto it = std::find_if(decoders.begin(), decoders.end(),
            [&](const Open& o) { return o.asset == m->asset && o.trackID == m->sourceTrackID; });
        if (it == decoders.end()) {
            // The least recently read source is closed before this one opens.
            while (int(decoders.size()) >= decodersKept)
                decoders.pop_back();
            Open o {m->asset, m->sourceTrackID, nullptr, std::nullopt};
            MediaError err;
            o.decoder = VideoStreamDecoder::open(m->asset->path(), m->sourceTrackID, &err);
            if (!o.decoder)
                o.error = err;
            else
                o.decoder->setMaximumSize(maximumSize);
            decoders.push_front(std::move(o));
            it = decoders.begin();
        } else if (it != decoders.begin()) {
            decoders.splice(decoders.begin(), decoders, it);
            it = decoders.begin();
        }
        if (!it->decoder) {
            e.error = it->error;
            return e;
        }
        MediaError err;
        e.frame = it->decoder->frameAt(m->sourceSeconds, &err);
        if (!e.frame)
            e.error = err;
        return e;
    }

    // One frame of read-ahead, on a pool worker.
    void step() override
    {
        std::unique_lock lock(mutex);
        if (stop || int(ready.size()) >= ahead) {
            updateRoom();
            return;
        }
        const MediaTime t = next;
        const std::uint64_t g = generation;
        lock.unlock();
        Entry e = produce(t);
        lock.lock();
        if (g == generation) {
            ready.push_back(std::move(e));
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
        if (!ready.empty() && near(ready.front().t, t))
            return &ready.front();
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
        updateRoom();
    }
};

TrackFrameSource::TrackFrameSource(
    const CompositionTrack& track, MediaTime frameDuration, int ahead, QSize maximumFrameSize, Access access)
    : d(std::make_unique<Impl>(track, frameDuration, ahead, maximumFrameSize, access))
{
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
