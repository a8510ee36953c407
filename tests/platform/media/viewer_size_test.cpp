// Frames composed at the size the viewers show them: the player gathers its frame sinks' sizes and
// tells the item's video source, and the composition renderer draws (and decodes its sources) no
// larger than that, while a renderer never told keeps the composition's own render size.
#include "platform/media/player.h"

#include "media_fixtures.h"
#include "platform/media/asset.h"
#include "platform/media/asynchronous_video_composition_request.h"
#include "platform/media/composition.h"
#include "platform/media/player_fakes.h"
#include "platform/media/player_item.h"
#include "platform/media/video_composition.h"
#include "platform/media/video_composition_renderer.h"
#include "platform/media/video_compositor.h"
#include "platform/media/video_render_context.h"
#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"

#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace tx {
namespace {

// A fake picture that also notes every maximum frame size it is told.
class SizeNotingSource final : public PlayerVideoSource {
public:
    explicit SizeNotingSource(std::shared_ptr<test::FakeCompositor> frames)
        : frames_(std::move(frames))
    {
    }
    double frameDuration() const override { return frames_->frameDuration(); }
    int maxInFlight() const override { return frames_->maxInFlight(); }
    void request(double time, Completion done) override { frames_->request(time, std::move(done)); }
    void cancelAll() override { frames_->cancelAll(); }
    void setMaximumFrameSize(QSize size) override { told.push_back(size); }

    std::vector<QSize> told;

private:
    std::shared_ptr<test::FakeCompositor> frames_;
};

class ViewerSizeTest : public testing::Test {
protected:
    std::shared_ptr<SizeNotingSource> source()
    {
        return std::make_shared<SizeNotingSource>(std::make_shared<test::FakeCompositor>());
    }
    std::shared_ptr<PlayerItem> itemOf(std::shared_ptr<SizeNotingSource> s)
    {
        return std::make_shared<PlayerItem>(
            2.0, std::move(s), std::vector<std::shared_ptr<PlayerAudioLane>> {});
    }
    static QSize last(const SizeNotingSource& s) { return s.told.empty() ? QSize(-7, -7) : s.told.back(); }

    ManualClock clock;
    ManualScheduler scheduler {clock};
};

TEST_F(ViewerSizeTest, TheLimitIsTheLargestSinkAndUnknownWhileAnySinkHasNotSaid)
{
    Player player(test::silentPlayerOptions(clock, scheduler));
    auto s = source();
    player.replaceCurrentItem(itemOf(s));
    scheduler.runPending();
    EXPECT_TRUE(player.maximumFrameSize().isEmpty()); // no viewer: the composition's size

    const auto viewer = player.addFrameSink([](const PlayerFrame&) {});
    EXPECT_TRUE(player.maximumFrameSize().isEmpty());
    player.setFrameSinkSize(viewer, {1280, 720});
    EXPECT_EQ(player.maximumFrameSize(), QSize(1280, 720));
    EXPECT_EQ(last(*s), QSize(1280, 720));

    // A second viewer that has not said its size: frames at the composition's own size again.
    const auto client = player.addFrameSink([](const PlayerFrame&) {});
    EXPECT_TRUE(player.maximumFrameSize().isEmpty());
    EXPECT_TRUE(last(*s).isEmpty());
    player.setFrameSinkSize(client, {1920, 600});
    EXPECT_EQ(player.maximumFrameSize(), QSize(1920, 720)); // each side the larger
    player.setFrameSinkSize(client, {0, 0}); // hidden or not laid out: unknown
    EXPECT_TRUE(player.maximumFrameSize().isEmpty());
    player.setFrameSinkSize(client, {640, 360});
    EXPECT_EQ(player.maximumFrameSize(), QSize(1280, 720));

    player.removeFrameSink(viewer);
    EXPECT_EQ(player.maximumFrameSize(), QSize(640, 360));
    EXPECT_EQ(last(*s), QSize(640, 360));
    player.setFrameSinkSize(viewer, {4000, 4000}); // a removed sink changes nothing
    EXPECT_EQ(player.maximumFrameSize(), QSize(640, 360));
    player.removeFrameSink(client);
    EXPECT_TRUE(player.maximumFrameSize().isEmpty());

    // An item put in later starts at the limit already in force.
    const auto again = player.addFrameSink([](const PlayerFrame&) {});
    player.setFrameSinkSize(again, {960, 540});
    auto next = source();
    player.replaceCurrentItem(itemOf(next));
    ASSERT_FALSE(next->told.empty());
    EXPECT_EQ(next->told.front(), QSize(960, 540));
}

// A viewer grown while paused has its frame composed again at the new size; one shrunk, or grown
// while playing, waits for the frames to come.
TEST_F(ViewerSizeTest, AStillFrameIsComposedAgainOnlyWhenTheViewerGrows)
{
    Player player(test::silentPlayerOptions(clock, scheduler));
    auto frames = std::make_shared<test::FakeCompositor>();
    auto s = std::make_shared<SizeNotingSource>(frames);
    const auto viewer = player.addFrameSink([](const PlayerFrame&) {});
    player.setFrameSinkSize(viewer, {640, 360});
    player.replaceCurrentItem(itemOf(s));
    player.seek(1.0);
    scheduler.runPending();
    ASSERT_TRUE(player.currentFrame());
    const auto requestsAt = [&] {
        int n = 0;
        for (double t : frames->requested())
            n += std::abs(t - 1.0) < 1e-9 ? 1 : 0;
        return n;
    };
    const int before = requestsAt();

    player.setFrameSinkSize(viewer, {320, 180});
    scheduler.runPending();
    EXPECT_EQ(requestsAt(), before);
    player.setFrameSinkSize(viewer, {1280, 720});
    scheduler.runPending();
    EXPECT_EQ(requestsAt(), before + 1);
    ASSERT_TRUE(player.currentFrame());
    EXPECT_NEAR(player.currentFrame()->time, 1.0, 1e-9);

    player.play();
    scheduler.advance(0.2);
    ASSERT_EQ(player.timeControlStatus(), Player::TimeControlStatus::playing);
    const auto asked = frames->requested().size();
    player.setFrameSinkSize(viewer, {1920, 1080});
    EXPECT_EQ(frames->requested().size(), asked);
    EXPECT_EQ(last(*s), QSize(1920, 1080));
}

struct FitCase {
    const char* name;
    QSize render;
    QSize maximum;
    QSize fitted;
};

class FittedRenderSize : public testing::TestWithParam<FitCase> { };

TEST_P(FittedRenderSize, ScalesDownKeepingTheAspectNeverUp)
{
    EXPECT_EQ(
        VideoCompositionRenderer::fittedRenderSize(GetParam().render, GetParam().maximum), GetParam().fitted);
}

INSTANTIATE_TEST_SUITE_P(Cases, FittedRenderSize,
    testing::Values(FitCase {"uhd_in_720p", {3840, 2160}, {1280, 720}, {1280, 720}},
        FitCase {"uhd_in_a_tall_viewer", {3840, 2160}, {1000, 2000}, {1000, 562}},
        FitCase {"uhd_in_a_wide_viewer", {3840, 2160}, {3000, 900}, {1600, 900}},
        FitCase {"hd_in_a_larger_viewer", {1920, 1080}, {2560, 1440}, {1920, 1080}},
        FitCase {"no_viewer_size", {3840, 2160}, {}, {3840, 2160}},
        FitCase {"portrait_in_a_wide_viewer", {1080, 1920}, {1280, 720}, {405, 720}},
        FitCase {"a_sliver_stays_a_pixel", {3840, 2160}, {1, 1}, {1, 1}},
        FitCase {"an_empty_render_size", {0, 0}, {1280, 720}, {1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Draws each frame into a buffer of its render context, noting the size of the source frame it
// was given.
class SourceSizeCompositor final : public VideoCompositor {
public:
    void renderContextChanged(std::shared_ptr<VideoRenderContext> context) override
    {
        std::lock_guard lock(mutex);
        context_ = std::move(context);
    }
    void startRequest(std::shared_ptr<AsynchronousVideoCompositionRequest> request) override
    {
        const auto ids = request->sourceTrackIDs();
        PixelBufferRef source = ids.empty() ? nullptr : request->sourceFrame(ids.front());
        PixelBufferRef out;
        {
            std::lock_guard lock(mutex);
            lastSource = source ? source->size() : QSize();
            out = context_ ? context_->newPixelBuffer() : nullptr;
        }
        if (!out) {
            request->finish(MediaError::make(MediaError::decodeFailed, "No render context."));
            return;
        }
        out->fill(0xff000000u);
        request->finish(std::move(out));
    }
    void cancelAllPendingVideoCompositionRequests() override { }

    std::mutex mutex;
    QSize lastSource;

private:
    std::shared_ptr<VideoRenderContext> context_;
};

// A real clip (320x240): told a smaller size, the renderer hands the compositor a context of that
// size and the decoder converts the source straight to it; told an empty or larger size, both are
// back at the composition's own size.
TEST(ViewerSizeRenderer, DrawsAndDecodesAtTheSizeItIsTold)
{
    auto asset = Asset::make(test::media::clipAV());
    const auto tracks = asset->tracks(MediaType::video);
    ASSERT_FALSE(tracks.empty());
    auto composition = std::make_shared<Composition>();
    auto* v = composition->addMutableTrack(MediaType::video);
    v->insertTimeRange(tracks.front().timeRange, tracks.front(), MediaTime::zero());
    auto compositor = std::make_shared<SourceSizeCompositor>();
    VideoComposition vc;
    vc.frameDuration = {1, 30};
    vc.renderSize = {320, 240};
    vc.instructions.push_back(std::make_shared<VideoCompositionInstruction>(
        TimeRange {MediaTime::zero(), composition->duration()}, std::vector<std::int32_t> {v->trackID()}));
    vc.customVideoCompositorFactory = [compositor] { return compositor; };
    VideoCompositionRenderer renderer(composition, vc);

    struct Step {
        QSize told;
        QSize drawn;
    };
    const Step steps[] = {{{}, {320, 240}}, {{160, 160}, {160, 120}}, {{400, 400}, {320, 240}},
        {{80, 60}, {80, 60}}, {{}, {320, 240}}};
    int frame = 0;
    for (const Step& step : steps) {
        renderer.setMaximumRenderSize(step.told);
        EXPECT_EQ(renderer.renderSize(), step.drawn);
        // A few frames on, so that the read-ahead's frames of the earlier size are behind.
        for (int k = 0; k < 3; ++k, ++frame) {
            auto r = renderer.renderFrame(MediaTime(frame, 30));
            ASSERT_EQ(r.outcome, AsynchronousVideoCompositionRequest::Outcome::composed);
            ASSERT_TRUE(r.buffer);
            EXPECT_EQ(r.buffer->size(), step.drawn) << "frame " << frame;
            std::lock_guard lock(compositor->mutex);
            EXPECT_EQ(compositor->lastSource, step.drawn) << "frame " << frame;
        }
    }
}

} // namespace
} // namespace tx
