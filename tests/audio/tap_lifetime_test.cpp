// Threads meeting at a tap context: a build thread publishing snapshots while the render thread
// mixes, and contexts dying while the registry publishes to them. Run in a loop
// (--gtest_repeat=200) and under ThreadSanitizer.
#include "audio/audio_fx_values.h"
#include "audio/audio_tap_registry.h"
#include "audio/tap_context.h"
#include "editor/live_project.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace tx {
namespace {

constexpr int blockFrames = 512;

struct LifetimeLane {
    LifetimeLane()
    {
        project.tracks = {Track {}};
        Track& track = project.tracks[0];
        track.kind = TrackKind::audio;
        track.audioFX = QList<AudioFX> {makeAudioFX(AudioFXKind::compressor)};
        track.clips = {Clip {}};
        Clip& clip = track.clips[0];
        clip.start = 0;
        clip.duration = 100;
        clip.audioFX = QList<AudioFX> {makeAudioFX(AudioFXKind::eq, {{"g3", 3}})};
        segments = {{clip.id, track.id, 0, 100}};
    }
    const QUuid& trackID() const { return project.tracks[0].id; }
    Project project;
    std::vector<AudioSegment> segments;
};

TEST(TapLifetime, BuildThreadPublishesWhileTheRenderThreadMixes)
{
    LifetimeLane lane;
    AudioTapRegistry registry;
    LiveProject::shared().set(lane.project);
    auto ctx = TapContext::make(lane.segments, lane.trackID(), lane.project, false, nullptr, &registry);
    ctx->prepare({48000, 2, false, true}, blockFrames);

    constexpr int publishes = 10000;
    std::atomic<bool> done {false};
    std::atomic<long> buffers {0};
    std::atomic<bool> bad {false};
    std::thread render([&] {
        std::vector<float> l(blockFrames), r(blockFrames);
        double t = 0;
        auto mix = [&] {
            for (int i = 0; i < blockFrames; ++i)
                l[std::size_t(i)] = r[std::size_t(i)] = float(0.3 * std::sin(0.01 * i));
            TapBuffer list[2] = {{l.data(), l.size()}, {r.data(), r.size()}};
            ctx->process(list, blockFrames, t);
            t = std::fmod(t + blockFrames / 48000.0, 90.0);
            for (int i = 0; i < blockFrames; ++i)
                if (!std::isfinite(l[std::size_t(i)]) || std::abs(l[std::size_t(i)]) > 4)
                    bad = true;
            buffers.fetch_add(1, std::memory_order_relaxed);
        };
        while (!done.load(std::memory_order_acquire))
            mix();
        mix(); // adopts whatever the last build left pending
    });

    Project p = lane.project;
    for (int i = 0; i < publishes; ++i) {
        p.tracks[0].volume = 0.5 + 0.001 * (i % 500);
        p.tracks[0].clips[0].pan = (i % 7) / 7.0 - 0.5;
        p.masterVolume = (i % 2) ? 1.0 : 0.8;
        // The processor takes new values while the render thread runs it.
        (*p.tracks[0].clips[0].audioFX)[0].params["g3"] = (i % 13) - 6;
        registry.publish(p);
    }
    done.store(true, std::memory_order_release);
    render.join();

    EXPECT_FALSE(bad.load());
    EXPECT_GT(buffers.load(), 0);
    EXPECT_EQ(ctx->acked(), ctx->generation());
    ctx->rebuild(p);
    // The snapshot being mixed and the new pending one; everything older went on this thread.
    EXPECT_EQ(ctx->keptSnapshots(), 2u);
    ctx->unprepare();
}

TEST(TapLifetime, ContextsDieWhileTheRegistryPublishes)
{
    LifetimeLane lane;
    AudioTapRegistry registry;
    std::atomic<bool> done {false};
    std::thread publisher([&] {
        while (!done.load(std::memory_order_acquire)) {
            registry.publish(lane.project);
            EXPECT_FALSE(registry.anyPoisoned());
        }
    });
    for (int round = 0; round < 200; ++round) {
        std::vector<std::shared_ptr<TapContext>> item;
        for (int lanes = 0; lanes < 4; ++lanes)
            item.push_back(
                TapContext::make(lane.segments, lane.trackID(), lane.project, false, nullptr, &registry));
        // The player item goes: its contexts die here or in the publisher, whichever lets go last.
    }
    done.store(true, std::memory_order_release);
    publisher.join();
    registry.publish(lane.project);
    EXPECT_FALSE(registry.anyPoisoned());
}

} // namespace
} // namespace tx
