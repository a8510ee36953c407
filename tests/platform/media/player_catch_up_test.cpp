// Playback of a picture its sources decode slower than it plays: the player skips the frames it
// cannot have composed in time, keeps the pictures coming evenly and never leaves the viewer
// without a new one for long; a picture its sources keep up with is shown whole.
#include "platform/media/player.h"

#include "platform/media/player_fakes.h"
#include "platform/media/player_item.h"
#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace tx {
namespace {

constexpr double kCatchUpFrame = 1.0 / 30.0;

// A picture source as the preview's is, on the test's clock: one decoder goes through the frames
// in order at `decodeRate` frames a second whatever is asked (a frame behind it stays at hand; one
// before where it started, or more than 2 s ahead of it, makes it start again there, as a seek
// does; with a key frame every `keyInterval` frames, one past a key frame a quarter second or more
// ahead of it makes it start again at that key frame), and each request is composed in
// `composeSeconds` once its frame is decoded, at most `lanes` at once, in the order asked.
// Completions run from the scheduler, as a worker's would.
class PacedSource final : public PlayerVideoSource {
public:
    PacedSource(ManualClock& clock, Scheduler& scheduler, double decodeRate, double composeSeconds,
        int keyInterval = 0, int lanes = 2)
        : clock_(clock)
        , scheduler_(scheduler)
        , decodeRate_(decodeRate)
        , composeSeconds_(composeSeconds)
        , keyInterval_(keyInterval)
        , lanes_(lanes)
    {
    }

    std::optional<double> syncTimeAtOrBefore(double time) const override
    {
        if (keyInterval_ <= 0)
            return std::nullopt;
        return double(keyBefore(std::int64_t(std::floor(time / kCatchUpFrame + 1e-6)))) * kCatchUpFrame;
    }

    double frameDuration() const override { return kCatchUpFrame; }
    int maxInFlight() const override { return lanes_; }

    void request(double time, Completion done) override
    {
        const auto idx = std::int64_t(std::lround(time / kCatchUpFrame));
        const double reached = double(first_) + (clock_.now() - start_) * decodeRate_;
        if (start_ < 0 || idx < first_ || double(idx) > reached + 2.0 / kCatchUpFrame) {
            first_ = keyInterval_ > 0 ? keyBefore(idx) : idx;
            start_ = clock_.now();
        } else if (keyInterval_ > 0 && double(keyBefore(idx)) >= reached + 0.25 / kCatchUpFrame) {
            first_ = keyBefore(idx);
            start_ = clock_.now();
        }
        // Decoded once the decoder got there; composed on the first free lane after that.
        const double decoded = start_ + double(idx - first_ + 1) / decodeRate_;
        double lane = clock_.now();
        if (busy_.size() >= std::size_t(lanes_)) {
            lane = std::max(lane, busy_.front());
            busy_.pop_front();
        }
        const double composed = std::max({clock_.now(), decoded, lane}) + composeSeconds_;
        busy_.push_back(composed);
        std::sort(busy_.begin(), busy_.end());
        const std::uint64_t gen = generation_;
        scheduler_.after(composed - clock_.now(), [this, gen, done = std::move(done)] {
            if (gen != generation_) {
                done(Result {nullptr, std::nullopt, true});
                return;
            }
            auto buffer = std::make_shared<PixelBuffer>(4, 4);
            buffer->fill(0xff000000u);
            done(Result {buffer, std::nullopt, false});
        });
    }

    void cancelAll() override
    {
        ++generation_;
        busy_.clear();
    }

    std::int64_t keyBefore(std::int64_t idx) const { return idx - idx % keyInterval_; }

private:
    ManualClock& clock_;
    Scheduler& scheduler_;
    double decodeRate_;
    double composeSeconds_;
    int keyInterval_;
    int lanes_;
    double start_ = -1; // clock seconds the decoder started at frame first_
    std::int64_t first_ = 0;
    std::deque<double> busy_; // when each lane in use is free again, soonest first
    std::uint64_t generation_ = 0;
};

struct Shown {
    double at; // clock seconds
    double time; // item seconds of the frame
};

class PlayerCatchUp : public testing::Test {
protected:
    // Plays `seconds` of a 12 s item from `source`, recording every picture the viewer gets.
    std::vector<Shown> play(std::shared_ptr<PlayerVideoSource> source, double seconds)
    {
        player = std::make_unique<Player>(test::silentPlayerOptions(clock, scheduler));
        player->addFrameSink([this](const PlayerFrame& f) { shown.push_back({clock.now(), f.time}); });
        player->replaceCurrentItem(std::make_shared<PlayerItem>(
            12.0, std::move(source), std::vector<std::shared_ptr<PlayerAudioLane>> {}));
        player->play();
        for (int i = 0; i < 200 && player->timeControlStatus() != Player::TimeControlStatus::playing; ++i)
            scheduler.advance(0.01);
        EXPECT_EQ(player->timeControlStatus(), Player::TimeControlStatus::playing);
        started = clock.now();
        shown.clear();
        scheduler.advance(seconds);
        return shown;
    }

    ManualClock clock;
    ManualScheduler scheduler {clock};
    std::unique_ptr<Player> player;
    std::vector<Shown> shown;
    double started = 0;
};

// The longest wait between two new pictures (from the start of playback).
double longestWait(const std::vector<Shown>& pictures, double from, double to)
{
    double longest = 0;
    double last = from;
    for (const Shown& s : pictures) {
        longest = std::max(longest, s.at - last);
        last = s.at;
    }
    return std::max(longest, to - last);
}

struct PaceCase {
    const char* name;
    double decodeRate; // frames a second the decoder goes through
    double composeSeconds; // a lane's time for one frame
    double leastPictures; // a second, at least
    double mostLate; // seconds a picture may be behind the clock when shown, at most
    int keyInterval = 0; // frames from one key frame to the next; 0: none known
};

class PlayerCatchUpPaces : public PlayerCatchUp, public testing::WithParamInterface<PaceCase> { };

// Pictures keep coming, evenly (never more than one frame skipped between two, but for a jump to a
// key frame), each the newest the sources reach, however slow the decoder or the compositor.
TEST_P(PlayerCatchUpPaces, PicturesComeEvenlyAndNeverStopForASecond)
{
    const PaceCase& c = GetParam();
    const auto pictures = play(
        std::make_shared<PacedSource>(clock, scheduler, c.decodeRate, c.composeSeconds, c.keyInterval), 8.0);
    const double ended = clock.now();
    ASSERT_FALSE(pictures.empty());
    EXPECT_LT(longestWait(pictures, started, ended), 0.5);
    EXPECT_GE(double(pictures.size()) / (ended - started), c.leastPictures);
    // Past the first second: even steps, and no picture later than the sources make it.
    for (std::size_t i = 1; i < pictures.size(); ++i) {
        if (pictures[i].at < started + 1.0)
            continue;
        const double step = pictures[i].time - pictures[i - 1].time;
        const auto frame = std::lround(pictures[i].time / kCatchUpFrame);
        EXPECT_GT(step, 0.5 * kCatchUpFrame) << "at " << pictures[i].at - started;
        if (c.keyInterval == 0 || frame % c.keyInterval != 0) {
            EXPECT_LT(step, 2.5 * kCatchUpFrame) << "at " << pictures[i].at - started;
        }
        const double late = (pictures[i].at - started) - (pictures[i].time - pictures[0].time);
        EXPECT_LT(late, c.mostLate) << "at " << pictures[i].at - started;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerCatchUpPaces,
    testing::Values(
        // The decoder keeps up, the compositor draws 20 frames a second on its two lanes: every
        // other frame or so, on time.
        PaceCase {"slow_compositor", 60.0, 0.1, 15.0, 0.25},
        // The decoder goes at half speed: every other frame it decodes, later and later (no
        // picture can be newer than the decoder's), but never a wait.
        PaceCase {"decoder_at_half_speed", 15.0, 0.02, 6.0, 4.5},
        // The decoder just keeps up, the compositor not quite.
        PaceCase {"decoder_just_keeps_up", 34.0, 0.08, 15.0, 0.4},
        // The decoder at half speed through a key frame a second: playback jumps to each key frame
        // as the clock passes it, and stays within about a second of the clock.
        PaceCase {"decoder_at_half_speed_key_frames", 15.0, 0.02, 6.0, 1.2, 30}),
    [](const auto& info) { return std::string(info.param.name); });

// A source that keeps up has every frame shown, as before; one that stalls for half a second
// drops the frames it missed, then shows every frame again.
TEST_F(PlayerCatchUp, ASourceThatKeepsUpHasEveryFrameShown)
{
    auto frames = std::make_shared<test::FakeCompositor>(kCatchUpFrame, 2, false);
    player = std::make_unique<Player>(test::silentPlayerOptions(clock, scheduler));
    player->addFrameSink([this](const PlayerFrame& f) { shown.push_back({clock.now(), f.time}); });
    player->replaceCurrentItem(
        std::make_shared<PlayerItem>(12.0, frames, std::vector<std::shared_ptr<PlayerAudioLane>> {}));
    const auto finishAll = [&] {
        while (frames->finishOldest() >= 0)
            scheduler.runPending();
    };
    player->play();
    for (int i = 0; i < 10; ++i) {
        finishAll();
        scheduler.advance(0.01);
    }
    ASSERT_EQ(player->timeControlStatus(), Player::TimeControlStatus::playing);
    const auto run = [&](int n) {
        for (int i = 0; i < n; ++i) {
            finishAll();
            scheduler.advance(kCatchUpFrame);
        }
    };
    run(30);
    EXPECT_EQ(player->stats().framesDropped, 0u);

    scheduler.advance(0.5); // the compositor stalls
    run(30);
    const auto dropped = player->stats().framesDropped;
    EXPECT_GT(dropped, 0u);
    ASSERT_TRUE(player->currentFrame());
    EXPECT_NEAR(player->currentFrame()->time, player->currentTime(), 2 * kCatchUpFrame);
    shown.clear();
    run(60);
    EXPECT_EQ(player->stats().framesDropped, dropped) << "caught up, every frame is shown again";
    ASSERT_GE(shown.size(), 59u);
    for (std::size_t i = 1; i < shown.size(); ++i)
        EXPECT_NEAR(shown[i].time - shown[i - 1].time, kCatchUpFrame, 1e-6);
}

// A seek while catching up lands on the frame asked for, and playback goes on from there.
TEST_F(PlayerCatchUp, ASeekWhileCatchingUpLandsExactly)
{
    play(std::make_shared<PacedSource>(clock, scheduler, 15.0, 0.02), 2.0);
    bool landed = false;
    player->seek(6.0, 0, 0, [&](bool finished) { landed = finished; });
    for (int i = 0; i < 400 && !landed; ++i)
        scheduler.advance(0.01);
    ASSERT_TRUE(landed);
    ASSERT_TRUE(player->currentFrame());
    EXPECT_NEAR(player->currentFrame()->time, 6.0, 1e-6);
}

} // namespace
} // namespace tx
