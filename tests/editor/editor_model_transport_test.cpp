/*
 * Checks seeking, scrubbing and playback of the editor model against a fake player that moves only
 * when a test tells it to. A seek moves the playhead at once, while the player finishes one seek
 * at a time through landSeek() and later requests wait as a single pending one. During playback,
 * ticks of one frame move the playhead by the wall clock, and the player's own time, state and
 * error are used to correct, resume or stop it. Most tests use a project of 8 s at 30 frames per
 * second.
 */
#include "editor/playhead_clock.h"
#include "editor/scrub_stats.h"
#include "support/editor_fixture.h"

#include <limits>

namespace tx::test {

namespace {

class Playback : public EditorFixture {
protected:
    void SetUp() override
    {
        makeReadyWith(sample()); // duration 8 s
    }

    int scrubLines() { return int(logText().count(QStringLiteral("SCRUB "))); }
};

TEST_F(Playback, SeeksClampToTheTimelineAndLandOnTheSeekGrid)
{
    // Out-of-range targets go to the nearer end. NaN needs a rule of its own, since it compares
    // false with both limits, and goes to 0.
    const std::pair<double, double> cases[] = {{-3, 0}, {2.5, 2.5}, {20, 8}, {std::nan(""), 0}};
    for (const auto& [target, expected] : cases) {
        model->seek(target, true);
        EXPECT_DOUBLE_EQ(model->playhead(), expected) << target;
        ASSERT_FALSE(player->inFlight.empty());
        EXPECT_DOUBLE_EQ(player->inFlight.back().time, expected);
        // Each seek has to land before the next case, or the next one would only be pending and
        // inFlight would still show the old time.
        landSeek();
    }
    model->seek(1.0 / 3, false);
    // Times for the player are multiples of 1/600 s: a third of a second is 200 of them. A seek
    // that is not exact allows 0.5 s of tolerance.
    EXPECT_DOUBLE_EQ(player->inFlight.back().time, 200.0 / 600);
    EXPECT_EQ(player->inFlight.back().toleranceBefore, 0.5);
}

TEST_F(Playback, OnlyOneSeekIsInFlightAndLaterRequestsCollapseToTheLast)
{
    model->seek(1, true);
    model->seek(2, true);
    model->seek(3, false);
    model->seek(4, true);
    ASSERT_EQ(player->inFlight.size(), 1u);
    EXPECT_DOUBLE_EQ(player->inFlight.front().time, 1);
    // The playhead follows the newest request although the player is still working on the first,
    // so the ruler does not lag behind the picture.
    EXPECT_DOUBLE_EQ(model->playhead(), 4);
    landSeek();
    ASSERT_EQ(player->inFlight.size(), 1u);
    // The requests for 2 and 3 were overwritten while they waited. Running them all would show a
    // trail of outdated pictures.
    EXPECT_DOUBLE_EQ(player->inFlight.front().time, 4);
    landSeek();
    EXPECT_TRUE(player->inFlight.empty());
    EXPECT_FALSE(model->seekInFlight());
}

TEST_F(Playback, WithoutAPlayerItemSeeksOnlyMoveThePlayhead)
{
    player->item.reset();
    model->seek(3, true);
    EXPECT_DOUBLE_EQ(model->playhead(), 3);
    EXPECT_FALSE(model->seekInFlight());
    EXPECT_TRUE(player->inFlight.empty());
}

TEST_F(Playback, ScrubSnapsToEdgesAndMarkersWithinSevenPixels)
{
    struct Case {
        bool snapping;
        double target;
        double expected;
    };
    // The radius of 7 pixels is 0.0875 s here, that is 80 pixels per second: 4.95 is 0.05 s from
    // the edge at 5 and snaps, 2.05 has nothing near it, and 5.0875 lies just on the radius, which
    // does not count as inside.
    const Case cases[] = {
        {true, 2.05, 2.05},
        {true, 4.95, 5.0},
        {true, 8.05, 8.0},
        {true, 9.08, 8.0}, // snapped to the marker at 9, then clamped to the end
        {true, 5.0875, 5.0875}, // exactly at the radius: no snap
        {false, 4.95, 4.95},
        {true, -1, 0},
    };
    for (const auto& c : cases) {
        model->setSnapping(c.snapping);
        model->scrub(c.target);
        model->endScrub();
        EXPECT_DOUBLE_EQ(model->playhead(), c.expected) << c.target;
        // Releasing the drag can leave an exact seek behind the first one, so landing once may not
        // be enough.
        while (!player->inFlight.empty())
            landSeek();
    }

    // On a tie the first candidate visited (a clip edge before a marker) wins.
    (void)model->edit(QStringLiteral("Trim clip"), wholeDocument(), [](Project& p) {
        p.tracks[2].clips[1].duration = 2; // ends at 7
        p.markers = QList<Marker> {Marker {QUuid::createUuid(), 7.1, "M"}};
    });
    model->setSnapping(true);
    // 7.05 is 0.05 s from both the clip end at 7 and the marker at 7.1.
    model->scrub(7.05);
    model->endScrub();
    EXPECT_DOUBLE_EQ(model->playhead(), 7.0);
}

TEST_F(Playback, FastDragsSeekLooselyAndSlowOnesNear)
{
    model->scrub(1.0);
    EXPECT_EQ(player->seeks.back().toleranceBefore, 0.5); // the first event is always near
    landSeek();
    clock.advance(0.1);
    // The speed is the distance since the last event over the time between them: (1.5 - 1.0) / 0.1
    // = 5. At that speed any nearby picture will do, so the tolerance is infinite; at 2 s per s
    // the limit of 0.5 s returns.
    model->scrub(1.5); // 5 s per s
    EXPECT_EQ(player->seeks.back().toleranceBefore, std::numeric_limits<double>::infinity());
    landSeek();
    clock.advance(0.1);
    model->scrub(1.7); // 2 s per s
    EXPECT_EQ(player->seeks.back().toleranceBefore, 0.5);
    landSeek();
}

TEST_F(Playback, ARestingDragGetsAnExactPictureAfterTheSettleTime)
{
    model->scrub(3.0);
    landSeek();
    const std::size_t seeks = player->seeks.size();
    // The settle time ends between 0.11 s and 0.13 s after the last drag event, so the first
    // advance must not seek yet and the second one must.
    scheduler.advance(0.11);
    EXPECT_EQ(player->seeks.size(), seeks);
    scheduler.advance(0.02);
    ASSERT_EQ(player->seeks.size(), seeks + 1);
    EXPECT_EQ(player->seeks.back().toleranceAfter, 0.0);
    EXPECT_DOUBLE_EQ(player->seeks.back().time, 3.0);
}

TEST_F(Playback, AScrubWritesOneLogLineWhenItsReleaseSeekLands)
{
    // A click on the ruler is no scrub.
    model->scrub(1.0);
    landSeek();
    model->endScrub();
    landSeek();
    // A single request followed by a release is treated as a click and leaves no line.
    EXPECT_EQ(scrubLines(), 0);

    model->scrub(2.0);
    clock.advance(0.05);
    model->scrub(2.1); // pending behind the first
    clock.advance(0.05);
    model->endScrub();
    // The release replaces the pending seek to 2.1 with an exact one, and the report waits for
    // that to land. The landing of 2.0 comes first and is only a picture of the drag.
    EXPECT_TRUE(model->scrubStats().waitingForSettle);
    landSeek();
    EXPECT_EQ(scrubLines(), 0);
    clock.advance(0.02);
    landSeek(); // the exact release seek
    EXPECT_FALSE(model->scrubStats().waitingForSettle);
    // The two scrub() calls are the requests; the release seek is not counted among them. It does
    // count as a picture, and settle is the 0.02 s between the release and its landing.
    EXPECT_EQ(model->scrubStats().requests, 2);
    EXPECT_EQ(model->scrubStats().landedCount, 2);
    EXPECT_NEAR(model->scrubStats().settle, 0.02, 1e-9);
    const QString text = logText();
    EXPECT_EQ(text.count(QStringLiteral("SCRUB ")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("requests 2 \u00b7 pictures 2"))) << text.toStdString();

    // Without an item nothing lands: the report is written at the release.
    player->item.reset();
    model->scrub(3.0);
    model->scrub(3.5);
    model->endScrub();
    EXPECT_EQ(scrubLines(), 2);
}

TEST_F(Playback, PlaybackRunsOnTheWallClockAndStopsAtTheEnd)
{
    model->seek(7.99, true);
    landSeek();
    // Starting at 7.99 would end after a few milliseconds, so playback begins again at 0.
    model->togglePlay(); // within 0.05 s of the end: from 0
    EXPECT_TRUE(model->playing());
    EXPECT_DOUBLE_EQ(model->playhead(), 0);
    landSeek();
    scheduler.advance(1.0);
    // The playhead is written on ticks, so it can be up to one frame behind the clock; the small
    // extra term allows for rounding.
    EXPECT_NEAR(model->playhead(), 1.0, 1.0 / 30 + 1e-9);

    // The end is taken from the player's time here, not from the wall clock, which is still near 1
    // s. With 8 * 30 = 240 frames, the last one starts at 239 / 30.
    player->time = 8.0; // the player reached the end
    scheduler.advance(1.0 / 30);
    EXPECT_FALSE(model->playing());
    // On the last frame, the picture the player shows there, not on the frame after it.
    EXPECT_DOUBLE_EQ(model->playhead(), 239.0 / 30);
    // Stopping must also end the tick timer, or it would keep firing on a paused model.
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
}

TEST_F(Playback, LoopWrapsToTheStartWithoutStopping)
{
    model->setLoop(true);
    model->togglePlay();
    // Just past the end of 8 s, so one tick has crossed it and the playhead has been set back; the
    // player must be sent to 0 as well.
    scheduler.advance(8.01);
    EXPECT_TRUE(model->playing());
    EXPECT_NEAR(model->playhead(), 0.0, 1.0 / 30 + 1e-9);
    EXPECT_DOUBLE_EQ(player->seeks.back().time, 0);
}

TEST_F(Playback, WithDurationZeroTheFirstTickEndsPlayback)
{
    putProject(Project {});
    model->togglePlay();
    scheduler.advance(1.0 / 30);
    EXPECT_FALSE(model->playing());
    // One frame before an end of 0 would be negative, so the playhead has to stay at 0.
    EXPECT_DOUBLE_EQ(model->playhead(), 0);
}

TEST_F(Playback, PlayheadWritesNotifyTheModelOnlyWhilePausedAndNotScrubbing)
{
    int modelChanges = 0;
    int clockChanges = 0;
    QObject::connect(model.get(), &EditorModel::playheadChanged, [&] { ++modelChanges; });
    QObject::connect(&model->clock(), &PlayheadClock::tChanged, [&] { ++clockChanges; });
    model->setPlayhead(1.0);
    EXPECT_EQ(modelChanges, 1);
    EXPECT_EQ(clockChanges, 1);

    model->togglePlay();
    // Starting playback may notify the model once, so the count is reset after it. Half a second
    // then holds about 15 ticks, which reach the clock but not the model.
    modelChanges = 0;
    scheduler.advance(0.5);
    EXPECT_EQ(modelChanges, 0);
    EXPECT_GT(clockChanges, 10);
}

TEST_F(Playback, AStalledPlayerIsLoggedOnceAndToldToPlayAgain)
{
    model->togglePlay();
    player->state = PreviewPlayer::TimeControl::waitingToPlay;
    player->reason = QStringLiteral("evaluating buffering rate");
    // About six ticks see the same stall, and only the first of them writes a line.
    scheduler.advance(0.2);
    const QString text = logText();
    EXPECT_EQ(text.count(QStringLiteral("Playback is waiting: evaluating buffering rate")), 1)
        << text.toStdString();

    player->state = PreviewPlayer::TimeControl::playing;
    // A tick that finds the player playing ends the stall, so the next one is logged anew. A
    // paused player also gets a play call, because the model still counts as playing.
    scheduler.advance(0.1); // the stall is over
    player->state = PreviewPlayer::TimeControl::paused;
    player->reason.clear();
    const int plays = player->plays;
    scheduler.advance(1.0 / 30);
    EXPECT_EQ(player->plays, plays + 1);
    EXPECT_TRUE(logText().contains(QStringLiteral("Playback is waiting: paused")));
    EXPECT_TRUE(model->playing());
}

TEST_F(Playback, AStuckPausedPlayerIsToldToPlayOnEveryTickButLoggedOnce)
{
    model->togglePlay();
    player->ignoresPlay = true;
    player->state = PreviewPlayer::TimeControl::paused;
    const int plays = player->plays;
    // Three ticks, with a tiny margin so that rounding cannot push the third one out. The fake
    // ignores play(), so each tick finds it paused and tries again.
    scheduler.advance(3.0 / 30 + 1e-6);
    EXPECT_EQ(player->plays, plays + 3);
    EXPECT_EQ(logText().count(QStringLiteral("Playback is waiting: paused")), 1);
    EXPECT_TRUE(model->playing());
}

TEST_F(Playback, AnItemErrorThatAppearsLaterInAStallStillStopsPlayback)
{
    model->togglePlay();
    player->state = PreviewPlayer::TimeControl::waitingToPlay;
    scheduler.advance(2.0 / 30 + 1e-6); // the stall is noted without an error
    EXPECT_TRUE(model->playing());
    // The error has to be read on every tick. If it were read only when a stall begins, this one
    // would go unnoticed and the model would wait forever.
    player->error = QStringLiteral("The file went away.");
    scheduler.advance(1.0 / 30);
    EXPECT_FALSE(model->playing());
    EXPECT_EQ(model->status(), QStringLiteral("Playback stopped: The file went away."));
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
    EXPECT_EQ(logText().count(QStringLiteral("Playback is waiting: ")), 1);
}

TEST_F(Playback, AnItemErrorStopsPlaybackAndSaysWhy)
{
    model->togglePlay();
    player->state = PreviewPlayer::TimeControl::paused;
    player->error = QStringLiteral("The decoder failed.");
    const int plays = player->plays;
    scheduler.advance(0.5);
    EXPECT_FALSE(model->playing());
    EXPECT_EQ(model->status(), QStringLiteral("Playback stopped: The decoder failed."));
    // The error is handled before the paused state, so the model does not try to play an item that
    // cannot go on.
    EXPECT_EQ(player->plays, plays);
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
}

TEST_F(Playback, FrameStepsPauseAndMoveByWholeFrames)
{
    model->seek(1.0, true);
    // step() works from the model's playhead, which the seek has already moved, so no landing is
    // needed first.
    model->step(1);
    EXPECT_NEAR(model->playhead(), 1.0 + 1.0 / 30, 1e-12);
    model->seek(0, true);
    model->step(-1);
    EXPECT_DOUBLE_EQ(model->playhead(), 0);

    model->togglePlay();
    model->step(3);
    EXPECT_FALSE(model->playing());

    // A damaged frame rate of 0 steps by whole seconds instead of dividing by zero.
    (void)model->edit(
        QStringLiteral("Project settings"), wholeDocument(), [](Project& p) { p.settings.fps = 0; });
    model->seek(1.0, true);
    // With 0 frames per second a step counts as 1 s, so two steps from 1.0 lead to 3.0.
    model->step(2);
    EXPECT_DOUBLE_EQ(model->playhead(), 3.0);
}

TEST_F(Playback, ThePlayerTimeObserverCorrectsOnlyLargeDriftWhilePlaying)
{
    ASSERT_TRUE(player->observer);
    EXPECT_EQ(player->observerInterval, 0.25);
    EXPECT_TRUE(player->pausesAtEnd);
    model->seek(2.0, true);
    player->observer(2.3); // paused: nothing
    EXPECT_DOUBLE_EQ(model->playhead(), 2.0);

    model->togglePlay();
    // The player is 0.2 s ahead, which is tolerated so that the playhead does not jitter. At 2.3
    // the gap is about 0.3 s and the playhead is moved to the player's time; NaN must never be
    // taken over.
    player->observer(2.2);
    EXPECT_DOUBLE_EQ(model->playhead(), 2.0);
    player->observer(std::nan(""));
    EXPECT_DOUBLE_EQ(model->playhead(), 2.0);
    // Moves the wall clock away from the moment playback started, so the last check can tell a new
    // anchor from the old one.
    clock.advance(0.01);
    player->observer(2.3);
    EXPECT_DOUBLE_EQ(model->playhead(), 2.3);
    EXPECT_DOUBLE_EQ(model->playStartTime(), 2.3);
    EXPECT_DOUBLE_EQ(model->playStartWall(), clock.now());
}

} // namespace

} // namespace tx::test
