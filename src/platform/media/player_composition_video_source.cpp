#include "platform/media/player_composition_video_source.h"

#include "platform/media/composition.h"
#include "platform/media/player_read_ahead.h"
#include "platform/media/video_composition.h"
#include "platform/media/video_composition_renderer.h"
#include "platform/sys/processors.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace tx {

struct PlayerCompositionVideoSource::Impl {
    struct Job {
        double time = 0;
        std::uint64_t generation = 0;
        Completion done;
    };

    VideoCompositionRenderer renderer;
    MediaTime frameDuration;
    int lanes = 2;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::uint64_t generation = 0; // raised by cancelAll: queued jobs of older generations are cancelled
    bool stopping = false;
    std::vector<std::thread> workers;

    Impl(std::shared_ptr<const Composition> composition, const VideoComposition& vc, int n)
        : renderer(std::move(composition), vc, PlayerReadAhead::kDecodedMost, {},
            TrackFrameSource::Access::random, {},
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

PlayerCompositionVideoSource::PlayerCompositionVideoSource(
    std::shared_ptr<const Composition> composition, const VideoComposition& videoComposition, int lanes)
    : d(std::make_unique<Impl>(
        std::move(composition), videoComposition, std::clamp(lanes > 0 ? lanes : defaultLanes(), 1, 4)))
{
    // One gatherer keeps the requests in time order: the tracks decode ahead along the frame grid,
    // and a request behind the last one would reposition them. The compositor still has up to
    // `lanes` requests in flight, since gathering ends when a request is handed over.
    d->workers.emplace_back([this] { d->work(); });
}

PlayerCompositionVideoSource::~PlayerCompositionVideoSource()
{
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
