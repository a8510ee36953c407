/*
 * Drives a player through play, pause, seek, item changes, redraw, failure and sound, using fake
 * compositors and sound lanes in place of real media. Time stands still until a test advances the
 * manual scheduler, and work the player posts runs when the test pumps it with runPending or
 * advance, so each test decides what happens between two checks. A compositor built to finish
 * automatically keeps up by itself; one built with false as its last argument holds its requests
 * until the test finishes them one by one, which is how slow, late and superseded frames are
 * staged. Many tests therefore finish a request, pump the scheduler and then look at the player,
 * in that order.
 */
#include "platform/media/player.h"

#include "platform/media/audio_output_silent.h"
#include "platform/media/player_fakes.h"
#include "platform/media/player_item.h"
#include "platform/media/player_read_ahead.h"
#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

namespace tx {
namespace {

using test::FakeCompositor;
using test::FakeLane;
using Status = Player::TimeControlStatus;

// Frame n starts at n * kFrame, so an item of 2 s has frames 0 to 59, the last starting at 2 -
// kFrame, about 1.967 s.
constexpr double kFrame = 1.0 / 30.0;

// Gives each test its own clock and scheduler, both standing at their start, so no time or posted
// work carries over from one test to the next.
class PlayerTest : public testing::Test {
protected:
    // The player gets the same clock and scheduler the test advances; with any others, the test
    // could not move the player's time.
    Player::Options playerOptions() { return test::silentPlayerOptions(clock, scheduler); }

    // Without lanes the item is picture alone, so the start of playback depends on composed frames
    // and not on sound being primed.
    std::shared_ptr<PlayerItem> makeItem(std::shared_ptr<FakeCompositor> compositor, double duration = 2.0,
        std::vector<std::shared_ptr<PlayerAudioLane>> lanes = {})
    {
        return std::make_shared<PlayerItem>(duration, std::move(compositor), std::move(lanes));
    }

    ManualClock clock;
    // Holds on to the clock given here, so it has to stay declared after it: members are
    // initialised in the order of their declaration.
    ManualScheduler scheduler {clock};
};

TEST_F(PlayerTest, PlaysOnTheClockAndStopsAtTheEnd)
{
    Player player(playerOptions());
    auto compositor = std::make_shared<FakeCompositor>();
    player.replaceCurrentItem(makeItem(compositor));
    // Lets the first picture be composed before play, so that playback has no reason to stay
    // waiting at the check below.
    scheduler.runPending();
    player.play();
    scheduler.runPending();
    ASSERT_EQ(player.timeControlStatus(), Status::playing);

    for (double target : {0.5, 1.0, 1.5}) {
        // advance takes a span and not a point in time, so the step is whatever is left from the
        // player's own time to the target.
        scheduler.advance(target - player.currentTime());
        EXPECT_NEAR(player.currentTime(), target, 0.05);
        ASSERT_TRUE(player.currentFrame());
        // The frame on show started at or before the current time, so it may lie up to one frame
        // behind the target.
        EXPECT_NEAR(player.currentFrame()->time, target, kFrame + 1e-9);
    }

    // From 1.5 s this would reach 2.5 s; the player has to stop by itself at 2.0 s, exactly on the
    // duration and not at the tick that noticed it.
    scheduler.advance(1.0);
    EXPECT_EQ(player.timeControlStatus(), Status::paused);
    EXPECT_EQ(player.rate(), 0.0);
    EXPECT_DOUBLE_EQ(player.currentTime(), 2.0);
    ASSERT_TRUE(player.currentFrame());
    // No frame starts at 2.0 s, so the picture left on show is frame 59.
    EXPECT_NEAR(player.currentFrame()->time, 2.0 - kFrame, 1e-9);
    EXPECT_EQ(player.stats().framesDropped, 0u);
    EXPECT_GE(player.stats().framesPresented, 59u);
    // Nothing beyond the last frame is ever asked for.
    for (double t : compositor->requested())
        EXPECT_LT(t, 2.0);
}

TEST_F(PlayerTest, PlaybackWaitsForItsFirstFramesThenRuns)
{
    Player player(playerOptions());
    // At most two requests are in flight, and none finishes until finishOldest is called, so the
    // test sets the pace of the frames.
    auto compositor = std::make_shared<FakeCompositor>(kFrame, 2, false);
    player.replaceCurrentItem(makeItem(compositor));
    player.play();
    // Shorter than the 0.5 s limit on waiting for frames, so the player must still be waiting,
    // with its own time held at 0 although the clock moved.
    scheduler.advance(0.2);
    EXPECT_EQ(player.timeControlStatus(), Status::waitingToPlay);
    EXPECT_EQ(player.reasonForWaiting(), Player::WaitingReason::composingFrames);
    EXPECT_DOUBLE_EQ(player.currentTime(), 0.0);

    // The first frame shows at once; the clock waits for the four after it, so that playback
    // starts with frames in hand while the decoders fill up.
    compositor->finishOldest();
    scheduler.runPending();
    ASSERT_TRUE(player.currentFrame());
    EXPECT_DOUBLE_EQ(player.currentFrame()->time, 0.0);
    // Frames 1 to 3 bring the frames in hand to four, one short of the five that release the
    // clock.
    for (int i = 0; i < 3; ++i) {
        compositor->finishOldest();
        scheduler.runPending();
        EXPECT_EQ(player.timeControlStatus(), Status::waitingToPlay) << i;
    }
    // Frame 4 is the fifth in hand and starts playback.
    compositor->finishOldest();
    scheduler.runPending();
    EXPECT_EQ(player.timeControlStatus(), Status::playing);
    // Frames 0 to 4 cover 5/30 = 0.167 s and no further one is finished here, yet the time runs on
    // to 0.3 s and nothing is counted as dropped at this point.
    scheduler.advance(0.3);
    EXPECT_NEAR(player.currentTime(), 0.3, 0.02);
    EXPECT_EQ(player.stats().framesDropped, 0u);
}

TEST_F(PlayerTest, ASlowCompositorDelaysTheStartForABoundedTimeOnly)
{
    Player player(playerOptions()); // primeTimeout 0.5 s
    auto compositor = std::make_shared<FakeCompositor>(kFrame, 2, false);
    player.replaceCurrentItem(makeItem(compositor));
    player.play();
    compositor->finishOldest();
    scheduler.runPending();
    // One frame is in hand, four fewer than playback wants. After 0.45 s the 0.5 s limit has not
    // passed; the next 0.1 s makes 0.55 s and playback starts with what there is.
    scheduler.advance(0.45);
    EXPECT_EQ(player.timeControlStatus(), Status::waitingToPlay);
    scheduler.advance(0.1);
    EXPECT_EQ(player.timeControlStatus(), Status::playing);
}

TEST_F(PlayerTest, NearTheEndOnlyTheFramesLeftAreAwaited)
{
    Player player(playerOptions());
    auto compositor = std::make_shared<FakeCompositor>(kFrame, 2, false);
    player.replaceCurrentItem(makeItem(compositor, 2.0));
    // Lands on frame 58, which leaves just 58 and 59 to compose. Waiting for the usual five frames
    // here would hold playback for frames that do not exist.
    player.seek(2.0 - 2 * kFrame);
    // finishOldest returns the time of the request it finished, and a negative value once none is
    // pending. The scheduler runs after each one because a finished frame can lead the player to
    // ask for the next.
    while (compositor->finishOldest() >= 0)
        scheduler.runPending();
    player.play();
    scheduler.runPending();
    // No time is advanced in this test, so playback can only have started because the frames
    // sufficed, not because the wait timed out.
    while (compositor->finishOldest() >= 0)
        scheduler.runPending();
    EXPECT_EQ(player.timeControlStatus(), Status::playing);
}

TEST_F(PlayerTest, LateFramesAreDroppedAndDoNotHoldTheClock)
{
    Player player(playerOptions());
    auto compositor = std::make_shared<FakeCompositor>(kFrame, 2, false);
    player.replaceCurrentItem(makeItem(compositor));
    player.play();
    // Five frames, 0 to 4, are what playback waits for before it starts.
    for (int i = 0; i < 5; ++i) {
        compositor->finishOldest();
        scheduler.runPending();
    }
    ASSERT_EQ(player.timeControlStatus(), Status::playing);

    // The compositor stalls for half a second, then catches up.
    scheduler.advance(0.5);
    EXPECT_NEAR(player.currentTime(), 0.5, 0.01);
    // The frames that fell due in the stall must not pile up as requests: the limit of two given
    // to the compositor holds throughout.
    EXPECT_LE(compositor->pendingCount(), 2u) << "more requests in flight than the compositor allows";
    while (compositor->finishOldest() >= 0)
        scheduler.runPending();
    // Thirty steps of 1/30 s add one second to the 0.5 s of the stall. Each frame is finished
    // after its step, so the compositor keeps pace again.
    for (int i = 0; i < 30; ++i) {
        scheduler.advance(kFrame);
        while (compositor->finishOldest() >= 0)
            scheduler.runPending();
    }
    EXPECT_NEAR(player.currentTime(), 1.5, 0.01);
    // Frames 0 to 4 were ready, but those from 5 up to about 15 fell due while nothing was
    // finished; more than five of them have to show up in the count.
    EXPECT_GT(player.stats().framesDropped, 5u);
    ASSERT_TRUE(player.currentFrame());
    // Two frames of slack, because the requests are finished after the clock has already moved on.
    EXPECT_NEAR(player.currentFrame()->time, 1.5, 2 * kFrame);
}

TEST_F(PlayerTest, SeekCompletesOnlyAfterTheFrameIsComposed)
{
    Player player(playerOptions());
    auto compositor = std::make_shared<FakeCompositor>(kFrame, 2, false);
    player.replaceCurrentItem(makeItem(compositor));
    compositor->finishOldest(); // the first picture at 0
    scheduler.runPending();

    int calls = 0;
    bool finished = false;
    std::vector<double> shownAtCompletion;
    // The completion records the frame on show at the moment it runs, which proves that the new
    // picture is in place before the caller is told.
    player.seek(1.0, 0, 0, [&](bool f) {
        ++calls;
        finished = f;
        shownAtCompletion.push_back(player.currentFrame()->time);
    });
    // Time passing does not complete the seek, yet the current time reports the target from the
    // moment of the call.
    scheduler.advance(0.5);
    EXPECT_EQ(calls, 0);
    EXPECT_DOUBLE_EQ(player.currentTime(), 1.0);

    // The value returned shows that the request waiting at the compositor is the one for the seek
    // target.
    EXPECT_NEAR(compositor->finishOldest(), 1.0, 1e-9);
    scheduler.runPending();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(finished);
    ASSERT_EQ(shownAtCompletion.size(), 1u);
    EXPECT_NEAR(shownAtCompletion[0], 1.0, 1e-9);
    // The picture itself is checked as well as its time stamp: 1.0 s at 30 frames a second is
    // frame 30.
    EXPECT_EQ(FakeCompositor::frameNumberOf(*player.currentFrame()->buffer), 30);
    EXPECT_DOUBLE_EQ(player.currentTime(), 1.0);
}

TEST_F(PlayerTest, SeeksWhileOneIsInFlightAreAllCompletedAndCoalesced)
{
    Player player(playerOptions());
    // With one request in flight at a time, the seek to 0.5 s occupies the compositor and the
    // three after it have to wait, so they can be merged.
    auto compositor = std::make_shared<FakeCompositor>(kFrame, 1, false);
    player.replaceCurrentItem(makeItem(compositor));
    compositor->finishOldest();
    scheduler.runPending();

    std::vector<std::pair<int, bool>> done;
    // n is captured by value because it is a parameter of the outer lambda, gone by the time the
    // completion runs; done outlives the pumping and is taken by reference.
    auto completion = [&](int n) { return [&done, n](bool f) { done.emplace_back(n, f); }; };
    player.seek(0.5, 0, 0, completion(1));
    player.seek(1.0, 0, 0, completion(2));
    player.seek(1.5, 0, 0, completion(3));
    player.seek(1.8, 0, 0, completion(4));
    scheduler.runPending();
    while (compositor->finishOldest() >= 0)
        scheduler.runPending();

    // The order in which the completions arrive is not part of the check. What counts is that each
    // seek reports once and that just the newest reports true.
    std::sort(done.begin(), done.end());
    const std::vector<std::pair<int, bool>> expected {{1, false}, {2, false}, {3, false}, {4, true}};
    EXPECT_EQ(done, expected);
    EXPECT_DOUBLE_EQ(player.currentTime(), 1.8);
    EXPECT_EQ(player.currentFrame()->time, 54 * kFrame);
    // Only the seek in flight and the newest one reached the compositor.
    const auto asked = compositor->requested();
    // The window from 0.9 to 1.7 s catches the seeks to 1.0 and 1.5 s and leaves out 0.5 and 1.8
    // s, which may be asked for.
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(), [](double t) { return t > 0.9 && t < 1.7; }), 0);
}

TEST_F(PlayerTest, SeekToleranceDecidesWhetherANewFrameIsNeeded)
{
    // before and after are the tolerances in seconds around the target. Frame 0 is on show in each
    // case: a target of 0.4 reaches back to it with 0.5 s of tolerance, while 0.9 reaches back to
    // 0.4 s and no further.
    struct Case {
        double before, after;
        double target;
        bool needsNewFrame;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0, 0, 0.5, true}, // exact: the frame at 0.5
        {0.5, 0.5, 0.4, false}, // near: the frame at 0 is within 0.5 s
        {0.5, 0.5, 0.9, true}, // near: too far from the frame at 0
        {inf, inf, 1.9, false}, // loose: whatever is shown
        {0, 0, 0.02, false}, // exact, but inside the frame already shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Player player(playerOptions());
        auto compositor = std::make_shared<FakeCompositor>(kFrame, 2, false);
        player.replaceCurrentItem(makeItem(compositor));
        compositor->finishOldest();
        scheduler.runPending();
        // Counted after the first picture has been asked for and finished, so any growth comes
        // from the seek.
        const auto before = compositor->requested().size();

        int finished = 0;
        // A completion with false adds 100 and one with true adds 1, so a total of exactly 1 rules
        // out both an unfinished seek and a second call.
        player.seek(c.target, c.before, c.after, [&](bool f) { finished += f ? 1 : 100; });
        scheduler.runPending();
        EXPECT_EQ(compositor->requested().size() > before, c.needsNewFrame);
        // A seek that the picture on show satisfies completes on the next pump with the compositor
        // untouched; one that needs a new frame must still be open here.
        EXPECT_EQ(finished, c.needsNewFrame ? 0 : 1);
        if (c.needsNewFrame) {
            compositor->finishOldest();
            scheduler.runPending();
            EXPECT_EQ(finished, 1);
        }
    }
}

TEST_F(PlayerTest, SeekWhilePlayingContinuesFromTheNewTime)
{
    Player player(playerOptions());
    player.replaceCurrentItem(makeItem(std::make_shared<FakeCompositor>()));
    player.play();
    scheduler.advance(0.5);
    bool finished = false;
    player.seek(1.5, 0, 0, [&](bool f) { finished = f; });
    // Read before any posted work runs: the time jumps inside the call, while the completion comes
    // later.
    EXPECT_DOUBLE_EQ(player.currentTime(), 1.5);
    scheduler.runPending();
    EXPECT_TRUE(finished);
    EXPECT_EQ(player.timeControlStatus(), Status::playing);
    scheduler.advance(0.25);
    EXPECT_NEAR(player.currentTime(), 1.75, 0.02);
    EXPECT_EQ(player.stats().framesDropped, 0u) << "a seek is no drop";
}

TEST_F(PlayerTest, SeekClampsToTheItem)
{
    Player player(playerOptions());
    auto compositor = std::make_shared<FakeCompositor>();
    player.replaceCurrentItem(makeItem(compositor));
    player.seek(-3.0);
    scheduler.runPending();
    EXPECT_DOUBLE_EQ(player.currentTime(), 0.0);
    player.seek(9.0);
    scheduler.runPending();
    EXPECT_DOUBLE_EQ(player.currentTime(), 2.0);
    // The time may stand at the very end, 2.0 s, where no frame starts, so the last frame is shown
    // for it.
    EXPECT_NEAR(player.currentFrame()->time, 2.0 - kFrame, 1e-9);
}

TEST_F(PlayerTest, SeekWithoutAnItemCompletesUnfinished)
{
    Player player(playerOptions());
    int calls = 0;
    // Starts as true so that the false expected below can only have come from the completion.
    bool result = true;
    player.seek(1.0, 0, 0, [&](bool f) {
        ++calls;
        result = f;
    });
    EXPECT_EQ(calls, 0) << "completions never run inside the call";
    scheduler.runPending();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(result);
}

TEST_F(PlayerTest, ObserverFiresEveryQuarterSecondWhilePlaying)
{
    Player player(playerOptions());
    player.replaceCurrentItem(makeItem(std::make_shared<FakeCompositor>()));
    std::vector<double> times;
    const auto token = player.addPeriodicTimeObserver(0.25, [&](double t) { times.push_back(t); });
    player.play();
    scheduler.runPending();
    scheduler.advance(1.1);

    // Over 1.1 s the calls fall near 0, 0.25, 0.5, 0.75 and 1.0 s, which makes five, the first
    // coming from the start of playback.
    ASSERT_GE(times.size(), 5u);
    EXPECT_NEAR(times[0], 0.0, 1e-9);
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[i - 1], 0.25, 1.0 / 120 + 1e-6) << i;

    player.pause();
    // Lets anything posted by the pause itself be delivered first, so that the count taken next is
    // a fair baseline.
    scheduler.runPending();
    const auto afterPause = times.size();
    scheduler.advance(1.0);
    EXPECT_EQ(times.size(), afterPause) << "no periodic calls while paused";

    player.removeTimeObserver(token);
    player.play();
    scheduler.advance(0.6);
    EXPECT_EQ(times.size(), afterPause);
}

TEST_F(PlayerTest, SinksAndObserversNeverRunInsideTheCallThatCausedThem)
{
    struct Case {
        const char* name;
        bool automatic; // the compositor finishes inside request()
        std::function<void(Player&, FakeCompositor&)> setUp;
        std::function<void(Player&)> call;
        bool wantsFrame; // a frame reaches the sinks afterwards
        bool wantsObserver; // the observers are told afterwards
    };
    // In both cases the player already holds what it needs to answer: a frame composed earlier, or
    // the one on show. Nothing forces a wait, so only posting the callbacks keeps them out of the
    // call.
    const Case cases[] = {
        {"seek onto a frame already composed", false,
            [this](Player& p, FakeCompositor& c) {
                c.finishOldest(); // the picture at 0
                scheduler.runPending();
                p.seek(1.0); // frame 30 asked for
                p.seek(0.5); // frame 15 asked for; the seek to 1.0 is superseded
                EXPECT_NEAR(c.finishOldest(), 1.0, 1e-9); // frame 30 composed, not shown
                scheduler.runPending();
            },
            [](Player& p) { p.seek(1.0); }, true, true},
        {"play with the current frame shown", true,
            [this](Player&, FakeCompositor&) { scheduler.runPending(); }, [](Player& p) { p.play(); }, false,
            true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player player(playerOptions());
        auto compositor = std::make_shared<FakeCompositor>(kFrame, 2, c.automatic);
        player.replaceCurrentItem(makeItem(compositor));
        bool inCall = false;
        int reentered = 0, frames = 0, observed = 0;
        player.addFrameSink([&](const PlayerFrame&) {
            // inCall is true just while the tested call is on the stack, so this adds one only for
            // a callback run from inside it.
            reentered += inCall;
            ++frames;
        });
        player.addPeriodicTimeObserver(0.25, [&](double) {
            reentered += inCall;
            ++observed;
        });
        c.setUp(player, *compositor);
        // Delivers what the set-up and the newly added sink caused before the counters are
        // cleared; otherwise those calls would be counted as results of the tested call.
        scheduler.runPending();
        frames = observed = 0;

        inCall = true;
        c.call(player);
        inCall = false;
        EXPECT_EQ(reentered, 0);
        scheduler.runPending();
        EXPECT_EQ(frames > 0, c.wantsFrame);
        EXPECT_EQ(observed > 0, c.wantsObserver);
    }
}

TEST_F(PlayerTest, ASinkOrObserverRemovedBeforeDeliveryIsNotCalled)
{
    Player player(playerOptions());
    player.replaceCurrentItem(makeItem(std::make_shared<FakeCompositor>()));
    scheduler.runPending();
    int frames = 0, observed = 0;
    const auto sink = player.addFrameSink([&](const PlayerFrame&) { ++frames; });
    const auto observer = player.addPeriodicTimeObserver(0.25, [&](double) { ++observed; });
    scheduler.runPending();
    // Clears the picture a new sink is given at first, so that the frames counted below come from
    // the seek or from playback.
    frames = 0;
    player.play(); // tells the observers, on the scheduler
    // Removed after the call has been posted but before the scheduler runs it, so the removal has
    // to be honoured at delivery.
    player.removeTimeObserver(observer);
    player.seek(1.0, kFrame, kFrame);
    scheduler.runPending();
    EXPECT_EQ(observed, 0);
    // Shows that posted work did run, so the zero for the observer is due to its removal.
    EXPECT_GT(frames, 0);
    player.removeFrameSink(sink);
    frames = 0;
    // Playback is still going, so frames keep falling due while the removed sink must hear of
    // none.
    scheduler.advance(0.5);
    EXPECT_EQ(frames, 0);
}

TEST_F(PlayerTest, RedrawRecomposesTheFrameWhilePaused)
{
    Player player(playerOptions());
    auto compositor = std::make_shared<FakeCompositor>();
    player.replaceCurrentItem(makeItem(compositor));
    player.seek(0.5);
    scheduler.runPending();
    std::vector<PlayerFrame> received;
    player.addFrameSink([&](const PlayerFrame& f) { received.push_back(f); });
    scheduler.runPending();
    ASSERT_EQ(received.size(), 1u) << "a new sink gets the frame on show";
    const auto drawnBefore = compositor->drawn().size();

    player.redrawCurrentFrame();
    scheduler.runPending();
    EXPECT_EQ(compositor->drawn().size(), drawnBefore + 1);
    EXPECT_NEAR(compositor->drawn().back(), 0.5, 1e-9);
    ASSERT_EQ(received.size(), 2u);
    // Same time but another buffer: the frame was drawn again and not merely handed out a second
    // time.
    EXPECT_NE(received[1].buffer, received[0].buffer);
    EXPECT_NEAR(received[1].time, 0.5, 1e-9);
}

TEST_F(PlayerTest, RedrawThenExactSeekWaitsForTheNewFrame)
{
    // The editor refreshes a still picture by a redraw followed by an exact seek to the playhead.
    Player player(playerOptions());
    auto compositor = std::make_shared<FakeCompositor>(kFrame, 2, false);
    player.replaceCurrentItem(makeItem(compositor));
    compositor->finishOldest();
    scheduler.runPending();

    player.redrawCurrentFrame();
    bool finished = false;
    // Time 0 lies inside the frame on show, so this exact seek would normally complete at once.
    // The redraw asked for before it makes that picture outdated, and the seek has to wait for its
    // replacement.
    player.seek(0.0, 0, 0, [&](bool f) { finished = f; });
    scheduler.runPending();
    EXPECT_FALSE(finished);
    compositor->finishOldest();
    scheduler.runPending();
    EXPECT_TRUE(finished);
}

TEST_F(PlayerTest, FramesGoToEverySurface)
{
    Player player(playerOptions());
    player.replaceCurrentItem(makeItem(std::make_shared<FakeCompositor>()));
    int viewer = 0, client = 0;
    player.addFrameSink([&](const PlayerFrame&) { ++viewer; });
    const auto token = player.addFrameSink([&](const PlayerFrame&) { ++client; });
    player.play();
    scheduler.advance(0.5);
    EXPECT_GT(viewer, 10);
    // Both sinks were added with no work run in between, so they must have received the same
    // number of frames.
    EXPECT_EQ(viewer, client);
    player.removeFrameSink(token);
    scheduler.advance(0.5);
    EXPECT_GT(viewer, client);
}

TEST_F(PlayerTest, ReplacingTheItemMidPlayKeepsTheTime)
{
    Player player(playerOptions());
    auto first = std::make_shared<FakeCompositor>();
    player.replaceCurrentItem(makeItem(first));
    player.play();
    scheduler.advance(1.0);
    const double before = player.currentTime();

    auto second = std::make_shared<FakeCompositor>();
    player.replaceCurrentItem(makeItem(second, 3.0));
    EXPECT_NEAR(player.currentTime(), before, 1e-9);
    scheduler.runPending();
    EXPECT_EQ(player.timeControlStatus(), Status::playing);
    ASSERT_FALSE(second->requested().empty());
    // The new compositor is first asked for the frame around the kept time, not for frame 0; the
    // request may name the start of that frame, hence one frame of slack.
    EXPECT_NEAR(second->requested().front(), before, kFrame);
    scheduler.advance(0.5);
    EXPECT_NEAR(player.currentTime(), before + 0.5, 0.02);
}

TEST_F(PlayerTest, ReplacingTheItemEndsItsSeekUnfinished)
{
    Player player(playerOptions());
    auto first = std::make_shared<FakeCompositor>(kFrame, 2, false);
    player.replaceCurrentItem(makeItem(first));
    int calls = 0;
    bool result = true;
    player.seek(1.0, 0, 0, [&](bool f) {
        ++calls;
        result = f;
    });
    // Comes while the seek's request is still held by the first compositor, so the seek can no
    // longer be met by the item it was made for.
    player.replaceCurrentItem(makeItem(std::make_shared<FakeCompositor>()));
    scheduler.runPending();
    // The old requests finish after the change. They must neither complete the seek a second time
    // nor put their picture on show.
    while (first->finishOldest() >= 0)
        scheduler.runPending();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(result);
    // The target of the unfinished seek, 1.0 s, was already the current time and is carried over
    // to the new item.
    EXPECT_EQ(player.currentFrame()->time, 1.0) << "the new item shows its frame at the kept time";
}

TEST_F(PlayerTest, CompositorErrorStopsPlaybackWithTheItemError)
{
    Player player(playerOptions());
    auto compositor = std::make_shared<FakeCompositor>();
    player.replaceCurrentItem(makeItem(compositor));
    int statusCalls = 0;
    player.setStatusHandler([&] { ++statusCalls; });
    player.play();
    scheduler.advance(0.2);
    ASSERT_EQ(player.timeControlStatus(), Status::playing);

    compositor->failWith(MediaError {"Tavrix", 1, "No render context."});
    bool seekResult = true;
    // Playback is near 0.2 s and at most 8 frames are kept ahead, reaching about 0.47 s, so the
    // frame at 1.0 s is not composed yet and has to go through the failing compositor.
    player.seek(1.0, 0, 0, [&](bool f) { seekResult = f; });
    scheduler.advance(0.2);
    EXPECT_EQ(player.timeControlStatus(), Status::paused);
    ASSERT_TRUE(player.error());
    EXPECT_EQ(player.error()->code, 1);
    EXPECT_EQ(player.error()->message, "No render context.");
    EXPECT_FALSE(seekResult);
    EXPECT_GT(statusCalls, 0);

    player.play(); // a failed item does not play
    scheduler.advance(0.2);
    EXPECT_EQ(player.timeControlStatus(), Status::paused);
}

// A frame composed ahead that fails stops playback only once it falls due: a playback paused
// before it stays playable, and one that reaches it stops there with the error, the frame before
// it on show.
TEST_F(PlayerTest, AFrameFailedAheadStopsPlaybackOnlyWhenItFallsDue)
{
    Player player(playerOptions());
    auto compositor = std::make_shared<FakeCompositor>();
    player.replaceCurrentItem(makeItem(compositor));
    // With a time given, the failure concerns the frame at 1.5 s and the others are drawn as
    // usual.
    compositor->failWith(MediaError {"Tavrix", 7, "Frame 45 can't be drawn."}, 45 * kFrame);
    player.play();
    // 1.4 s is frame 42, three before the failing one: near enough for it to be composed ahead,
    // but not yet due.
    scheduler.advance(1.4);
    ASSERT_EQ(player.timeControlStatus(), Status::playing);
    const auto asked = compositor->requested();
    ASSERT_NE(
        std::find_if(asked.begin(), asked.end(), [](double t) { return std::abs(t - 45 * kFrame) < 1e-9; }),
        asked.end())
        << "frame 45 was composed ahead";
    player.pause();
    scheduler.runPending();
    EXPECT_FALSE(player.error());

    // The earlier failure must not keep playback from resuming. 0.04 s on, the time is 1.44 s,
    // inside frame 43, and playback still runs.
    player.play();
    scheduler.advance(0.04);
    EXPECT_EQ(player.timeControlStatus(), Status::playing);
    // Would lead to 1.64 s; playback has to stop on the way, when frame 45 falls due at 1.5 s,
    // leaving frame 44 on show.
    scheduler.advance(0.2);
    EXPECT_EQ(player.timeControlStatus(), Status::paused);
    ASSERT_TRUE(player.error());
    EXPECT_EQ(player.error()->code, 7);
    EXPECT_NEAR(player.currentTime(), 45 * kFrame, 0.02);
    ASSERT_TRUE(player.currentFrame());
    EXPECT_NEAR(player.currentFrame()->time, 44 * kFrame, 1e-9);
}

TEST_F(PlayerTest, PlayWithoutAnItemWaitsUntilOneArrives)
{
    Player player(playerOptions());
    player.play();
    scheduler.runPending();
    EXPECT_EQ(player.timeControlStatus(), Status::waitingToPlay);
    EXPECT_EQ(player.reasonForWaiting(), Player::WaitingReason::noItemToPlay);
    EXPECT_STREQ(Player::text(player.reasonForWaiting()), "no item to play");

    // The earlier play() still stands: the item starts without a second call, and its time counts
    // from its arrival.
    player.replaceCurrentItem(makeItem(std::make_shared<FakeCompositor>()));
    scheduler.advance(0.25);
    EXPECT_EQ(player.timeControlStatus(), Status::playing);
    EXPECT_NEAR(player.currentTime(), 0.25, 0.02);
}

TEST_F(PlayerTest, FailedItemReportsItsError)
{
    Player player(playerOptions());
    player.replaceCurrentItem(PlayerItem::failed(MediaError::make(MediaError::fileNotFound, "Missing.")));
    // The request to play is not left waiting for a better item: the player falls back to paused
    // with the item's error.
    player.play();
    scheduler.runPending();
    EXPECT_EQ(player.timeControlStatus(), Status::paused);
    ASSERT_TRUE(player.error());
    EXPECT_EQ(player.error()->message, "Missing.");
}

TEST_F(PlayerTest, RateTwoSkipsEveryOtherFrameWithoutCountingDrops)
{
    Player player(playerOptions());
    auto compositor = std::make_shared<FakeCompositor>();
    player.replaceCurrentItem(makeItem(compositor));
    // Setting a rate starts playback without a call to play(). Half a second of clock time at rate
    // 2 covers 1.0 s of the item, and the frames passed over by design are no drops.
    player.setRate(2.0);
    scheduler.advance(0.5);
    EXPECT_NEAR(player.currentTime(), 1.0, 0.03);
    EXPECT_EQ(player.stats().framesDropped, 0u);
    player.setRate(0.0);
    EXPECT_EQ(player.timeControlStatus(), Status::paused);
}

// The composed frames kept ready ahead follow PlayerReadAhead's byte budget (256 MiB). A decoded
// 1080p frame shown unchanged holds 11.4 MB (BGRA and its YUV picture): the budget holds 23, so
// the full 8 are kept as before; a 4K one holds 45.6 MB: 5. Frames the compositor drew itself
// (BGRA only) are cheaper: 8 of 4K at 33.2 MB. Playback holds its frames within the budget and
// drops none.
TEST_F(PlayerTest, FramesComposedAheadFollowTheByteBudget)
{
    struct Case {
        QSize size;
        bool decoded;
        std::int64_t ahead;
    };
    // Worked against 256 MiB, about 268.4 MB: five decoded 4K frames take 228 MB and a sixth would
    // make 274 MB; eight drawn ones take 265 MB and just fit. For 1080p the limit of 8 frames
    // applies before the bytes do.
    for (const Case& c :
        {Case {{1920, 1080}, true, 8}, Case {{3840, 2160}, true, 5}, Case {{3840, 2160}, false, 8}}) {
        SCOPED_TRACE(testing::Message() << c.size.width() << (c.decoded ? " decoded" : " drawn"));
        Player player(playerOptions());
        auto compositor = std::make_shared<FakeCompositor>();
        compositor->setFrameSize(c.size, c.decoded);
        player.replaceCurrentItem(makeItem(compositor, 2.0));
        scheduler.runPending();
        player.play();
        scheduler.runPending();
        ASSERT_EQ(player.timeControlStatus(), Status::playing);
        std::int64_t furthest = 0; // frames requested beyond the one due, at most
        // Twenty frames plus 8 ahead reach frame 28 at most, far from the last one, 59, so the end
        // of the item never cuts the count short.
        for (int i = 0; i < 20; ++i) {
            scheduler.advance(kFrame);
            // The small addend keeps a time that rounding left just under a frame boundary, such
            // as 2.9999999 frames, from being counted as the frame before.
            const auto due = std::int64_t(std::floor(player.currentTime() / kFrame + 1e-6));
            std::int64_t last = 0;
            // requested() holds all requests so far, so the largest frame number in it is how far
            // ahead the player has asked.
            for (double t : compositor->requested())
                last = std::max(last, std::int64_t(std::lround(t / kFrame)));
            furthest = std::max(furthest, last - due);
        }
        EXPECT_EQ(furthest, c.ahead);
        ASSERT_TRUE(player.currentFrame());
        EXPECT_LE(PlayerReadAhead::frameBytes(*player.currentFrame()->buffer) * c.ahead,
            PlayerReadAhead::kComposedBytes);
        EXPECT_EQ(player.stats().framesDropped, 0u);
        player.pause();
    }
}

TEST_F(PlayerTest, SoundPlaysSilentlyWithoutADevice)
{
    Player player(playerOptions());
    auto low = std::make_shared<FakeLane>(0.25f);
    auto high = std::make_shared<FakeLane>(0.5f);
    player.replaceCurrentItem(makeItem(std::make_shared<FakeCompositor>(), 2.0, {low, high}));
    EXPECT_FALSE(player.hasAudioDevice());
    player.seek(0.5);
    player.play();
    scheduler.runPending();
    EXPECT_DOUBLE_EQ(low->seekTime, 0.5) << "lanes start where playback starts";
    scheduler.advance(0.2); // render thread started; the output starts at the latest after 0.1 s
    EXPECT_EQ(player.timeControlStatus(), Status::playing);
    // Taken after the sound output has had time to start, so that a delayed start does not count
    // against the half second measured next.
    const double t0 = player.currentTime();
    scheduler.advance(0.5);
    EXPECT_NEAR(player.currentTime(), t0 + 0.5, 0.02);
    EXPECT_EQ(player.stats().audioStarvedBuffers, 0u);
    // The render thread runs on real time; wait for it (bounded).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((low->renders.load() == 0 || high->renders.load() == 0)
        && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    // The loop above also ends at its deadline, so these checks decide whether the lanes were
    // rendered.
    EXPECT_GT(low->renders.load(), 0);
    EXPECT_GT(high->renders.load(), 0);
}

TEST_F(PlayerTest, PlaybackWaitsForSoundToBePrimedForABoundedTime)
{
    Player player(playerOptions());
    auto lane = std::make_shared<FakeLane>(0.1f);
    // The compositor finishes frames by itself, so the lane is the one thing left that can hold up
    // the start.
    lane->primed_ = false;
    player.replaceCurrentItem(makeItem(std::make_shared<FakeCompositor>(), 2.0, {lane}));
    player.play();
    scheduler.advance(0.1);
    EXPECT_EQ(player.timeControlStatus(), Status::waitingToPlay);
    EXPECT_EQ(player.reasonForWaiting(), Player::WaitingReason::bufferingSound);
    // Makes 1.1 s of waiting in total, past the limit, though the lane is still not primed.
    scheduler.advance(1.0);
    EXPECT_EQ(player.timeControlStatus(), Status::playing)
        << "a lane that never primes does not stop playback";
}

} // namespace
} // namespace tx
