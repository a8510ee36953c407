// The application's 2 s audio health check: repairs of taps that produced bad numbers, capped per
// run, and the statistics line written while the editor plays.
#include "app/audio_health_wiring.h"
#include "audio/audio_health.h"
#include "audio/audio_tap_registry.h"
#include "audio/meter_store.h"
#include "audio/tap_context.h"
#include "editor/live_project.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace tx;

namespace {

constexpr int frames = 512;

class AudioHealthWiringTest : public ::testing::Test {
protected:
    AudioHealthWiringTest()
    {
        project.tracks = {Track {}};
        project.tracks[0].kind = TrackKind::audio;
        Clip clip;
        clip.duration = 10;
        project.tracks[0].clips = {clip};
        live.set(project);
        context = TapContext::make(
            {{clip.id, project.tracks[0].id, 0, 10}}, project.tracks[0].id, project, false, &registry);
        context->prepare({48000, 2, false, true}, frames);
    }
    ~AudioHealthWiringTest() override { context->unprepare(); }

    AudioHealthWiring wiring()
    {
        return AudioHealthWiring({&registry, &live, &health, &meters, [this] { return playing; },
            [this](const QString& level, const QString& message) { notes << level + ": " + message; }});
    }

    // One buffer on the render side; a NaN in it poisons the context.
    void mix(float value)
    {
        std::vector<float> l(frames, value), r(frames, value);
        TapBuffer list[2] = {{l.data(), l.size()}, {r.data(), r.size()}};
        context->process(list, frames, 1.0);
    }

    Project project;
    LiveProject live;
    AudioTapRegistry registry;
    AudioHealth health;
    MeterStore meters;
    std::shared_ptr<TapContext> context;
    bool playing = false;
    QStringList notes;
};

} // namespace

TEST_F(AudioHealthWiringTest, APoisonedTapIsRebuiltAtMostTwentyTimesARun)
{
    auto check = wiring();
    check.tick();
    EXPECT_TRUE(notes.isEmpty());

    mix(std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(context->needsRebuild());
    const int generation = context->generation();
    check.tick();
    EXPECT_EQ(notes, QStringList {"audio: An audio effect produced bad numbers; rebuilt it."});
    EXPECT_EQ(context->generation(), generation + 1);
    mix(0.5f); // adopts the rebuilt snapshot
    EXPECT_FALSE(context->needsRebuild());

    // A tap that keeps failing: the 21st report is only visible through the registry.
    for (int i = 0; i < 30; ++i) {
        mix(std::numeric_limits<float>::quiet_NaN());
        check.tick();
    }
    EXPECT_EQ(check.fxRebuilds(), AudioHealthWiring::maxRebuilds);
    EXPECT_EQ(notes.size(), AudioHealthWiring::maxRebuilds);
    EXPECT_TRUE(registry.anyPoisoned());
}

TEST_F(AudioHealthWiringTest, WhilePlayingItLogsTheStatisticsOfTheLastInterval)
{
    auto check = wiring();
    health.served(512, 1'500'000, 10'666'666);
    health.served(512, 6'000'000, 10'666'666); // late
    health.starved();
    meters.report(1, 0.5f);
    check.tick(); // not playing: read and reset, nothing written
    EXPECT_TRUE(notes.isEmpty());

    playing = true;
    health.tapOpened();
    health.served(512, 6'260'000, 10'666'666);
    health.starved();
    meters.report(1, 0.5f);
    check.tick();
    ASSERT_EQ(notes.size(), 1);
    // Only what happened since the previous check.
    EXPECT_EQ(notes[0],
        QString::fromUtf8("audio: taps 1 · buffers 1 · starved 1 · late 1 · worst 6.3 ms · "
                          "loudest -6 dB"));

    check.tick(); // silence: the floor of 1e-6
    EXPECT_EQ(notes[1],
        QString::fromUtf8("audio: taps 1 · buffers 0 · starved 0 · late 0 · worst 0.0 ms · "
                          "loudest -120 dB"));
}
