#include "holding_compositor.h"
#include "media_fixtures.h"

#include "platform/media/asset.h"
#include "platform/media/video_composition_renderer.h"
#include "platform/media/video_compositor.h"
#include "platform/media/video_render_context.h"

#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace tx {

namespace fx = tx::test::media;

namespace {

// Keeps every request until the test finishes it.
class HoldingCompositor : public VideoCompositor {
public:
    void renderContextChanged(std::shared_ptr<VideoRenderContext> c) override { context = std::move(c); }
    void startRequest(std::shared_ptr<AsynchronousVideoCompositionRequest> r) override
    {
        std::lock_guard lock(mutex);
        held.push_back(std::move(r));
    }
    void cancelAllPendingVideoCompositionRequests() override
    {
        std::lock_guard lock(mutex);
        for (auto& r : held)
            r->finishCancelledRequest();
        held.clear();
    }
    std::mutex mutex;
    std::shared_ptr<VideoRenderContext> context;
    std::vector<std::shared_ptr<AsynchronousVideoCompositionRequest>> held;
};

class Instruction : public VideoCompositionInstruction {
public:
    using VideoCompositionInstruction::VideoCompositionInstruction;
    int tag = 7;
};

struct HeldRig {
    std::shared_ptr<Asset> asset = Asset::make(fx::clipAV());
    std::shared_ptr<Composition> comp = std::make_shared<Composition>();
    std::shared_ptr<HoldingCompositor> compositor = std::make_shared<HoldingCompositor>();
    VideoComposition vc;
    std::int32_t videoID = 0;

    HeldRig()
    {
        asset->load();
        auto* v = comp->addMutableTrack(MediaType::video);
        videoID = v->trackID();
        // Picture only in [0, 1); the instruction covers [0, 2).
        v->insertTimeRange(
            {MediaTime::zero(), MediaTime(1, 1)}, asset->tracks(MediaType::video)[0], MediaTime::zero());
        vc.renderSize = {64, 48};
        vc.instructions.push_back(std::make_shared<Instruction>(
            TimeRange {MediaTime::zero(), MediaTime(2, 1)}, std::vector {videoID}));
        vc.customVideoCompositorFactory = [c = compositor] { return c; };
    }
};

} // namespace

TEST(CompositorProtocol, RequestsCarryTimeInstructionSourcesAndContext)
{
    HeldRig s;
    VideoCompositionRenderer renderer(s.comp, s.vc);
    ASSERT_TRUE(s.compositor->context);
    EXPECT_EQ(s.compositor->context->size(), QSize(64, 48));
    auto buf = s.compositor->context->newPixelBuffer();
    EXPECT_EQ(buf->size(), QSize(64, 48));

    std::vector<std::pair<MediaTime, VideoCompositionRenderer::Result>> done;
    std::mutex m;
    auto collect = [&](MediaTime t, VideoCompositionRenderer::Result r) {
        std::lock_guard lock(m);
        done.emplace_back(t, std::move(r));
    };
    renderer.requestFrame(MediaTime(15, 30), collect);
    renderer.requestFrame(MediaTime(45, 30), collect); // in the instruction, past the picture
    ASSERT_EQ(s.compositor->held.size(), 2u);
    auto& a = *s.compositor->held[0];
    EXPECT_EQ(a.compositionTime(), MediaTime(15, 30));
    ASSERT_TRUE(dynamic_cast<const Instruction*>(a.videoCompositionInstruction().get()));
    EXPECT_EQ(dynamic_cast<const Instruction*>(a.videoCompositionInstruction().get())->tag, 7);
    EXPECT_EQ(a.sourceTrackIDs(), std::vector<std::int32_t>({s.videoID}));
    ASSERT_TRUE(a.sourceFrame(s.videoID));
    EXPECT_EQ(a.sourceFrame(s.videoID)->size(), QSize(320, 240));
    EXPECT_FALSE(a.sourceFrame(s.videoID + 100));
    EXPECT_FALSE(s.compositor->held[1]->sourceFrame(s.videoID)); // a gap has no frame

    // Finished exactly once: later finishes are ignored.
    a.finish(buf);
    a.finish(MediaError::make(1, "late"));
    a.finishCancelledRequest();
    s.compositor->held[1]->finish(MediaError::make(1, "broken"));
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].second.outcome, AsynchronousVideoCompositionRequest::Outcome::composed);
    EXPECT_EQ(done[0].second.buffer, buf);
    EXPECT_EQ(done[1].second.outcome, AsynchronousVideoCompositionRequest::Outcome::failed);
    EXPECT_EQ(done[1].second.error->message, "broken");
    EXPECT_EQ(renderer.pendingRequests(), 0);
    s.compositor->held.clear();
}

TEST(CompositorProtocol, CancelAllFinishesEveryPendingRequestAsCancelled)
{
    HeldRig s;
    VideoCompositionRenderer renderer(s.comp, s.vc);
    std::atomic<int> cancelled {0}, other {0};
    for (int i = 0; i < 4; ++i)
        renderer.requestFrame(MediaTime(i, 30), [&](MediaTime, VideoCompositionRenderer::Result r) {
            (r.outcome == AsynchronousVideoCompositionRequest::Outcome::cancelled ? cancelled : other)++;
        });
    EXPECT_EQ(renderer.pendingRequests(), 4);
    renderer.cancelAllPending();
    EXPECT_EQ(cancelled.load(), 4);
    EXPECT_EQ(other.load(), 0);
    EXPECT_EQ(renderer.pendingRequests(), 0);
    // A request the compositor drops without finishing still ends, as cancelled.
    renderer.requestFrame(MediaTime(5, 30), [&](MediaTime, VideoCompositionRenderer::Result r) {
        (r.outcome == AsynchronousVideoCompositionRequest::Outcome::cancelled ? cancelled : other)++;
    });
    s.compositor->held.clear();
    EXPECT_EQ(cancelled.load(), 5);
    // Outside every instruction: failed at once, the compositor is not asked.
    auto r = renderer.renderFrame(MediaTime(3, 1));
    EXPECT_EQ(r.outcome, AsynchronousVideoCompositionRequest::Outcome::failed);
    EXPECT_TRUE(s.compositor->held.empty());
}

TEST(CompositorProtocol, InstructionWithoutTracksHasNoRequiredTracks)
{
    VideoCompositionInstruction none(TimeRange {MediaTime::zero(), MediaTime(1, 1)});
    EXPECT_FALSE(none.requiredSourceTrackIDs.has_value());
    EXPECT_EQ(none.passthroughTrackID, 0);
    EXPECT_TRUE(none.containsTweening);
    EXPECT_FALSE(none.enablePostProcessing);
}

namespace {

// A video composition with one instruction over [0, 2) s that needs no source track, so a
// renderer is cheap to make, drawn by a HoldingCompositor that shares `probe`.
VideoComposition holdingComposition(double holdFrom, std::shared_ptr<fx::HoldingCompositor::Probe> probe,
    std::function<void(fx::HoldingCompositor&)> setUp = {})
{
    VideoComposition vc;
    vc.renderSize = {16, 16};
    vc.instructions.push_back(std::make_shared<VideoCompositionInstruction>(
        TimeRange {MediaTime::zero(), MediaTime(2, 1)}, std::vector<std::int32_t> {}));
    vc.customVideoCompositorFactory = [holdFrom, probe, setUp] {
        auto c = std::make_shared<fx::HoldingCompositor>(holdFrom, probe);
        if (setUp)
            setUp(*c);
        return c;
    };
    return vc;
}

// Lifetime races need many tries to show; today's fault shows within the first hundred.
constexpr int kRounds = 300;

} // namespace

// The owner lets go of the renderer the instant its request has returned, while the compositor's
// worker may still be inside the completion: the compositor must still be destroyed by the owner,
// never on its own worker (which would join itself). The window is narrow, so the owner spins on
// the request count rather than sleeping on a signal, and it is tried many times.
TEST(CompositorLifetime, CompositorIsNeverDestroyedOnItsOwnWorker)
{
    auto comp = std::make_shared<Composition>();
    for (int round = 0; round < kRounds; ++round) {
        auto probe = std::make_shared<fx::HoldingCompositor::Probe>();
        auto renderer = std::make_unique<VideoCompositionRenderer>(comp, holdingComposition(10.0, probe));
        std::atomic<bool> composed {false};
        renderer->requestFrame(MediaTime(round % 60, 30), [&](MediaTime, VideoCompositionRenderer::Result r) {
            composed = r.outcome == AsynchronousVideoCompositionRequest::Outcome::composed;
        });
        while (renderer->pendingRequests() > 0)
            std::this_thread::yield();
        renderer.reset();
        ASSERT_TRUE(composed) << "round " << round;
        ASSERT_TRUE(probe->destroyed) << "round " << round << ": the owner's reset left the compositor alive";
        ASSERT_FALSE(probe->destroyedOnItsWorker) << "round " << round;
    }
}

// A compositor that finishes the frames it started before honouring a cancel: the owner's
// destruction waits for them, however long that takes, and only then destroys the compositor.
TEST(CompositorLifetime, DestructionWaitsForEveryOutstandingRequest)
{
    auto probe = std::make_shared<fx::HoldingCompositor::Probe>();
    fx::HoldingCompositor* compositor = nullptr;
    auto renderer = std::make_unique<VideoCompositionRenderer>(
        std::make_shared<Composition>(), holdingComposition(0.0, probe, [&](fx::HoldingCompositor& c) {
            c.setFinishesHeldFramesBeforeCancelling(true);
            compositor = &c;
        }));
    ASSERT_TRUE(compositor);

    std::mutex m;
    std::vector<std::string> events;
    auto log = [&](std::string e) {
        std::lock_guard lock(m);
        events.push_back(std::move(e));
    };
    for (int i = 0; i < 3; ++i)
        renderer->requestFrame(MediaTime(i, 30), [&, i](MediaTime, VideoCompositionRenderer::Result r) {
            log("frame " + std::to_string(i)
                + (r.outcome == AsynchronousVideoCompositionRequest::Outcome::composed ? " composed"
                                                                                       : " other"));
        });
    ASSERT_TRUE(compositor->waitUntilHolding(3));

    // The owner's thread cancels, then waits; the compositor lets the frames go only after it has
    // seen the cancel.
    std::promise<void> cancelled;
    compositor->setOnFirstCancel([&] { cancelled.set_value(); });
    std::thread owner([&] {
        renderer.reset();
        log(probe->destroyed ? "owner done, compositor destroyed" : "owner done, compositor alive");
    });
    cancelled.get_future().wait();
    EXPECT_FALSE(probe->destroyed) << "destroyed with requests outstanding";
    compositor->release();
    owner.join();

    EXPECT_FALSE(probe->destroyedOnItsWorker);
    const std::vector<std::string> expected {
        "frame 0 composed", "frame 1 composed", "frame 2 composed", "owner done, compositor destroyed"};
    EXPECT_EQ(events, expected);
}

} // namespace tx
