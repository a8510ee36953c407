#include "media_fixtures.h"

#include "platform/media/asset.h"
#include "platform/media/asynchronous_video_composition_request.h"
#include "platform/media/composition.h"
#include "platform/media/decode_stats.h"
#include "platform/media/export_session.h"
#include "platform/media/shared_frame_store.h"
#include "platform/media/track_frame_source.h"
#include "platform/media/video_composition.h"
#include "platform/media/video_composition_renderer.h"
#include "platform/media/video_compositor.h"
#include "platform/media/video_render_context.h"
#include "platform/media/video_stream_decoder.h"
#include "support/test_support.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <condition_variable>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <mutex>

namespace tx {

namespace fx = tx::test::media;

namespace {

// 160x120 at 30000/1001 fps (frame times that no decimal hits exactly), 5 s of testsrc2 in H.264
// with B-frames and a key frame every 2 s, so that a clip starting mid-way seeks and decodes
// pre-roll; and a copy of it under another name, which nothing shares with the original.
const QString& sharedMovie()
{
    static const QString path = [] {
        const QString p = fx::fixtureDir() + "/shared_ntsc.mp4";
        tx::test::makeMedia(p,
            {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30000/1001:duration=5", "-c:v", "libx264", "-g",
                "60", "-keyint_min", "60", "-sc_threshold", "0", "-bf", "2", "-pix_fmt", "yuv420p"});
        return p;
    }();
    return path;
}
const QString& movieCopy()
{
    static const QString path = [] {
        const QString p = fx::fixtureDir() + "/shared_ntsc_copy.mp4";
        QFile::remove(p);
        QFile::copy(sharedMovie(), p);
        return p;
    }();
    return path;
}

// n frames of the movie's (and the composition's) grid.
MediaTime sharedFrames(std::int64_t n)
{
    return MediaTime(n * 1001, 30000);
}

// Clip A: source frames [0, 90) at composition frame 0 on one track; clip B: source frames
// [30, 120) at composition frame 60 on another, so that the two overlap for a dissolve of 30
// frames, and B needs source frames 30 to 89 a second after A decoded them, then 90 on, where A's
// decoder stops. Each clip's file is given separately.
struct TwoClips {
    std::shared_ptr<Composition> composition = std::make_shared<Composition>();
    std::int32_t trackA = 0, trackB = 0;
    static constexpr int kLength = 150; // composition frames

    TwoClips(const QString& fileA, const QString& fileB, std::int64_t startB = 60)
    {
        auto a = Asset::make(fileA);
        auto b = Asset::make(fileB);
        EXPECT_TRUE(a->load() && b->load());
        auto* ta = composition->addMutableTrack(MediaType::video);
        auto* tb = composition->addMutableTrack(MediaType::video);
        EXPECT_TRUE(ta->insertTimeRange(
            {sharedFrames(0), sharedFrames(90)}, a->tracks(MediaType::video).at(0), sharedFrames(0)));
        EXPECT_TRUE(tb->insertTimeRange(
            {sharedFrames(30), sharedFrames(90)}, b->tracks(MediaType::video).at(0), sharedFrames(startB)));
        trackA = ta->trackID();
        trackB = tb->trackID();
    }

    VideoComposition videoComposition(std::function<std::shared_ptr<VideoCompositor>()> factory) const
    {
        VideoComposition vc;
        vc.frameDuration = sharedFrames(1);
        vc.renderSize = {160, 120};
        vc.instructions.push_back(std::make_shared<VideoCompositionInstruction>(
            TimeRange {sharedFrames(0), sharedFrames(kLength)}, std::vector<std::int32_t> {trackA, trackB}));
        vc.customVideoCompositorFactory = std::move(factory);
        return vc;
    }
};

QByteArray sharedDigest(const PixelBuffer& frame)
{
    QCryptographicHash h(QCryptographicHash::Md5);
    for (int y = 0; y < frame.height(); ++y)
        h.addData(QByteArrayView(reinterpret_cast<const char*>(frame.row(y)), frame.width() * 4));
    return h.result();
}

// Blends the frames of both tracks half and half (one alone is copied), on the requesting
// thread; records each source frame's pixels by composition frame and track, and counts the
// frames it composed (waking whoever waits for a count).
class BlendingCompositor : public VideoCompositor {
public:
    struct Record {
        std::mutex mutex;
        std::condition_variable composedMore;
        int composed = 0;
        std::map<std::pair<std::int64_t, std::int32_t>, QByteArray> sources;
    };
    explicit BlendingCompositor(std::shared_ptr<Record> record)
        : record_(std::move(record))
    {
    }
    void renderContextChanged(std::shared_ptr<VideoRenderContext> context) override
    {
        context_ = std::move(context);
    }
    void startRequest(std::shared_ptr<AsynchronousVideoCompositionRequest> req) override
    {
        auto out = context_->newPixelBuffer();
        out->fill(0xff000000u);
        std::vector<PixelBufferRef> in;
        const std::int64_t frame = std::llround(req->compositionTime().seconds() * 30000.0 / 1001.0);
        for (auto id : req->sourceTrackIDs())
            if (auto src = req->sourceFrame(id)) {
                in.push_back(src);
                std::lock_guard lock(record_->mutex);
                record_->sources[{frame, id}] = sharedDigest(*src);
            }
        const std::size_t bytes = std::size_t(out->width()) * 4;
        for (int y = 0; y < out->height() && !in.empty(); ++y) {
            std::uint8_t* o = out->row(y);
            const std::uint8_t* p = in[0]->row(y);
            const std::uint8_t* q = in.size() > 1 ? in[1]->row(y) : p;
            for (std::size_t i = 0; i < bytes; ++i)
                o[i] = std::uint8_t((p[i] + q[i] + 1) / 2);
        }
        req->finish(std::move(out));
        std::lock_guard lock(record_->mutex);
        ++record_->composed;
        record_->composedMore.notify_all();
    }
    void cancelAllPendingVideoCompositionRequests() override { }

private:
    std::shared_ptr<Record> record_;
    std::shared_ptr<VideoRenderContext> context_;
};

struct TwoClipExport {
    QByteArray frameDigests; // the movie's frames, one line each
    std::uint64_t decoded = 0;
    std::map<std::pair<std::int64_t, std::int32_t>, QByteArray> sources;
};

TwoClipExport exportTwoClips(const QString& fileA, const QString& fileB, const QString& out)
{
    TwoClipExport e;
    const TwoClips clips(fileA, fileB);
    auto record = std::make_shared<BlendingCompositor::Record>();
    auto session = ExportSession::make(clips.composition, ExportSession::Preset::appleProRes422LPCM);
    EXPECT_TRUE(session);
    if (!session)
        return e;
    session->setOutputPath(out);
    session->setVideoComposition(
        clips.videoComposition([record] { return std::make_shared<BlendingCompositor>(record); }));
    const std::uint64_t before = DecodeStats::videoFrames();
    session->exportAsynchronously({});
    session->waitUntilFinished();
    e.decoded = DecodeStats::videoFrames() - before;
    EXPECT_EQ(session->status(), ExportSession::Status::completed)
        << (session->error() ? session->error()->message.toStdString() : "");
    EXPECT_EQ(tx::test::runProgram("ffmpeg",
                  {"-hide_banner", "-loglevel", "error", "-i", out, "-map", "0:v", "-f", "framemd5", "-"},
                  &e.frameDigests),
        0);
    std::lock_guard lock(record->mutex);
    e.sources = record->sources;
    return e;
}

} // namespace

// Two overlapping clips of one file export exactly the frames they export when each comes from a
// file of its own, while the frames both show are decoded once and the second clip continues
// with the decoder the first left where it stopped.
TEST(SharedFrames, OverlappingClipsOfOneFileExportTheSameFramesDecodingFewer)
{
    auto dir = tx::test::makeTempDir();
    const TwoClipExport separate = exportTwoClips(sharedMovie(), movieCopy(), dir->filePath("separate.mov"));
    const TwoClipExport shared = exportTwoClips(sharedMovie(), sharedMovie(), dir->filePath("shared.mov"));

    ASSERT_EQ(separate.sources.size(), std::size_t(90 + 90));
    EXPECT_EQ(shared.sources, separate.sources); // every source frame, bit for bit
    ASSERT_EQ(separate.frameDigests.count('\n'), shared.frameDigests.count('\n'));
    EXPECT_GT(shared.frameDigests.count('\n'), TwoClips::kLength - 1);
    EXPECT_EQ(shared.frameDigests, separate.frameDigests);
    // Apart: A's 90 frames, B's 90 and B's pre-roll from the key frame at 0. Together: the 120
    // frames of the source range both span, and a few decoded ahead.
    EXPECT_GE(separate.decoded, 180u);
    EXPECT_LE(shared.decoded, 120u + 8u);
}

// A store with no room keeps nothing: the second clip decodes every frame itself and still shows
// the frame the source has at each time. With room, it decodes only what the first did not.
TEST(SharedFrames, ClipGetsTheRightFramesWhetherTheStoreKeptThemOrNot)
{
    struct Case {
        const char* name;
        std::size_t budget;
        bool kept;
    } cases[] = {
        {"no room", 1, false},
        {"room for a few frames only", 160 * 120 * 5, false},
        {"room", SharedFrameStore::kDefaultBudgetBytes, true},
    };
    auto reference = VideoStreamDecoder::open(movieCopy(), 1, nullptr);
    ASSERT_TRUE(reference);
    std::vector<QByteArray> want;
    for (int k = 0; k < 120; ++k) {
        auto f = reference->frameAt(sharedFrames(k).seconds());
        ASSERT_TRUE(f);
        want.push_back(sharedDigest(*f));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TwoClips clips(sharedMovie(), sharedMovie());
        const CompositionTrack& a = *clips.composition->track(clips.trackA);
        const CompositionTrack& b = *clips.composition->track(clips.trackB);
        auto store = std::make_shared<SharedFrameStore>(c.budget);
        const int ra = store->addTrack(a);
        const int rb = store->addTrack(b);
        const std::uint64_t before = DecodeStats::videoFrames();
        std::uint64_t decoded = 0;
        {
            TrackFrameSource sa(a, sharedFrames(1), 4, {}, TrackFrameSource::Access::sequential, store, ra);
            TrackFrameSource sb(b, sharedFrames(1), 4, {}, TrackFrameSource::Access::sequential, store, rb);
            for (int t = 0; t < TwoClips::kLength; ++t) {
                if (t < 90) {
                    auto f = sa.frameAt(sharedFrames(t));
                    ASSERT_TRUE(f) << t;
                    ASSERT_EQ(sharedDigest(*f), want[t]) << "A at " << t;
                }
                if (t >= 60) {
                    auto f = sb.frameAt(sharedFrames(t));
                    ASSERT_TRUE(f) << t;
                    ASSERT_EQ(sharedDigest(*f), want[t - 30]) << "B at " << t;
                }
            }
            decoded = DecodeStats::videoFrames() - before;
            EXPECT_LE(store->peakBytes(), c.budget);
        }
        EXPECT_EQ(store->keptFrames(), 0); // nothing outlives the readers
        if (c.kept)
            EXPECT_LE(decoded, 120u + 8u);
        else
            EXPECT_GE(decoded, 180u);
    }
}

// What the store keeps goes as soon as the last clip needing it has passed it.
TEST(SharedFrames, FramesAreLetGoOnceTheirLastConsumerPassed)
{
    const TwoClips clips(sharedMovie(), sharedMovie());
    const CompositionTrack& a = *clips.composition->track(clips.trackA);
    const CompositionTrack& b = *clips.composition->track(clips.trackB);
    auto store = std::make_shared<SharedFrameStore>();
    const int ra = store->addTrack(a);
    const int rb = store->addTrack(b);
    const std::size_t sb = b.segments().size() - 1; // after the gap before it
    EXPECT_NEAR(store->firstUncovered(rb, sb, sharedFrames(30).seconds()), sharedFrames(90).seconds(), 1e-6);
    EXPECT_NEAR(store->firstUncovered(ra, 0, 0), 0, 1e-6); // A comes first: nothing covers it

    auto frame = std::make_shared<PixelBuffer>(16, 16);
    const double f40 = sharedFrames(40).seconds(), f41 = sharedFrames(41).seconds();
    store->offer(ra, 0, f40, f40, f41, frame);
    EXPECT_EQ(store->keptFrames(), 1);
    store->offer(
        ra, 0, sharedFrames(10).seconds(), sharedFrames(10).seconds(), sharedFrames(11).seconds(), frame);
    EXPECT_EQ(store->keptFrames(), 1); // B never shows source frame 10
    EXPECT_EQ(store->take(rb, sb, sharedFrames(39).seconds()), nullptr);
    EXPECT_EQ(store->take(rb, sb, f40 + 1e-5), frame); // a time rounded in another timescale
    EXPECT_EQ(store->keptFrames(), 1); // B may still ask for it again at this frame
    EXPECT_EQ(store->take(rb, sb, f41), nullptr);
    EXPECT_EQ(store->keptFrames(), 1); // so may A, which stands there
    EXPECT_EQ(store->take(ra, 0, f41), nullptr);
    EXPECT_EQ(store->keptFrames(), 0);

    const double f50 = sharedFrames(50).seconds(), f51 = sharedFrames(51).seconds();
    store->offer(ra, 0, f50, f50, f51, frame);
    EXPECT_EQ(store->keptFrames(), 1);
    store->finish(rb); // B's reader is gone (an export cancelled)
    EXPECT_EQ(store->keptFrames(), 1);
    store->finish(ra);
    EXPECT_EQ(store->keptFrames(), 0);
}

// A clip that shows the frames long after another decoded them decodes them again rather than
// have them kept all that while (nor is it one an export of part of the timeline may not reach).
TEST(SharedFrames, NothingIsKeptForAClipFarAhead)
{
    const TwoClips clips(sharedMovie(), sharedMovie(), 60 + 30 * 20);
    const CompositionTrack& a = *clips.composition->track(clips.trackA);
    const CompositionTrack& b = *clips.composition->track(clips.trackB);
    SharedFrameStore store;
    const int ra = store.addTrack(a);
    const int rb = store.addTrack(b);
    const std::size_t sb = b.segments().size() - 1;
    EXPECT_NEAR(store.firstUncovered(rb, sb, sharedFrames(30).seconds()), sharedFrames(30).seconds(), 1e-6);
    const double f40 = sharedFrames(40).seconds();
    store.offer(ra, 0, f40, f40, sharedFrames(41).seconds(), std::make_shared<PixelBuffer>(16, 16));
    EXPECT_EQ(store.keptFrames(), 0);
}

// Cancelling an export part way, while the store holds frames for the second clip and a decoder
// waits on the shelf, ends cancelled and leaves no decoder open nor parked.
TEST(SharedFrames, CancelMidExportReleasesEverything)
{
    auto dir = tx::test::makeTempDir();
    const TwoClips clips(sharedMovie(), sharedMovie());
    auto record = std::make_shared<BlendingCompositor::Record>();
    const int liveBefore = VideoStreamDecoder::liveCount();
    auto session = ExportSession::make(clips.composition, ExportSession::Preset::appleProRes422LPCM);
    ASSERT_TRUE(session);
    session->setOutputPath(dir->filePath("cancelled.mov"));
    session->setVideoComposition(
        clips.videoComposition([record] { return std::make_shared<BlendingCompositor>(record); }));
    session->exportAsynchronously({});
    {
        // Into the dissolve: B reads from the store.
        std::unique_lock lock(record->mutex);
        record->composedMore.wait(lock, [&] { return record->composed >= 70; });
    }
    session->cancelExport();
    session->waitUntilFinished();
    EXPECT_EQ(session->status(), ExportSession::Status::cancelled);
    EXPECT_FALSE(QFile::exists(dir->filePath("cancelled.mov")));
    EXPECT_EQ(TrackFrameSource::parkedDecoders(), 0);
    EXPECT_EQ(VideoStreamDecoder::liveCount(), liveBefore);
}

} // namespace tx
