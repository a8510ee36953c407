// Exports of timelines cut from several files: every frame is the source frame its clip shows,
// and a file's later clip continues the decoder its previous clip left where it stopped, whatever
// clips of other files (on the same track or the other lane) came between, so that the export
// decodes about one frame per frame it writes.
#include "media_fixtures.h"

#include "platform/media/asset.h"
#include "platform/media/asynchronous_video_composition_request.h"
#include "platform/media/composition.h"
#include "platform/media/decode_stats.h"
#include "platform/media/export_session.h"
#include "platform/media/track_frame_source.h"
#include "platform/media/video_composition.h"
#include "platform/media/video_compositor.h"
#include "platform/media/video_stream_decoder.h"
#include "support/test_support.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <condition_variable>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <mutex>
#include <random>

namespace tx {

namespace fx = tx::test::media;

namespace {

constexpr int kFiles = 4;
constexpr int kFileFrames = 200; // 6.7 s each

// n frames of the files' (and the compositions') grid.
MediaTime cutFrames(std::int64_t n)
{
    return MediaTime(n * 1001, 30000);
}

// 160x120 testsrc2 at 30000/1001 fps (frame times that no decimal hits exactly) in H.264 with
// B-frames and a key frame every 60 frames, so that a clip that seeks decodes pre-roll; file i
// starts 7 × i frames into the pattern, so that no two files share a picture.
const QString& file(int i)
{
    static const std::vector<QString> paths = [] {
        std::vector<QString> p;
        for (int k = 0; k < kFiles; ++k) {
            p.push_back(fx::fixtureDir() + QStringLiteral("/cut%1.mp4").arg(k));
            tx::test::makeMedia(p.back(),
                {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30000/1001:duration=8", "-vf",
                    QStringLiteral("trim=start_frame=%1,setpts=PTS-STARTPTS").arg(7 * k), "-frames:v",
                    QString::number(kFileFrames), "-c:v", "libx264", "-bf", "2", "-g", "60", "-keyint_min",
                    "60", "-sc_threshold", "0", "-pix_fmt", "yuv420p"});
        }
        return p;
    }();
    return paths[std::size_t(i)];
}

QByteArray digest(const PixelBuffer& frame)
{
    QCryptographicHash h(QCryptographicHash::Md5);
    for (int y = 0; y < frame.height(); ++y)
        h.addData(QByteArrayView(reinterpret_cast<const char*>(frame.row(y)), frame.width() * 4));
    return h.result();
}

// Every frame of a file, by its start, from one decode from the start to the end.
struct Reference {
    std::vector<std::pair<double, QByteArray>> frames;

    // The frame on screen at source second s.
    const QByteArray& at(double s) const
    {
        std::size_t i = 0;
        while (i + 1 < frames.size() && frames[i + 1].first <= s + 1e-4)
            ++i;
        return frames[i].second;
    }
};

const Reference& reference(int i)
{
    static std::map<int, Reference> made;
    Reference& r = made[i];
    if (!r.frames.empty())
        return r;
    auto dec = VideoStreamDecoder::open(file(i), 1, nullptr, 1);
    EXPECT_TRUE(dec);
    for (int k = 0; dec && k < kFileFrames; ++k) {
        double start = -1;
        auto f = dec->frameAt(cutFrames(k).seconds(), nullptr, &start);
        EXPECT_TRUE(f) << k;
        if (f && (r.frames.empty() || start > r.frames.back().first))
            r.frames.emplace_back(start, digest(*f));
    }
    EXPECT_EQ(r.frames.size(), std::size_t(kFileFrames));
    return r;
}

// One clip: `length` frames of `file` from source frame `in`, on composition track `track`, placed
// right after the clip before it.
struct Cut {
    int file;
    int in;
    int length;
    int track;
};

// Records, for each composition frame and track, the digest of the source frame the request
// carries, and hands the first one on whole.
class RecordingCompositor : public VideoCompositor {
public:
    struct Record {
        std::mutex mutex;
        std::condition_variable composedMore;
        int composed = 0;
        // Requests beyond this many wait until `released` (an export held still to be cancelled).
        int holdAfter = std::numeric_limits<int>::max();
        bool released = false;
        std::map<std::pair<std::int64_t, std::int32_t>, QByteArray> sources;
    };
    explicit RecordingCompositor(std::shared_ptr<Record> record)
        : record_(std::move(record))
    {
    }
    void renderContextChanged(std::shared_ptr<VideoRenderContext>) override { }
    void startRequest(std::shared_ptr<AsynchronousVideoCompositionRequest> req) override
    {
        {
            std::unique_lock lock(record_->mutex);
            record_->composedMore.wait(
                lock, [&] { return record_->composed < record_->holdAfter || record_->released; });
        }
        const std::int64_t frame = std::llround(req->compositionTime().seconds() * 30000.0 / 1001.0);
        PixelBufferRef shown;
        for (auto id : req->sourceTrackIDs())
            if (auto src = req->sourceFrame(id)) {
                if (!shown)
                    shown = src;
                std::lock_guard lock(record_->mutex);
                record_->sources[{frame, id}] = digest(*src);
            }
        if (shown)
            req->finish(std::move(shown));
        else
            req->finish(MediaError::make(MediaError::decodeFailed, QStringLiteral("No clip at this frame.")));
        std::lock_guard lock(record_->mutex);
        ++record_->composed;
        record_->composedMore.notify_all();
    }
    void cancelAllPendingVideoCompositionRequests() override { }

private:
    std::shared_ptr<Record> record_;
};

struct Exported {
    std::int64_t length = 0; // composition frames
    std::uint64_t decoded = 0;
    bool completed = false;
    int mismatches = 0;
    QString firstMismatch;
};

// The composition of the cuts, placed back to back, and a video composition recording into `record`.
struct CutComposition {
    std::shared_ptr<Composition> composition = std::make_shared<Composition>();
    VideoComposition vc;
    std::vector<std::int32_t> ids; // composition track of each cut's `track`
    std::int64_t length = 0;

    CutComposition(const std::vector<Cut>& cuts, std::shared_ptr<RecordingCompositor::Record> record)
    {
        std::vector<CompositionTrack*> tracks;
        std::vector<std::shared_ptr<Asset>> assets;
        for (int i = 0; i < kFiles; ++i) {
            assets.push_back(Asset::make(file(i)));
            EXPECT_TRUE(assets.back()->load());
        }
        for (const Cut& c : cuts) {
            while (int(tracks.size()) <= c.track) {
                tracks.push_back(composition->addMutableTrack(MediaType::video));
                ids.push_back(tracks.back()->trackID());
            }
            EXPECT_TRUE(tracks[std::size_t(c.track)]->insertTimeRange({cutFrames(c.in), cutFrames(c.length)},
                assets[std::size_t(c.file)]->tracks(MediaType::video).at(0), cutFrames(length)));
            length += c.length;
        }
        vc.frameDuration = cutFrames(1);
        vc.renderSize = {160, 120};
        vc.instructions.push_back(
            std::make_shared<VideoCompositionInstruction>(TimeRange {cutFrames(0), cutFrames(length)}, ids));
        vc.customVideoCompositorFactory = [record] { return std::make_shared<RecordingCompositor>(record); };
    }
};

Exported exportCuts(const std::vector<Cut>& cuts, const QString& out)
{
    Exported e;
    auto record = std::make_shared<RecordingCompositor::Record>();
    const CutComposition cc(cuts, record);
    e.length = cc.length;
    const std::vector<std::int32_t>& ids = cc.ids;
    auto session = ExportSession::make(cc.composition, ExportSession::Preset::highestQuality);
    EXPECT_TRUE(session);
    if (!session)
        return e;
    session->setOutputPath(out);
    session->setVideoComposition(cc.vc);
    session->setEncoderSpeed(QStringLiteral("ultrafast"));
    const std::uint64_t before = DecodeStats::videoFrames();
    session->exportAsynchronously({});
    session->waitUntilFinished();
    e.decoded = DecodeStats::videoFrames() - before;
    e.completed = session->status() == ExportSession::Status::completed;
    EXPECT_TRUE(e.completed) << (session->error() ? session->error()->message.toStdString() : "");

    // Each composition frame against the frame its clip shows, decoded from the start of its file.
    std::lock_guard lock(record->mutex);
    EXPECT_EQ(record->sources.size(), std::size_t(e.length));
    std::int64_t at = 0;
    for (const Cut& c : cuts) {
        const Reference& ref = reference(c.file);
        for (int k = 0; k < c.length; ++k, ++at) {
            const auto got = record->sources.find({at, ids[std::size_t(c.track)]});
            const QByteArray& want = ref.at(cutFrames(c.in + k).seconds());
            if (got == record->sources.end() || got->second != want) {
                if (e.mismatches++ == 0)
                    e.firstMismatch = QStringLiteral("composition frame %1: file %2 frame %3%4")
                                          .arg(at)
                                          .arg(c.file)
                                          .arg(c.in + k)
                                          .arg(got == record->sources.end() ? " missing" : " wrong");
            }
        }
    }
    return e;
}

// Clips of `length` frames taken in turn from `files` files, each file's clips continuing where
// its previous one stopped, alternating over `lanes` tracks.
std::vector<Cut> inTurn(int clips, int files, int length, int lanes)
{
    std::vector<Cut> cuts;
    for (int i = 0; i < clips; ++i)
        cuts.push_back({i % files, length * (i / files), length, i % lanes});
    return cuts;
}

} // namespace

TEST(CutExport, EveryFrameIsItsClipsSourceFrameAndContinuingClipsDecodeOnce)
{
    // Clips that jump back, far ahead (past a key frame) and by a frame or two, of lengths from one
    // frame up, among files read in turn.
    std::vector<Cut> jumping;
    std::mt19937 random(11);
    for (int i = 0; i < 24; ++i) {
        const int length = 1 + int(random() % 12);
        jumping.push_back(
            {int(random() % kFiles), int(random() % (kFileFrames - length)), length, int(i % 2)});
    }
    struct Case {
        const char* name;
        std::vector<Cut> cuts;
        bool continuing; // every clip of a file starts where its previous one stopped
    } cases[] = {
        {"four files in turn on one track", inTurn(48, 4, 6, 1), true},
        {"four files in turn on alternating lanes", inTurn(48, 4, 6, 2), true},
        {"three files in turn on alternating lanes", inTurn(36, 3, 6, 2), true},
        {"two files in clips of one frame", inTurn(80, 2, 1, 1), true},
        {"one file cut in order on alternating lanes", inTurn(24, 1, 6, 2), true},
        {"clips jumping back and ahead", jumping, false},
    };
    auto dir = tx::test::makeTempDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int liveBefore = VideoStreamDecoder::liveCount();
        const Exported e = exportCuts(c.cuts, dir->filePath("cuts.mp4"));
        EXPECT_EQ(e.mismatches, 0) << e.firstMismatch.toStdString();
        if (c.continuing) {
            EXPECT_LE(double(e.decoded), 1.3 * double(e.length)) << e.decoded << " decoded for " << e.length;
        }
        EXPECT_EQ(fx::probeFrameCount(dir->filePath("cuts.mp4")), e.length);
        // Nothing stays open or parked once the export is done.
        EXPECT_EQ(TrackFrameSource::parkedDecoders(), 0);
        EXPECT_EQ(VideoStreamDecoder::liveCount(), liveBefore);
    }
}

// An export cancelled while its readers hand decoders to each other and wait for their turn at the
// shelf (one file cut in order on alternating lanes, and three files in turn) ends cancelled, early
// or late, and leaves no decoder open or parked.
TEST(CutExport, CancelledWhileReadersTakeTurnsReleasesEverything)
{
    auto dir = tx::test::makeTempDir();
    const std::vector<Cut> layouts[] = {inTurn(24, 1, 3, 2), inTurn(24, 3, 3, 2)};
    for (const std::vector<Cut>& cuts : layouts)
        for (const int cancelAfter : {0, 1, 9, 40}) {
            SCOPED_TRACE(testing::Message() << "cancelled after " << cancelAfter << " frames");
            const int liveBefore = VideoStreamDecoder::liveCount();
            auto record = std::make_shared<RecordingCompositor::Record>();
            record->holdAfter = cancelAfter;
            const CutComposition cc(cuts, record);
            auto session = ExportSession::make(cc.composition, ExportSession::Preset::highestQuality);
            ASSERT_TRUE(session);
            session->setOutputPath(dir->filePath("cancelled.mp4"));
            session->setVideoComposition(cc.vc);
            session->setEncoderSpeed(QStringLiteral("ultrafast"));
            session->exportAsynchronously({});
            {
                std::unique_lock lock(record->mutex);
                record->composedMore.wait(lock, [&] { return record->composed >= cancelAfter; });
            }
            session->cancelExport();
            {
                std::lock_guard lock(record->mutex);
                record->released = true;
                record->composedMore.notify_all();
            }
            session->waitUntilFinished();
            EXPECT_EQ(session->status(), ExportSession::Status::cancelled);
            EXPECT_FALSE(QFile::exists(dir->filePath("cancelled.mp4")));
            EXPECT_EQ(TrackFrameSource::parkedDecoders(), 0);
            EXPECT_EQ(VideoStreamDecoder::liveCount(), liveBefore);
        }
}

} // namespace tx
