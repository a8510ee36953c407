// A long export of many sources holds what one stretch of it needs, however many clips it has:
// the decoders open at once and the decoded pictures pooled stay the same for 12 clips as for 48,
// whether every clip has a file of its own or four files come back in turn; a decoder that no clip
// still to come can continue with is closed rather than left on the shelf.
#include "media_fixtures.h"

#include "platform/media/asset.h"
#include "platform/media/asynchronous_video_composition_request.h"
#include "platform/media/composition.h"
#include "platform/media/export_session.h"
#include "platform/media/picture_pool.h"
#include "platform/media/track_frame_source.h"
#include "platform/media/video_composition.h"
#include "platform/media/video_compositor.h"
#include "platform/media/video_stream_decoder.h"
#include "support/test_support.h"

#include <QFile>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>

namespace tx {

namespace fx = tx::test::media;

namespace {

constexpr int kBoundsFiles = 48;
constexpr int kClipFrames = 10; // a third of a second at 30 fps

// Four seconds of 160x120 testsrc2 in H.264 with a key frame every 15 frames, and copies of it, one
// file per clip of the longest export.
const QString& boundsFile(int i)
{
    static const std::vector<QString> paths = [] {
        std::vector<QString> p {fx::fixtureDir() + QStringLiteral("/bounds0.mp4")};
        tx::test::makeMedia(p[0],
            {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30:duration=4", "-c:v", "libx264", "-g", "15",
                "-pix_fmt", "yuv420p"});
        for (int k = 1; k < kBoundsFiles; ++k) {
            p.push_back(fx::fixtureDir() + QStringLiteral("/bounds%1.mp4").arg(k));
            QFile::remove(p.back());
            QFile::copy(p[0], p.back());
        }
        return p;
    }();
    return paths[std::size_t(i)];
}

// The most decoders open and the most picture bytes pooled while the export composed its frames.
struct HeldAtMost {
    std::mutex mutex;
    int decoders = 0;
    std::size_t pictureBytes = 0;
};

// Hands the first source frame on whole, noting what is held as it does.
class NotingCompositor : public VideoCompositor {
public:
    explicit NotingCompositor(std::shared_ptr<HeldAtMost> held)
        : held_(std::move(held))
    {
    }
    void renderContextChanged(std::shared_ptr<VideoRenderContext>) override { }
    void startRequest(std::shared_ptr<AsynchronousVideoCompositionRequest> req) override
    {
        {
            std::lock_guard lock(held_->mutex);
            held_->decoders = std::max(held_->decoders, VideoStreamDecoder::liveCount());
            held_->pictureBytes = std::max(held_->pictureBytes, ff::pooledPictureBytes());
        }
        for (auto id : req->sourceTrackIDs())
            if (auto src = req->sourceFrame(id)) {
                req->finish(std::move(src));
                return;
            }
        req->finish(MediaError::make(MediaError::decodeFailed, QStringLiteral("No clip at this frame.")));
    }
    void cancelAllPendingVideoCompositionRequests() override { }

private:
    std::shared_ptr<HeldAtMost> held_;
};

// `clips` clips of kClipFrames back to back on one track, clip i from file file(i) at source frame
// in(i); what the export held at most.
std::shared_ptr<HeldAtMost> exportClips(
    int clips, const std::function<int(int)>& file, const std::function<int(int)>& in, const QString& out)
{
    auto held = std::make_shared<HeldAtMost>();
    auto composition = std::make_shared<Composition>();
    auto* track = composition->addMutableTrack(MediaType::video);
    std::vector<std::shared_ptr<Asset>> assets(kBoundsFiles);
    for (int i = 0; i < clips; ++i) {
        auto& asset = assets[std::size_t(file(i))];
        if (!asset) {
            asset = Asset::make(boundsFile(file(i)));
            EXPECT_TRUE(asset->load());
        }
        EXPECT_TRUE(track->insertTimeRange({MediaTime(in(i), 30), MediaTime(kClipFrames, 30)},
            asset->tracks(MediaType::video).at(0), MediaTime(std::int64_t(i) * kClipFrames, 30)));
    }
    VideoComposition vc;
    vc.frameDuration = MediaTime(1, 30);
    vc.renderSize = {160, 120};
    vc.instructions.push_back(std::make_shared<VideoCompositionInstruction>(
        TimeRange {MediaTime::zero(), MediaTime(std::int64_t(clips) * kClipFrames, 30)},
        std::vector<std::int32_t> {track->trackID()}));
    vc.customVideoCompositorFactory = [held] { return std::make_shared<NotingCompositor>(held); };
    auto session = ExportSession::make(composition, ExportSession::Preset::highestQuality);
    EXPECT_TRUE(session);
    if (!session)
        return held;
    session->setOutputPath(out);
    session->setVideoComposition(vc);
    session->setEncoderSpeed(QStringLiteral("ultrafast"));
    session->exportAsynchronously({});
    session->waitUntilFinished();
    EXPECT_EQ(session->status(), ExportSession::Status::completed)
        << (session->error() ? session->error()->message.toStdString() : "");
    return held;
}

TEST(LongExportBounds, DecodersAndPicturesStayTheSameHoweverManyClips)
{
    struct Layout {
        const char* name;
        std::function<int(int)> file, in;
        int mostDecoders; // open at once, the next clip's prepared one and any left on the shelf included
    } layouts[] = {
        // Each clip a file of its own: the present decoder and the next clip's.
        {"a file per clip", [](int i) { return i; }, [](int) { return 0; }, 2},
        // Four files in turn, each clip continuing where its file's last one stopped: one decoder
        // per file at most, three of them waiting on the shelf.
        {"four files in turn, continuing", [](int i) { return i % 4; },
            [](int i) { return (i / 4) * kClipFrames; }, 5},
        // Four files in turn, every clip from the start again: no decoder can be continued, none
        // is kept.
        {"four files in turn, from their start", [](int i) { return i % 4; }, [](int) { return 0; }, 2},
    };
    auto dir = tx::test::makeTempDir();
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        const int liveBefore = VideoStreamDecoder::liveCount();
        const auto few = exportClips(12, l.file, l.in, dir->filePath("few.mp4"));
        const auto many = exportClips(48, l.file, l.in, dir->filePath("many.mp4"));
        EXPECT_LE(many->decoders - liveBefore, l.mostDecoders);
        EXPECT_LE(few->decoders - liveBefore, l.mostDecoders);
        // The same pictures held for four times the clips, up to a few pictures' worth of timing
        // (a decoder's read-ahead on a loaded machine).
        EXPECT_LE(many->pictureBytes, few->pictureBytes + 8 * 160 * 120 * 3 / 2 + (64 << 10))
            << few->pictureBytes << " for 12 clips, " << many->pictureBytes << " for 48";
        EXPECT_EQ(TrackFrameSource::parkedDecoders(), 0);
        EXPECT_EQ(VideoStreamDecoder::liveCount(), liveBefore);
    }
}

} // namespace

} // namespace tx
