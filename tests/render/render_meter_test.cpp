#include "render/render_meter.h"

#include "model/error_log.h"
#include "platform/media/audio_output_silent.h"
#include "platform/media/player.h"
#include "platform/media/player_fakes.h"
#include "platform/media/player_item.h"
#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"
#include "render/media_preview_player.h"
#include "support/test_support.h"

#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <utility>
#include <vector>

namespace tx {

namespace {

class Meter : public ::testing::Test {
protected:
    Meter()
        : log(clock, [this] { return dir->path(); })
        , meter(
              clock, scheduler, log, [] { return 3; },
              RenderMeter::Hooks {[this](const QString& s) {
                                      hot = true;
                                      statuses.push_back(s);
                                  },
                  [this] {
                      hot = false;
                      ++cools;
                  }})
    {
        meter.setPlaying(true);
    }

    // n frames, one every `every` seconds of the injected clock, each taking `took` seconds.
    void frames(int n, double every, double took = 0.01)
    {
        for (int i = 0; i < n; ++i) {
            clock.advance(every);
            meter.note(took);
        }
        scheduler.runPending();
    }

    QString logText()
    {
        log.flush();
        return log.text();
    }

    std::unique_ptr<QTemporaryDir> dir = test::makeTempDir();
    ManualClock clock {1000};
    ManualScheduler scheduler {clock};
    ErrorLog log;
    bool hot = false;
    int cools = 0;
    std::vector<QString> statuses;
    RenderMeter meter;
};

TEST_F(Meter, FifteenSlowFramesWarnOnceWithTheRateTheSentenceAndALogLine)
{
    frames(14, 1.0 / 15);
    EXPECT_TRUE(statuses.empty()) << "fewer than 15 frames are not judged";
    frames(1, 1.0 / 15, 0.05);
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_TRUE(hot);
    EXPECT_EQ(statuses[0],
        QStringLiteral(
            "Playing back at about 15 frames a second. This edit is heavy for this computer. Exports are "
            "still full quality."));
    const QString text = logText();
    EXPECT_TRUE(text.contains(QStringLiteral("SLOW"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Playing back at about 15 frames a second.")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("frames at once"))) << text.toStdString();

    // Still slow: the next warning only after 20 s.
    frames(30, 1.0 / 15);
    EXPECT_EQ(statuses.size(), 1u);
    for (int i = 0; i < 20 * 15 && statuses.size() == 1; ++i)
        frames(1, 1.0 / 15);
    EXPECT_EQ(statuses.size(), 2u);
}

struct RateCase {
    const char* name;
    double every; // seconds between frames
    bool warns;
    bool cools;
};

class MeterRates : public Meter, public ::testing::WithParamInterface<RateCase> { };

TEST_P(MeterRates, JudgeFromTheFifteenthFrame)
{
    hot = true; // marked by an earlier warning
    frames(14, GetParam().every);
    EXPECT_TRUE(statuses.empty());
    EXPECT_EQ(cools, 0);
    frames(1, GetParam().every);
    EXPECT_EQ(!statuses.empty(), GetParam().warns);
    EXPECT_EQ(cools > 0, GetParam().cools);
}

INSTANTIATE_TEST_SUITE_P(Cases, MeterRates,
    ::testing::Values(RateCase {"rate_15_warns", 1.0 / 15, true, false},
        RateCase {"rate_30_clears", 1.0 / 30, false, true},
        RateCase {"rate_24_neither", 1.0 / 24, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A stretch without frames while playback runs counts in the rate rather than starting a new
// measurement, so a preview whose decoders cannot keep up (a picture now and then, long waits
// between) is called heavy; a light one that stalls briefly is not. Each step is a wait (seconds
// of the injected clock without a frame) followed by a burst of frames 1/30 s apart.
struct GapCase {
    const char* name;
    std::vector<std::pair<double, int>> steps; // (wait, frames), repeated in order
    bool warns;
};

class MeterGaps : public Meter, public ::testing::WithParamInterface<GapCase> { };

TEST_P(MeterGaps, TheTimeWithoutFramesCounts)
{
    for (const auto& [wait, n] : GetParam().steps) {
        clock.advance(wait);
        frames(n, 1.0 / 30);
    }
    EXPECT_EQ(!statuses.empty(), GetParam().warns);
    if (GetParam().warns) {
        EXPECT_TRUE(logText().contains(QStringLiteral("This edit is heavy for this computer.")));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MeterGaps,
    ::testing::Values(
        // Two pictures every 3 s: never 15 frames in a row, each burst judged after the wait.
        GapCase {"two_frames_every_three_seconds", {{3.0, 2}, {3.0, 2}, {3.0, 2}}, true},
        // 14 frames, a wait of 0.6 s, then one more: 15 frames over 1.53 s.
        GapCase {"fourteen_frames_a_wait_and_one", {{0, 14}, {0.6, 1}}, true},
        // The first picture a second and a half after the clock started.
        GapCase {"a_late_first_picture", {{1.5, 1}}, true},
        // Steady 30 fps with a stall of a quarter second between two seconds of frames.
        GapCase {"a_short_stall", {{0, 30}, {0.25, 30}, {0, 30}}, false},
        // Steady 30 fps for three seconds.
        GapCase {"steady", {{0, 90}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Meter, ResetStartsTheMeasurementAgain)
{
    frames(14, 1.0 / 15);
    clock.advance(2.0);
    meter.reset(); // the wait before the reset is not counted, nor the 14 frames before it
    frames(14, 1.0 / 30);
    EXPECT_TRUE(statuses.empty());
    frames(1, 1.0 / 30);
    EXPECT_TRUE(statuses.empty());
    EXPECT_GT(cools, 0);
}

// An export draws fast or slow while nothing plays: those frames, and any drawn while paused, are
// not judged, and each start or stop of playback begins a new measurement.
TEST_F(Meter, OnlyFramesDrawnWhilePlayingAreJudged)
{
    meter.setPlaying(false);
    frames(60, 1.0 / 15);
    EXPECT_TRUE(statuses.empty());
    EXPECT_EQ(cools, 0);
    EXPECT_FALSE(logText().contains(QStringLiteral("SLOW")));

    meter.setPlaying(true);
    frames(14, 1.0 / 15);
    EXPECT_TRUE(statuses.empty()) << "frames from before playback started do not count";
    meter.setPlaying(false);
    meter.setPlaying(true);
    frames(14, 1.0 / 15);
    EXPECT_TRUE(statuses.empty()) << "a restarted playback measures afresh";
    frames(1, 1.0 / 15);
    EXPECT_EQ(statuses.size(), 1u);
}

// The preview player tells the meter when playback runs: from the moment the player's clock runs,
// not while it waits for its first frames after play, until a pause or the end.
TEST_F(Meter, ThePreviewPlayerSaysWhenPlaybackRuns)
{
    meter.setPlaying(false);
    auto player = std::make_shared<Player>(test::silentPlayerOptions(clock, scheduler));
    auto frames = std::make_shared<test::FakeCompositor>(1.0 / 30.0, 2, false);
    const auto finishAll = [&] {
        while (frames->finishOldest() >= 0)
            scheduler.runPending();
    };
    {
        MediaPreviewPlayer preview(player, &meter);
        player->replaceCurrentItem(
            std::make_shared<PlayerItem>(1.0, frames, std::vector<std::shared_ptr<PlayerAudioLane>> {}));
        scheduler.runPending();
        finishAll();
        EXPECT_FALSE(meter.playing());
        preview.play();
        scheduler.advance(0.2); // no frame composed: the player waits to play
        EXPECT_EQ(player->timeControlStatus(), Player::TimeControlStatus::waitingToPlay);
        EXPECT_FALSE(meter.playing()) << "waiting for the first frames is not playback";
        finishAll();
        scheduler.advance(0.01);
        finishAll();
        ASSERT_EQ(player->timeControlStatus(), Player::TimeControlStatus::playing);
        scheduler.runPending(); // the player's status reaches its handler on the main thread
        EXPECT_TRUE(meter.playing());
        preview.pause();
        EXPECT_FALSE(meter.playing());

        preview.play();
        for (int i = 0; i < 40 && player->timeControlStatus() != Player::TimeControlStatus::paused; ++i) {
            finishAll();
            scheduler.advance(1.0 / 30.0);
        }
        ASSERT_EQ(player->timeControlStatus(), Player::TimeControlStatus::paused);
        scheduler.runPending();
        EXPECT_FALSE(meter.playing()) << "playback that reached the end runs no more";

        preview.seek(0, 0, 0, {});
        preview.play();
        for (int i = 0; i < 10 && !meter.playing(); ++i) {
            finishAll();
            scheduler.advance(1.0 / 30.0);
        }
        EXPECT_TRUE(meter.playing());
    }
    EXPECT_FALSE(meter.playing()) << "a player that is gone plays nothing";
    player->play();
    scheduler.advance(0.5);
    finishAll();
    EXPECT_FALSE(meter.playing()) << "the player no longer reports to a meter whose preview is gone";
}

// The process's meter changes no editor until the composition root gives it hooks; a warning
// already on its way keeps the hook it was posted with, later ones use the new hooks.
TEST_F(Meter, SetHooksReplacesWhereWarningsAndCoolingGo)
{
    meter.setHooks({});
    frames(15, 1.0 / 15);
    EXPECT_TRUE(statuses.empty());
    EXPECT_TRUE(logText().contains(QStringLiteral("SLOW"))) << "the log line is written without hooks";

    std::vector<QString> later;
    int laterCools = 0;
    clock.advance(RenderMeter::warnEvery + 1);
    meter.reset();
    for (int i = 0; i < 15; ++i) {
        clock.advance(1.0 / 15);
        meter.note(0.01);
    }
    // Posted with no hook: setting hooks now does not reach that warning.
    meter.setHooks({[&later](const QString& s) { later.push_back(s); }, [&laterCools] { ++laterCools; }});
    scheduler.runPending();
    EXPECT_TRUE(later.empty());

    clock.advance(RenderMeter::warnEvery + 1);
    meter.reset();
    frames(15, 1.0 / 15);
    EXPECT_EQ(later.size(), 1u);
    frames(30, 1.0 / 30);
    EXPECT_GT(laterCools, 0);
    EXPECT_TRUE(statuses.empty());
    EXPECT_EQ(cools, 0);
}

// Render threads note frames while the root replaces the hooks: every posted warning or cooling
// runs one whole set of hooks, old or new, never a torn one.
TEST_F(Meter, HooksReplacedWhileRenderThreadsNote)
{
    std::atomic<int> oldCalls {0}, newCalls {0};
    meter.setHooks({[&oldCalls](const QString&) { ++oldCalls; }, [&oldCalls] { ++oldCalls; }});
    std::atomic<bool> go {false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, &go] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < 200; ++i)
                meter.note(0.01);
        });
    go = true;
    for (int i = 0; i < 50; ++i) {
        clock.advance(RenderMeter::warnEvery + 1);
        meter.setHooks({[&newCalls](const QString&) { ++newCalls; }, [&newCalls] { ++newCalls; }});
    }
    for (std::thread& t : threads)
        t.join();
    scheduler.runPending();
    EXPECT_TRUE(statuses.empty());
    EXPECT_EQ(cools, 0);
}

} // namespace

} // namespace tx
