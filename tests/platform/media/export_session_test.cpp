#include "holding_compositor.h"
#include "media_fixtures.h"
#include "pass_through_compositor.h"

#include "platform/media/asset.h"
#include "platform/media/composition.h"
#include "platform/media/export_session.h"
#include "platform/sys/processors.h"
#include "support/test_support.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace tx {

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

// Waits for the completion handler, at most a few seconds, so a session that never ends fails
// the test instead of hanging it.
bool completesSoon(std::future<void>& f)
{
    return f.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
}

// How the compositor meets the cancel of an export that waits on a held frame.
enum class CancelWay {
    honoured, // the held frames end as cancelled at once
    afterStartedFrames, // the held frames are composed first, then the export stops
    lateAfterTheExportEnded, // the frame the export waits on is composed; the others only once
                             // the export has ended, while the cancelling call still holds on
};

struct CancelCase {
    const char* name;
    ExportSession::Preset preset;
    const char* file;
    CancelWay way;
};

class ExportCancel : public testing::TestWithParam<CancelCase> { };

// The compositor holds every frame from 0.5 s on, so the cancel always lands mid-way, while the
// export waits on a frame.
TEST_P(ExportCancel, EndsCancelledWithoutErrorOrFileAndTheCompositorOutlivesNoRequest)
{
    const CancelCase& c = GetParam();
    auto dir = tx::test::makeTempDir();
    Fixture f(fx::clipAV());
    auto probe = std::make_shared<fx::HoldingCompositor::Probe>();
    std::promise<fx::HoldingCompositor*> made;
    f.videoComposition.customVideoCompositorFactory = [&made, probe] {
        auto compositor = std::make_shared<fx::HoldingCompositor>(0.5, probe);
        made.set_value(compositor.get());
        return compositor;
    };
    auto session = ExportSession::make(f.composition, c.preset);
    ASSERT_TRUE(session);
    const QString out = dir->path() + "/" + c.file;
    session->setOutputPath(out);
    session->setVideoComposition(f.videoComposition);
    session->setEncoderSpeed("ultrafast");
    std::promise<void> ended;
    auto endedF = ended.get_future().share();
    std::atomic<int> completions {0};
    session->exportAsynchronously([&] {
        ++completions;
        ended.set_value();
    });

    auto madeF = made.get_future();
    ASSERT_EQ(madeF.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    fx::HoldingCompositor& compositor = *madeF.get();
    // The export keeps a frame in flight for each usable processor, from two up to four: 15
    // (which it waits on) and the ones after it.
    const int inFlight = std::clamp(usableProcessors(), 2, 4);
    ASSERT_TRUE(compositor.waitUntilHolding(inFlight));
    EXPECT_EQ(compositor.heldTimes().front(), 0.5);
    EXPECT_EQ(session->status(), ExportSession::Status::exporting);
    EXPECT_GE(session->progress(), 14.0 / 60.0);
    EXPECT_LE(session->progress(), 15.0 / 60.0);

    switch (c.way) {
    case CancelWay::honoured:
        session->cancelExport();
        break;
    case CancelWay::afterStartedFrames:
        compositor.setFinishesHeldFramesBeforeCancelling(true);
        session->cancelExport();
        compositor.release();
        break;
    case CancelWay::lateAfterTheExportEnded:
        compositor.setFinishesHeldFramesBeforeCancelling(true);
        compositor.setOnFirstCancel([&] {
            compositor.release(1);
            EXPECT_EQ(endedF.wait_for(std::chrono::seconds(20)), std::future_status::ready);
            compositor.release();
        });
        session->cancelExport();
        break;
    }
    ASSERT_EQ(endedF.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    session->waitUntilFinished();
    EXPECT_EQ(session->status(), ExportSession::Status::cancelled);
    EXPECT_FALSE(session->error().has_value());
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_EQ(completions.load(), 1);
    // Every request came back, and the compositor went on the owner's side.
    session.reset();
    EXPECT_TRUE(probe->destroyed);
    EXPECT_FALSE(probe->destroyedOnItsWorker);
    EXPECT_GE(probe->finished.load(), 15 + inFlight);
}

INSTANTIATE_TEST_SUITE_P(HeldFrame, ExportCancel,
    testing::Values(CancelCase {"HonouredProRes", ExportSession::Preset::appleProRes422LPCM, "cancel.mov",
                        CancelWay::honoured},
        CancelCase {"HonouredH264", ExportSession::Preset::highestQuality, "cancel.mp4", CancelWay::honoured},
        CancelCase {"AfterStartedFrames", ExportSession::Preset::highestQuality, "started.mp4",
            CancelWay::afterStartedFrames},
        CancelCase {"LateAfterTheExportEnded", ExportSession::Preset::highestQuality, "late.mp4",
            CancelWay::lateAfterTheExportEnded}),
    [](const testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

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
    auto released = std::make_shared<std::promise<void>>();
    auto releasedF = released->get_future();
    std::weak_ptr<ExportSession> weak = session;
    // The handler keeps the session alive until it has run; the session then dies on its own
    // export thread, as the handler is let go. `gone` is declared first so it goes last and
    // tells when the handler's reference has been given up.
    struct Held {
        std::shared_ptr<void> gone;
        std::shared_ptr<ExportSession> session;
    };
    Held held {std::shared_ptr<void>(nullptr, [released](void*) { released->set_value(); }), session};
    session->exportAsynchronously(
        [held = std::move(held), &ended] { ended.set_value(held.session->status()); });
    session.reset();
    ASSERT_EQ(endedF.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(endedF.get(), ExportSession::Status::completed);
    ASSERT_EQ(releasedF.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(weak.expired());
}

// Passes frames through, and first calls `onRequest` for every frame asked of it.
class ObservingCompositor : public fx::PassThroughCompositor {
public:
    explicit ObservingCompositor(std::function<void()> onRequest)
        : onRequest_(std::move(onRequest))
    {
    }
    void startRequest(std::shared_ptr<AsynchronousVideoCompositionRequest> request) override
    {
        onRequest_();
        PassThroughCompositor::startRequest(std::move(request));
    }

private:
    std::function<void()> onRequest_;
};

TEST(ExportSession, ProgressRisesToExactlyOne)
{
    auto dir = tx::test::makeTempDir();
    Fixture f(fx::clipAV());
    auto session = ExportSession::make(f.composition, ExportSession::Preset::highestQuality);
    session->setOutputPath(dir->path() + "/p.mp4");
    // Progress is read each time the export asks for a frame, so after every frame written.
    std::mutex m;
    std::vector<double> samples;
    ExportSession* observed = session.get();
    f.videoComposition.customVideoCompositorFactory = [&] {
        return std::make_shared<ObservingCompositor>([&] {
            const double p = observed->progress();
            std::lock_guard lock(m);
            samples.push_back(p);
        });
    };
    session->setVideoComposition(f.videoComposition);
    session->setEncoderSpeed("ultrafast");
    session->exportAsynchronously({});
    session->waitUntilFinished();
    ASSERT_EQ(session->status(), ExportSession::Status::completed);
    std::lock_guard lock(m);
    ASSERT_FALSE(samples.empty());
    samples.push_back(session->progress());
    for (std::size_t i = 1; i < samples.size(); ++i)
        EXPECT_GE(samples[i], samples[i - 1]);
    EXPECT_EQ(samples.back(), 1.0);
    for (std::size_t i = 0; i + 1 < samples.size(); ++i)
        EXPECT_LT(samples[i], 1.0);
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

// The decoded frames of a ProRes + PCM export of part of the clip, hashed with the timing of every
// audio packet: ProRes is written the same on every run, so this pins what the session feeds its
// writer (which frames at which times, the range's clipping, the audio's length and timing) for
// this FFmpeg. The samples themselves are left out: the offline mix's start after a seek is not
// the same on every run.
TEST(ExportSession, WritesTheSameFramesForTheSameRange)
{
    auto dir = tx::test::makeTempDir();
    Fixture f(fx::clipAV(), {64, 36});
    auto session = ExportSession::make(f.composition, ExportSession::Preset::appleProRes422LPCM);
    ASSERT_TRUE(session);
    const QString out = dir->path() + "/pin.mov";
    session->setOutputPath(out);
    session->setVideoComposition(f.videoComposition);
    session->setTimeRange(TimeRange {MediaTime(1, 2), MediaTime(1, 1)});
    session->exportAsynchronously({});
    session->waitUntilFinished();
    ASSERT_EQ(session->status(), ExportSession::Status::completed)
        << (session->error() ? session->error()->message.toStdString() : "");

    QByteArray sums;
    ASSERT_EQ(tx::test::runProgram("ffmpeg",
                  {"-v", "error", "-i", out, "-map", "0:v", "-map", "0:a", "-f", "framemd5", "-"}, &sums),
        0);
    QCryptographicHash h(QCryptographicHash::Md5);
    int frames = 0, packets = 0;
    for (QByteArray line : sums.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // "stream, dts, pts, duration, size, md5"
        if (line.startsWith('1')) {
            line.truncate(line.lastIndexOf(','));
            ++packets;
        } else {
            ++frames;
        }
        h.addData(line);
    }
    EXPECT_EQ(frames, 30);
    EXPECT_EQ(packets, 47); // 1 s at 48 kHz in packets of 1024 samples
    EXPECT_EQ(h.result().toHex().toStdString(), "15ba269d1de80ab4af7e066c7e45882e");
}

} // namespace

} // namespace tx
