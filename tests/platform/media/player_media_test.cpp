// The player on real media: a composition of a generated file, drawn by a custom compositor.
#include "platform/media/player.h"

#include "media_fixtures.h"
#include "platform/media/asset.h"
#include "platform/media/asynchronous_video_composition_request.h"
#include "platform/media/audio_mix.h"
#include "platform/media/audio_output_silent.h"
#include "platform/media/composition.h"
#include "platform/media/player_fakes.h"
#include "platform/media/player_item.h"
#include "platform/media/video_composition.h"
#include "platform/media/video_compositor.h"
#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"

#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace tx {
namespace {

// Hands the source frame on untouched and notes every composition time it drew.
class PassThroughCompositor final : public VideoCompositor {
public:
    void renderContextChanged(std::shared_ptr<VideoRenderContext>) override { }
    void startRequest(std::shared_ptr<AsynchronousVideoCompositionRequest> request) override
    {
        const auto ids = request->sourceTrackIDs();
        PixelBufferRef frame = ids.empty() ? nullptr : request->sourceFrame(ids.front());
        {
            std::lock_guard lock(mutex);
            drawn.push_back(request->compositionTime().seconds());
        }
        if (frame)
            request->finish(frame);
        else
            request->finish(MediaError::make(MediaError::decodeFailed, "No source frame."));
    }
    void cancelAllPendingVideoCompositionRequests() override { }

    std::mutex mutex;
    std::vector<double> drawn;
};

struct Built {
    std::shared_ptr<PlayerItem> item;
    std::shared_ptr<PassThroughCompositor> compositor;
};

// `instructionEnd`: where the one instruction ends (none: at the composition's end).
Built buildItem(const QString& path, std::optional<MediaTime> instructionEnd = std::nullopt)
{
    auto asset = Asset::make(path);
    auto composition = std::make_shared<Composition>();
    const auto videoTracks = asset->tracks(MediaType::video);
    const auto audioTracks = asset->tracks(MediaType::audio);
    EXPECT_FALSE(videoTracks.empty());
    EXPECT_FALSE(audioTracks.empty());
    auto* v = composition->addMutableTrack(MediaType::video);
    v->insertTimeRange(videoTracks.front().timeRange, videoTracks.front(), MediaTime::zero());
    auto* a = composition->addMutableTrack(MediaType::audio);
    a->insertTimeRange(audioTracks.front().timeRange, audioTracks.front(), MediaTime::zero());

    Built built;
    built.compositor = std::make_shared<PassThroughCompositor>();
    VideoComposition vc;
    vc.frameDuration = {1, 30};
    vc.renderSize = videoTracks.front().naturalSize.toSize();
    vc.instructions.push_back(std::make_shared<VideoCompositionInstruction>(
        TimeRange {MediaTime::zero(), instructionEnd.value_or(composition->duration())},
        std::vector<std::int32_t> {v->trackID()}));
    auto compositor = built.compositor;
    vc.customVideoCompositorFactory = [compositor] { return compositor; };
    built.item = PlayerItem::make(composition, vc, AudioMix {});
    return built;
}

class PlayerMediaTest : public testing::Test {
protected:
    Player::Options options() { return test::silentPlayerOptions(clock, scheduler); }

    // Runs posted work until `done` holds; decoding is real work, so this waits (bounded).
    template <typename Pred> bool pumpUntil(Pred done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            scheduler.runPending();
            std::this_thread::yield();
        }
        return true;
    }

    ManualClock clock;
    ManualScheduler scheduler {clock};
};

TEST_F(PlayerMediaTest, ExactSeekShowsTheFileFrameAtThatTime)
{
    auto built = buildItem(test::media::clipAV());
    ASSERT_FALSE(built.item->error());
    EXPECT_NEAR(built.item->duration(), 2.0, 0.05);
    Player player(options());
    player.replaceCurrentItem(built.item);

    std::optional<bool> landed;
    player.seek(1.0, 0, 0, [&](bool f) { landed = f; });
    ASSERT_TRUE(pumpUntil([&] { return landed.has_value(); }));
    EXPECT_TRUE(*landed);
    ASSERT_TRUE(player.currentFrame());
    EXPECT_NEAR(player.currentFrame()->time, 1.0, 1e-9);
    EXPECT_EQ(player.currentFrame()->buffer->size(), QSize(320, 240));
    {
        std::lock_guard lock(built.compositor->mutex);
        EXPECT_NE(std::find_if(built.compositor->drawn.begin(), built.compositor->drawn.end(),
                      [](double t) { return std::abs(t - 1.0) < 1e-9; }),
            built.compositor->drawn.end())
            << "the compositor drew the frame at the seek time";
    }
    // testsrc2 is colourful: a decoded frame is not a black one.
    const PixelBuffer& px = *player.currentFrame()->buffer;
    int bright = 0;
    for (int y = 0; y < px.height(); y += 8)
        for (int x = 0; x < px.width(); x += 8)
            bright += px.row(y)[4 * x + 1] > 64 ? 1 : 0;
    EXPECT_GT(bright, 20);
}

TEST_F(PlayerMediaTest, PlaysPictureAndSoundWithoutADevice)
{
    // The clock moves only here, in steps of the player's tick interval. 1/128 s is exact in
    // binary, so every clock time is a tick time and each step runs exactly one tick at its end:
    // what the player should show after a step depends on the clock alone, and the wait after it
    // is only for the decoding (real work) of the frame due then.
    constexpr double kStep = 1.0 / 128;
    Player::Options o = options();
    o.tickInterval = kStep;
    auto built = buildItem(test::media::clipAV());
    Player player(o);
    player.replaceCurrentItem(built.item);
    ASSERT_EQ(built.item->audioLanes().size(), 1u);
    const double duration = built.item->duration();
    const std::int64_t last = std::int64_t(std::ceil(duration * 30 - 1e-6)) - 1;
    int frames = 0;
    player.addFrameSink([&](const PlayerFrame&) { ++frames; });
    player.play();
    ASSERT_TRUE(pumpUntil([&] {
        return player.timeControlStatus() == Player::TimeControlStatus::playing
            || (scheduler.advance(kStep), false);
    }));
    while (player.timeControlStatus() == Player::TimeControlStatus::playing) {
        scheduler.advance(kStep);
        const double due
            = double(std::min(last, std::int64_t(std::floor(player.currentTime() * 30 + 1e-6)))) / 30;
        ASSERT_TRUE(pumpUntil([&] {
            return player.timeControlStatus() != Player::TimeControlStatus::playing
                || (player.currentFrame() && player.currentFrame()->time >= due - 1e-9);
        })) << "no frame at "
            << due << " s";
    }
    EXPECT_EQ(player.timeControlStatus(), Player::TimeControlStatus::paused);
    EXPECT_NEAR(player.currentTime(), duration, 1e-9);
    EXPECT_FALSE(player.error());
    // Each frame was due for a few ticks and shown at one of them: none was skipped.
    EXPECT_EQ(frames, last + 1);
    EXPECT_EQ(player.stats().framesDropped, 0u);
}

// Rounding may leave the composition a sliver longer than its instruction, so that its last frame
// starts where the instruction ends: that frame is drawn with the instruction, and playback runs to
// the end instead of failing the item there.
TEST_F(PlayerMediaTest, TheLastFrameJustPastTheInstructionPlays)
{
    const double duration = buildItem(test::media::clipAV()).item->duration();
    const std::int64_t last = std::int64_t(std::ceil(duration * 30 - 1e-6)) - 1;
    auto built = buildItem(test::media::clipAV(), MediaTime(last, 30));
    Player player(options());
    player.replaceCurrentItem(built.item);
    std::optional<bool> landed;
    player.seek(duration - 0.5, 0, 0, [&](bool f) { landed = f; });
    ASSERT_TRUE(pumpUntil([&] { return landed.has_value(); }));

    player.play();
    ASSERT_TRUE(pumpUntil([&] {
        return player.timeControlStatus() != Player::TimeControlStatus::waitingToPlay
            || (scheduler.advance(0.005), false);
    }));
    // Frames are presented on the player's ticks, so the one shown may be a frame behind the clock.
    while (player.timeControlStatus() == Player::TimeControlStatus::playing) {
        const double due
            = double(std::min(last, std::int64_t(std::floor(player.currentTime() * 30 + 1e-6)))) / 30;
        ASSERT_TRUE(pumpUntil([&] {
            return player.timeControlStatus() != Player::TimeControlStatus::playing
                || (player.currentFrame() && player.currentFrame()->time >= due - 1.0 / 30 - 1e-9);
        })) << "no frame near "
            << due;
        scheduler.advance(1.0 / 60);
    }
    EXPECT_FALSE(player.error()) << player.error()->message.toStdString();
    EXPECT_DOUBLE_EQ(player.currentTime(), duration);
    EXPECT_TRUE(pumpUntil([&] {
        return player.currentFrame() && std::abs(player.currentFrame()->time - double(last) / 30) < 1e-9;
    })) << "the last frame shows at the end";
}

// A file cut short still declares its full length; playing past the damage fails the item with an
// error naming the file instead of holding the last good picture.
TEST_F(PlayerMediaTest, SeekPastTheDamageOfAFileCutShortFailsTheItem)
{
    const QString file = test::media::cutShort(test::media::clipIndexFirst(), 0.5, "player-cut.mp4");
    auto built = buildItem(file);
    ASSERT_FALSE(built.item->error());
    EXPECT_NEAR(built.item->duration(), 4.0, 0.05);
    Player player(options());
    player.replaceCurrentItem(built.item);

    std::optional<bool> landed;
    player.seek(0.5, 0, 0, [&](bool f) { landed = f; });
    ASSERT_TRUE(pumpUntil([&] { return landed.has_value(); }));
    EXPECT_FALSE(player.error()) << "the part before the damage plays";

    player.seek(3.5, 0, 0, [](bool) {});
    ASSERT_TRUE(pumpUntil([&] { return player.error().has_value(); }));
    EXPECT_TRUE(player.error()->message.contains("player-cut.mp4")) << player.error()->message.toStdString();
}

} // namespace
} // namespace tx
