#include "platform/media/player_composition_video_source.h"

#include "platform/media/asset.h"
#include "platform/media/composition.h"
#include "platform/media/decoding_pool.h"
#include "platform/media/ffmpeg_support.h"
#include "platform/media/player_read_ahead.h"
#include "platform/media/video_composition.h"
#include "platform/media/video_composition_renderer.h"
#include "platform/media/video_stream_decoder.h"
#include "platform/sys/processors.h"

#include <QString>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tx {

// Named, not file-local: the source's Impl holds these.
namespace player_composition_video_source_detail {

// One medium's video track, as its key frames are looked up.
using MediumKey = std::pair<QString, std::int32_t>; // path, track identifier

// The times (source seconds, from the asset's first sample, ascending) of the key frames the
// file's index lists for the track; empty when it lists none (a stream without an index). An
// index gives decoding times: each is moved by what the first key frame's presentation time lies
// after its decoding time (the pictures held back for reordering), so that a seek to the time
// given, which goes by presentation times, lands on that key frame.
std::vector<double> readKeyFrames(const MediumKey& medium)
{
    std::vector<double> times;
    MediaError error;
    auto in = ff::openStream(medium.first, medium.second, AVMEDIA_TYPE_VIDEO, "video", &error);
    if (!in)
        return times;
    const AVStream* stream = in->stream;
    const double tick = av_q2d(stream->time_base);
    double reorder = 0;
    if (AVPacket* packet = av_packet_alloc()) {
        for (int read = 0; read < 64 && av_read_frame(in->fmt.get(), packet) >= 0; ++read) {
            const bool mine = packet->stream_index == in->index;
            if (mine && packet->pts != AV_NOPTS_VALUE && packet->dts != AV_NOPTS_VALUE)
                reorder = std::max(0.0, double(packet->pts - packet->dts) * tick);
            av_packet_unref(packet);
            if (mine)
                break;
        }
        av_packet_free(&packet);
    }
    const int n = avformat_index_get_entries_count(stream);
    for (int i = 0; i < n; ++i) {
        const AVIndexEntry* e = avformat_index_get_entry(const_cast<AVStream*>(stream), i);
        if (e && (e->flags & AVINDEX_KEYFRAME) && e->timestamp != AV_NOPTS_VALUE)
            times.push_back(double(e->timestamp) * tick + reorder - in->origin);
    }
    std::sort(times.begin(), times.end());
    return times;
}

} // namespace player_composition_video_source_detail

struct PlayerCompositionVideoSource::Impl {
    struct Job {
        double time = 0;
        std::uint64_t generation = 0;
        Completion done;
    };

    using MediumKey = player_composition_video_source_detail::MediumKey;

    std::shared_ptr<const Composition> composition;
    std::vector<std::int32_t> undrawn;
    VideoCompositionRenderer renderer;
    MediaTime frameDuration;
    int lanes = 2;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::uint64_t generation = 0; // raised by cancelAll: queued jobs of older generations are cancelled
    bool stopping = false;
    // Key frames of the media asked about: read (possibly empty) or wanted (absent, queued in
    // `unread`), both under `mutex`. Read on the decoding pool (opening a file probes it, which
    // may decode a picture or two), never on the gatherer, whose requests would wait.
    std::map<MediumKey, std::vector<double>> keyFrames;
    std::vector<MediumKey> unread;
    std::atomic<bool> unreadPending {false}; // mirrors !unread.empty() for the pool

    struct KeyReader final : DecodingPool::Client {
        Impl* d;
        explicit KeyReader(Impl* impl)
            : d(impl)
        {
        }
        bool wantsWork() override { return d->unreadPending.load(); }
        void step() override { d->readKeyFramesOfOne(); }
    };
    KeyReader keyReader {this};

    // Pool step: reads the key frames of one medium asked about.
    void readKeyFramesOfOne()
    {
        MediumKey medium;
        {
            std::lock_guard lock(mutex);
            if (unread.empty()) {
                unreadPending = false;
                return;
            }
            medium = unread.back();
        }
        std::vector<double> times = player_composition_video_source_detail::readKeyFrames(medium);
        std::lock_guard lock(mutex);
        unread.erase(std::find(unread.begin(), unread.end(), medium));
        keyFrames[medium] = std::move(times);
        unreadPending = !unread.empty();
    }
    std::vector<std::thread> workers;

    Impl(std::shared_ptr<const Composition> comp, const VideoComposition& vc, int n,
        const std::vector<std::int32_t>& undrawnTrackIDs)
        : composition(comp)
        , undrawn(undrawnTrackIDs)
        , renderer(std::move(comp), vc, PlayerReadAhead::kDecodedMost, {}, TrackFrameSource::Access::random,
              undrawnTrackIDs,
              TrackFrameSource::Playback {PlayerReadAhead::kDecodedBytes, PlayerReadAhead::kDecodedLeast})
        , frameDuration(renderer.videoComposition().frameDuration)
        , lanes(n)
    {
    }

    void work()
    {
        for (;;) {
            Job job;
            bool cancelled = false;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return stopping || !jobs.empty(); });
                if (jobs.empty())
                    return;
                job = std::move(jobs.front());
                jobs.pop_front();
                cancelled = stopping || job.generation != generation;
            }
            if (cancelled) {
                job.done(Result {nullptr, std::nullopt, true});
                continue;
            }
            // Request times lie on the frame grid, so the frame duration's timescale is exact.
            const MediaTime t = MediaTime::fromSeconds(job.time, std::max(frameDuration.timescale, 600));
            renderer.requestFrame(
                t, [done = std::move(job.done)](MediaTime, VideoCompositionRenderer::Result r) {
                    using Outcome = AsynchronousVideoCompositionRequest::Outcome;
                    Result out;
                    if (r.outcome == Outcome::composed && r.buffer) {
                        // Shown in BGRA: a frame handed on whole is converted here, on the
                        // compositor's thread, rather than by the one that shows it.
                        r.buffer->ensurePixels();
                        out.buffer = std::move(r.buffer);
                    } else if (r.outcome == Outcome::failed)
                        out.error = r.error
                            ? *r.error
                            : MediaError::make(MediaError::decodeFailed, "The frame could not be drawn.");
                    else
                        out.cancelled = true;
                    done(std::move(out));
                });
        }
    }
};

PlayerCompositionVideoSource::PlayerCompositionVideoSource(std::shared_ptr<const Composition> composition,
    const VideoComposition& videoComposition, int lanes, const std::vector<std::int32_t>& undrawnTrackIDs)
    : d(std::make_unique<Impl>(std::move(composition), videoComposition,
        std::clamp(lanes > 0 ? lanes : defaultLanes(), 1, 4), undrawnTrackIDs))
{
    // One gatherer keeps the requests in time order: the tracks decode ahead along the frame grid,
    // and a request behind the last one would reposition them. The compositor still has up to
    // `lanes` requests in flight, since gathering ends when a request is handed over.
    d->workers.emplace_back([this] { d->work(); });
    DecodingPool::shared().add(&d->keyReader);
}

PlayerCompositionVideoSource::~PlayerCompositionVideoSource()
{
    DecodingPool::shared().remove(&d->keyReader);
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    d->wake.notify_all();
    for (auto& w : d->workers)
        w.join();
    d->renderer.cancelAllPending();
}

int PlayerCompositionVideoSource::lanesFor(int physicalCores, int logicalCores)
{
    const int n = physicalCores > 0 ? physicalCores : (logicalCores < 4 ? 0 : logicalCores / 2);
    const int x = std::min(n / 3, 4);
    return x >= 3 ? x : 2;
}

int PlayerCompositionVideoSource::defaultLanes(int machinePhysicalCores)
{
    const int usable = usableProcessors();
    const int machine = std::max(usable, int(std::thread::hardware_concurrency()));
    const int physical = machinePhysicalCores > 0
        ? std::max(1, int(std::int64_t(machinePhysicalCores) * usable / machine))
        : 0;
    return lanesFor(physical, usable);
}

double PlayerCompositionVideoSource::frameDuration() const
{
    return d->frameDuration.seconds();
}

int PlayerCompositionVideoSource::maxInFlight() const
{
    return d->lanes;
}

void PlayerCompositionVideoSource::request(double time, Completion done)
{
    {
        std::lock_guard lock(d->mutex);
        d->jobs.push_back(Impl::Job {time, d->generation, std::move(done)});
    }
    d->wake.notify_one();
}

std::optional<double> PlayerCompositionVideoSource::syncTimeAtOrBefore(double time) const
{
    const MediaTime t = MediaTime::fromSeconds(time, std::max(d->frameDuration.timescale, 600));
    const auto instruction = d->renderer.videoComposition().instructionAt(t);
    if (!instruction || !instruction->requiredSourceTrackIDs)
        return std::nullopt;
    const CompositionTrack* drawn = nullptr;
    std::optional<CompositionTrack::SourceMapping> at;
    for (const std::int32_t id : *instruction->requiredSourceTrackIDs) {
        if (std::find(d->undrawn.begin(), d->undrawn.end(), id) != d->undrawn.end())
            continue;
        const CompositionTrack* track = d->composition->track(id);
        auto m = track ? track->map(t) : std::nullopt;
        if (!m || !m->asset)
            continue;
        if (drawn)
            return std::nullopt; // two media decode here: their key frames seldom meet
        drawn = track;
        at = std::move(m);
    }
    if (!drawn)
        return std::nullopt;
    const Impl::MediumKey medium {at->asset->path(), at->sourceTrackID};
    double keyIndexTime = 0;
    {
        std::lock_guard lock(d->mutex);
        auto it = d->keyFrames.find(medium);
        if (it == d->keyFrames.end()) {
            if (std::find(d->unread.begin(), d->unread.end(), medium) == d->unread.end()) {
                d->unread.push_back(medium);
                d->unreadPending = true;
                DecodingPool::shared().wake();
            }
            return std::nullopt;
        }
        const std::vector<double>& keys = it->second;
        auto after = std::upper_bound(keys.begin(), keys.end(), at->sourceSeconds + kSourceTimeEpsilon);
        if (after == keys.begin())
            return std::nullopt;
        keyIndexTime = *std::prev(after);
    }
    // The key frame's own time: the decoder seeks to the key frame of a time that lies a rounding
    // error before it, so the key frame is the first picture decoded there and is shown.
    const double rate = at->rate > 0 ? at->rate : 1.0;
    const double key = time - (at->sourceSeconds - keyIndexTime) / rate;
    // A key frame before the segment's in-point still leaves frames to decode before it.
    if (key < drawn->segments()[at->segment].target.start.seconds() - kSourceTimeEpsilon)
        return std::nullopt;
    return key;
}

void PlayerCompositionVideoSource::cancelAll()
{
    {
        std::lock_guard lock(d->mutex);
        ++d->generation;
    }
    d->wake.notify_all();
    d->renderer.cancelAllPending();
}

} // namespace tx
