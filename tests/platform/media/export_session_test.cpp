#include "media_fixtures.h"
#include "pass_through_compositor.h"

#include "platform/media/asset.h"
#include "platform/media/composition.h"
#include "platform/media/export_session.h"
#include "support/test_support.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace tx;
namespace fx = tx::test::media;

namespace {

// The clip's picture and sound on one video and one audio track, and a pass-through video
// composition at the clip's size and rate.
struct Fixture {
    std::shared_ptr<Composition> composition = std::make_shared<Composition>();
    VideoComposition videoComposition;

    explicit Fixture(const QString& path, QSize renderSize = {320, 240})
    {
        auto asset = Asset::make(path);
        asset->load();
        auto* v = composition->addMutableTrack(MediaType::video);
        auto* a = composition->addMutableTrack(MediaType::audio);
        const TimeRange all {MediaTime::zero(), MediaTime(2, 1)};
        v->insertTimeRange(all, asset->tracks(MediaType::video).at(0), MediaTime::zero());
        a->insertTimeRange(all, asset->tracks(MediaType::audio).at(0), MediaTime::zero());
        videoComposition.frameDuration = {1, 30};
        videoComposition.renderSize = renderSize;
        videoComposition.instructions.push_back(std::make_shared<VideoCompositionInstruction>(
            TimeRange {MediaTime::zero(), MediaTime(2, 1)}, std::vector<std::int32_t> {v->trackID()}));
        videoComposition.customVideoCompositorFactory
            = [] { return std::make_shared<fx::PassThroughCompositor>(); };
    }
};

struct FormatCase {
    ExportSession::Preset preset;
    const char* file;
    const char* videoCodec; // "" for none
    const char* pixFmt; // as FFmpeg decodes it (ProRes 4444 with alpha reads back at 12 bits)
    const char* tag;
    const char* audioCodec;
};

// "mp4_avc1", "mov_apcn", "m4a_aac": the container and the video tag (else the audio codec).
std::string caseName(const FormatCase& c)
{
    const std::string file = c.file;
    return file.substr(file.find('.') + 1) + "_" + (*c.tag ? c.tag : c.audioCodec);
}

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << caseName(c);
}

class ExportFormats : public testing::TestWithParam<FormatCase> { };

} // namespace

TEST_P(ExportFormats, PassThroughCompositionGivesTheRightStreams)
{
    const FormatCase& c = GetParam();
    auto dir = tx::test::makeTempDir();
    Fixture f(fx::clipAV());
    auto session = ExportSession::make(f.composition, c.preset);
    ASSERT_TRUE(session);
    const QString out = dir->path() + "/" + c.file;
    session->setOutputPath(out);
    session->setVideoComposition(f.videoComposition);
    session->setEncoderSpeed("ultrafast"); // the streams are checked, not the picture quality
    std::atomic<bool> completionRan {false};
    session->exportAsynchronously([&] { completionRan = true; });
    session->waitUntilFinished();
    ASSERT_EQ(session->status(), ExportSession::Status::completed)
        << (session->error() ? session->error()->message.toStdString() : "");
    EXPECT_TRUE(completionRan);
    EXPECT_EQ(session->progress(), 1.0);
    ASSERT_TRUE(QFileInfo::exists(out));
    if (*c.videoCodec) {
        EXPECT_EQ(fx::probe(out, "v:0", "codec_name"), c.videoCodec);
        EXPECT_EQ(fx::probe(out, "v:0", "pix_fmt"), c.pixFmt);
        EXPECT_EQ(fx::probe(out, "v:0", "r_frame_rate"), "30/1");
        EXPECT_EQ(fx::probe(out, "v:0", "width"), "320");
        EXPECT_EQ(fx::probe(out, "v:0", "height"), "240");
        EXPECT_EQ(fx::probeFrameCount(out), 60);
        if (*c.tag) {
            EXPECT_EQ(fx::probe(out, "v:0", "codec_tag_string"), c.tag);
        }
    } else {
        EXPECT_TRUE(fx::probe(out, "v", "codec_name").isEmpty());
    }
    EXPECT_EQ(fx::probe(out, "a:0", "codec_name"), c.audioCodec);
    EXPECT_EQ(fx::probe(out, "a:0", "sample_rate"), "48000");
    EXPECT_EQ(fx::probe(out, "a:0", "channels"), "2");
}

INSTANTIATE_TEST_SUITE_P(AllPresets, ExportFormats,
    testing::Values(
        FormatCase {ExportSession::Preset::highestQuality, "out.mp4", "h264", "yuv420p", "avc1", "aac"},
        FormatCase {ExportSession::Preset::hevcHighestQuality, "out.mov", "hevc", "yuv420p", "hvc1", "aac"},
        FormatCase {ExportSession::Preset::appleProRes422LPCM, "out.mov", "prores", "yuv422p10le", "apcn",
            "pcm_s16le"},
        FormatCase {ExportSession::Preset::appleProRes4444LPCM, "out.mov", "prores", "yuva444p12le", "ap4h",
            "pcm_s16le"},
        FormatCase {ExportSession::Preset::appleM4A, "out.m4a", "", "", "", "aac"}),
    [](const testing::TestParamInfo<FormatCase>& info) { return caseName(info.param); });

TEST(ExportSession, OddRenderSizeIsPaddedToEvenFor420Codecs)
{
    auto dir = tx::test::makeTempDir();
    Fixture f(fx::clipAV(), QSize(321, 241));
    struct Case {
        ExportSession::Preset preset;
        const char* file;
        const char* width;
        const char* height;
    } cases[] = {
        {ExportSession::Preset::highestQuality, "odd.mp4", "322", "242"},
        {ExportSession::Preset::appleProRes422LPCM, "odd422.mov", "322", "241"},
        {ExportSession::Preset::appleProRes4444LPCM, "odd4444.mov", "321", "241"},
    };
    for (const auto& c : cases) {
        auto session = ExportSession::make(f.composition, c.preset);
        session->setOutputPath(dir->path() + "/" + c.file);
        session->setVideoComposition(f.videoComposition);
        session->setTimeRange(TimeRange {MediaTime::zero(), MediaTime(10, 30)});
        session->setEncoderSpeed("ultrafast");
        session->exportAsynchronously({});
        session->waitUntilFinished();
        ASSERT_EQ(session->status(), ExportSession::Status::completed) << c.file;
        const QString out = dir->path() + "/" + c.file;
        EXPECT_EQ(fx::probe(out, "v:0", "width"), c.width) << c.file;
        EXPECT_EQ(fx::probe(out, "v:0", "height"), c.height) << c.file;
        EXPECT_EQ(fx::probeFrameCount(out), 10) << c.file;
    }
}

TEST(ExportSession, CancelMidwayEndsCancelledWithoutErrorAndNoFile)
{
    auto dir = tx::test::makeTempDir();
    Fixture f(fx::clipAV());
    auto session = ExportSession::make(f.composition, ExportSession::Preset::appleProRes422LPCM);
    const QString out = dir->path() + "/cancel.mov";
    session->setOutputPath(out);
    session->setVideoComposition(f.videoComposition);
    std::mutex m;
    std::condition_variable cv;
    bool started = false;
    // Cancel as soon as the export has written something.
    session->exportAsynchronously({});
    {
        std::unique_lock lock(m);
        for (int i = 0;
             i < 2000 && session->progress() <= 0.0 && session->status() != ExportSession::Status::completed;
             ++i)
            cv.wait_for(lock, std::chrono::milliseconds(5), [&] { return started; });
    }
    session->cancelExport();
    session->waitUntilFinished();
    if (session->status() == ExportSession::Status::completed)
        GTEST_SKIP() << "the export finished before it could be cancelled";
    EXPECT_EQ(session->status(), ExportSession::Status::cancelled);
    EXPECT_FALSE(session->error().has_value());
    EXPECT_FALSE(QFileInfo::exists(out));
}

namespace {

// Composes the frames before `holdFrom` at once and keeps every later request unfinished until
// it is cancelled, so an export is stopped mid-way at a known point.
class HoldingCompositor : public VideoCompositor {
public:
    explicit HoldingCompositor(double holdFrom)
        : holdFrom_(holdFrom)
    {
    }
    void renderContextChanged(std::shared_ptr<RenderContext> context) override
    {
        std::lock_guard lock(mutex_);
        context_ = std::move(context);
    }
    void startRequest(std::shared_ptr<AsynchronousVideoCompositionRequest> request) override
    {
        std::unique_lock lock(mutex_);
        if (request->compositionTime().seconds() >= holdFrom_) {
            held_.push_back(std::move(request));
            return;
        }
        auto out = context_->newPixelBuffer();
        lock.unlock();
        out->fill(0xff202020u);
        request->finish(std::move(out));
    }
    void cancelAllPendingVideoCompositionRequests() override
    {
        std::vector<std::shared_ptr<AsynchronousVideoCompositionRequest>> held;
        {
            std::lock_guard lock(mutex_);
            held.swap(held_);
        }
        for (auto& r : held)
            r->finishCancelledRequest();
    }

private:
    double holdFrom_;
    std::mutex mutex_;
    std::shared_ptr<RenderContext> context_;
    std::vector<std::shared_ptr<AsynchronousVideoCompositionRequest>> held_;
};

// Waits for the completion handler, at most a few seconds, so a session that never ends fails
// the test instead of hanging it.
bool completesSoon(std::future<void>& f)
{
    return f.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
}

} // namespace

TEST(ExportSession, CancelWhileTheCompositorHoldsAFrameEndsCancelled)
{
    auto dir = tx::test::makeTempDir();
    Fixture f(fx::clipAV());
    f.videoComposition.customVideoCompositorFactory = [] { return std::make_shared<HoldingCompositor>(0.5); };
    auto session = ExportSession::make(f.composition, ExportSession::Preset::highestQuality);
    const QString out = dir->path() + "/held.mp4";
    session->setOutputPath(out);
    session->setVideoComposition(f.videoComposition);
    session->setEncoderSpeed("ultrafast");
    std::promise<void> ended;
    auto endedF = ended.get_future();
    session->exportAsynchronously([&] { ended.set_value(); });
    // The frames before 0.5 s are written; then the export waits on the held frame.
    for (int i = 0; i < 4000 && session->progress() < 14.0 / 60.0; ++i)
        endedF.wait_for(std::chrono::milliseconds(5));
    ASSERT_GE(session->progress(), 14.0 / 60.0);
    EXPECT_EQ(session->status(), ExportSession::Status::exporting);
    session->cancelExport();
    ASSERT_TRUE(completesSoon(endedF));
    session->waitUntilFinished();
    EXPECT_EQ(session->status(), ExportSession::Status::cancelled);
    EXPECT_FALSE(session->error().has_value());
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST(ExportSession, CancelBeforeStartStillEndsAndRunsTheCompletion)
{
    auto dir = tx::test::makeTempDir();
    Fixture f(fx::clipAV());
    auto session = ExportSession::make(f.composition, ExportSession::Preset::appleM4A);
    ASSERT_TRUE(session);
    const QString out = dir->path() + "/early.m4a";
    session->setOutputPath(out);
    session->cancelExport();
    std::promise<void> ended;
    auto endedF = ended.get_future();
    session->exportAsynchronously([&] { ended.set_value(); });
    ASSERT_TRUE(completesSoon(endedF));
    session->waitUntilFinished();
    EXPECT_EQ(session->status(), ExportSession::Status::cancelled);
    EXPECT_FALSE(session->error().has_value());
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST(ExportSession, CompletionMayHoldTheLastReferenceToItsSession)
{
    auto dir = tx::test::makeTempDir();
    Fixture f(fx::clipAV());
    auto session = ExportSession::make(f.composition, ExportSession::Preset::appleM4A);
    ASSERT_TRUE(session);
    session->setOutputPath(dir->path() + "/held.m4a");
    session->setTimeRange(TimeRange {MediaTime::zero(), MediaTime(1, 10)});
    std::promise<ExportSession::Status> ended;
    auto endedF = ended.get_future();
    std::weak_ptr<ExportSession> weak = session;
    // The handler keeps the session alive until it has run; the session then dies on its own
    // export thread.
    session->exportAsynchronously([session, &ended] { ended.set_value(session->status()); });
    session.reset();
    ASSERT_EQ(endedF.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(endedF.get(), ExportSession::Status::completed);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!weak.expired() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(weak.expired());
}

TEST(ExportSession, ProgressRisesToExactlyOne)
{
    auto dir = tx::test::makeTempDir();
    Fixture f(fx::clipAV());
    auto session = ExportSession::make(f.composition, ExportSession::Preset::highestQuality);
    session->setOutputPath(dir->path() + "/p.mp4");
    session->setVideoComposition(f.videoComposition);
    session->setEncoderSpeed("ultrafast");
    std::vector<double> samples;
    std::atomic<bool> done {false};
    session->exportAsynchronously([&] { done = true; });
    std::mutex m;
    std::condition_variable cv;
    while (!done) {
        samples.push_back(session->progress());
        std::unique_lock lock(m);
        cv.wait_for(lock, std::chrono::milliseconds(2));
    }
    session->waitUntilFinished();
    samples.push_back(session->progress());
    ASSERT_EQ(session->status(), ExportSession::Status::completed);
    for (std::size_t i = 1; i < samples.size(); ++i)
        EXPECT_GE(samples[i], samples[i - 1]);
    EXPECT_EQ(samples.back(), 1.0);
    for (std::size_t i = 0; i + 1 < samples.size(); ++i)
        EXPECT_LT(samples[i], 1.0 + 1e-12);
}

TEST(ExportSession, CannotBeMadeWithoutWhatThePresetWrites)
{
    auto videoOnly = std::make_shared<Composition>();
    videoOnly->addMutableTrack(MediaType::video);
    EXPECT_FALSE(ExportSession::make(videoOnly, ExportSession::Preset::appleM4A));
    EXPECT_FALSE(ExportSession::make(std::make_shared<Composition>(), ExportSession::Preset::highestQuality));
    EXPECT_TRUE(ExportSession::make(videoOnly, ExportSession::Preset::highestQuality));
}

TEST(ExportSession, UnwritableDestinationFails)
{
    Fixture f(fx::clipAV());
    auto session = ExportSession::make(f.composition, ExportSession::Preset::highestQuality);
    session->setOutputPath("/nonexistent-folder/x.mp4");
    session->setVideoComposition(f.videoComposition);
    session->exportAsynchronously({});
    session->waitUntilFinished();
    EXPECT_EQ(session->status(), ExportSession::Status::failed);
    ASSERT_TRUE(session->error());
    EXPECT_FALSE(session->error()->message.isEmpty());
}
