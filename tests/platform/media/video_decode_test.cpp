#include "media_fixtures.h"

#include "platform/media/asset.h"
#include "platform/media/composition.h"
#include "platform/media/track_frame_source.h"
#include "platform/media/video_stream_decoder.h"
#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace tx {

namespace fx = tx::test::media;

namespace {

// The frame the ffmpeg program extracts at t, as raw BGRA (with extra filter arguments).
QByteArray ffmpegFrame(const QString& path, double t, const QStringList& filter = {})
{
    auto dir = tx::test::makeTempDir();
    const QString out = dir->path() + "/f.bgra";
    const QStringList args = QStringList {"-hide_banner", "-loglevel", "error", "-y", "-ss",
                                 QString::number(t, 'f', 6), "-i", path}
        + filter + QStringList {"-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "bgra", out};
    const int rc = tx::test::runProgram("ffmpeg", args);
    if (rc != 0)
        return {};
    QFile f(out);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

int maxDifference(const PixelBuffer& buf, const QByteArray& raw)
{
    int worst = 0;
    for (int y = 0; y < buf.height(); ++y) {
        const auto* a = buf.row(y);
        const auto* b
            = reinterpret_cast<const uint8_t*>(raw.constData()) + std::ptrdiff_t(y) * buf.width() * 4;
        for (int x = 0; x < buf.width() * 4; ++x)
            worst = std::max(worst, std::abs(int(a[x]) - int(b[x])));
    }
    return worst;
}

} // namespace

TEST(VideoDecode, FrameAtTimeMatchesTheFfmpegProgram)
{
    const QString path = fx::clipAV();
    auto asset = Asset::make(path);
    ASSERT_TRUE(asset->load());
    const auto track = asset->tracks(MediaType::video).at(0);
    auto dec = VideoStreamDecoder::open(path, track.trackID, nullptr);
    ASSERT_TRUE(dec);
    // Forward, then a jump back (seek), then a jump far ahead.
    for (double t : {0.0, 0.5, 1.2, 0.1, 1.9}) {
        double start = -1;
        auto frame = dec->frameAt(t, nullptr, &start);
        ASSERT_TRUE(frame) << t;
        EXPECT_EQ(frame->size(), QSize(320, 240));
        EXPECT_NEAR(start, std::floor(t * 30 + 1e-6) / 30, 1e-3) << t;
        const QByteArray ref = ffmpegFrame(path, t);
        ASSERT_EQ(ref.size(), 320 * 240 * 4) << t;
        EXPECT_LE(maxDifference(*frame, ref), 3) << t;
    }
}

TEST(VideoDecode, TrackFrameSourceFollowsTheCompositionAndItsGaps)
{
    const QString path = fx::clipAV();
    auto asset = Asset::make(path);
    ASSERT_TRUE(asset->load());
    const auto src = asset->tracks(MediaType::video).at(0);
    Composition comp;
    auto* track = comp.addMutableTrack(MediaType::video);
    // Source [1, 1.5) placed at 0.5: composition [0, 0.5) is a gap.
    ASSERT_TRUE(track->insertTimeRange({MediaTime(600, 600), MediaTime(300, 600)}, src, MediaTime(300, 600)));
    TrackFrameSource source(*track, MediaTime(1, 30), 4);
    EXPECT_EQ(source.frameAt(MediaTime(3, 30)), nullptr); // in the gap
    // Composition 0.5 + k/30 shows source frame 30 + k.
    auto dec = VideoStreamDecoder::open(path, src.trackID, nullptr);
    for (int k : {0, 1, 2, 7, 3, 14}) {
        auto got = source.frameAt(MediaTime(15 + k, 30));
        ASSERT_TRUE(got) << k;
        auto want = dec->frameAt((30 + k) / 30.0);
        ASSERT_TRUE(want);
        EXPECT_EQ(maxDifference(*got,
                      QByteArray(reinterpret_cast<const char*>(want->toImage().constBits()), 320 * 240 * 4)),
            0)
            << k;
    }
    EXPECT_EQ(source.frameAt(MediaTime(31, 30)), nullptr); // past the end
}

TEST(VideoDecode, UnreadableSourceGivesNoFrameAndAnError)
{
    auto dir = tx::test::makeTempDir();
    const QString copy = dir->path() + "/gone.mp4";
    ASSERT_TRUE(QFile::copy(fx::clipAV(), copy));
    auto asset = Asset::make(copy);
    ASSERT_TRUE(asset->load());
    Composition comp;
    auto* track = comp.addMutableTrack(MediaType::video);
    ASSERT_TRUE(track->insertTimeRange(
        {MediaTime::zero(), MediaTime(1, 1)}, asset->tracks(MediaType::video)[0], MediaTime::zero()));
    QFile::remove(copy);
    TrackFrameSource source(*track, MediaTime(1, 30));
    MediaError err;
    EXPECT_EQ(source.frameAt(MediaTime::zero(), &err), nullptr);
    EXPECT_EQ(err.code, MediaError::fileNotFound);
}

TEST(VideoDecode, ColourMatrixAndRangeFollowTheStream)
{
    // Untagged HD is read as BT.709, SD as BT.601 (the program's default); a full-range JPEG-style
    // stream keeps its range. A frame decoded smaller is read as its stream is whatever its new
    // height: the HD one below 720 lines stays BT.709, converted and scaled in one pass, or, fitting
    // a frame, scaled in YUV first and then converted.
    struct Case {
        const char* name;
        QStringList make;
        QSize maximum; // the size frames are decoded to fit; empty: their own
        SourceFit fit;
        QStringList reference; // how the program must be told to read it the same way
    } cases[] = {
        {"hd.mp4",
            {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=0.2", "-c:v", "libx264",
                "-pix_fmt", "yuv420p"},
            {}, SourceFit::within, {"-vf", "scale=in_color_matrix=bt709:in_range=tv"}},
        {"hd.mp4", {}, {640, 360}, SourceFit::within,
            {"-vf", "scale=640:360:in_color_matrix=bt709:in_range=tv"}},
        {"hd.mp4", {}, {640, 360}, SourceFit::frame,
            {"-vf", "scale=640:360,format=yuv420p,scale=in_color_matrix=bt709:in_range=tv"}},
        {"sd-full.mp4",
            {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30:duration=0.2", "-c:v", "libx264", "-pix_fmt",
                "yuvj420p"},
            {}, SourceFit::within, {}},
        {"sd-full.mp4", {}, {160, 120}, SourceFit::frame, {"-vf", "scale=160:120,format=yuvj420p,scale"}},
    };
    auto dir = tx::test::makeTempDir();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " at " << c.maximum.width() << "x" << c.maximum.height()
                                        << (c.fit == SourceFit::frame ? " fitting a frame" : ""));
        const QString path = dir->path() + "/" + c.name;
        if (!c.make.isEmpty()) {
            ASSERT_TRUE(tx::test::makeMedia(path, c.make));
        }
        auto asset = Asset::make(path);
        ASSERT_TRUE(asset->load());
        auto dec = VideoStreamDecoder::open(path, asset->tracks(MediaType::video)[0].trackID, nullptr);
        ASSERT_TRUE(dec);
        dec->setMaximumSize(c.maximum, c.fit);
        auto frame = dec->frameAt(0.1);
        ASSERT_TRUE(frame);
        if (!c.maximum.isEmpty()) {
            ASSERT_EQ(frame->size(), c.maximum);
        }
        const QByteArray ref = ffmpegFrame(path, 0.1, c.reference);
        ASSERT_EQ(ref.size(), frame->width() * frame->height() * 4);
        EXPECT_LE(maxDifference(*frame, ref), 3);
    }
}

// A frame larger than the size asked for is decoded to fit it keeping its aspect: the largest size
// that fits (thumbnails, analysis pictures), or, fitting a frame, to within a pixel of its aspect
// with the side that falls short rounded to leave an even margin, so that the picture centred in
// the frame lies on whole pixels.
TEST(VideoDecode, AFrameFittingAFrameLeavesAnEvenMargin)
{
    const QString path = fx::clipAV(); // 320 × 240
    auto asset = Asset::make(path);
    ASSERT_TRUE(asset->load());
    const struct {
        QSize maximum, within, frame;
    } cases[] = {
        {{160, 90}, {120, 90}, {120, 90}}, // exact
        {{100, 100}, {100, 75}, {100, 75}}, // exact
        {{150, 100}, {133, 100}, {134, 100}}, // 133.3: 133 leaves 17 over
        {{90, 160}, {90, 67}, {90, 68}}, // 67.5: 67 leaves 93 over
        {{91, 160}, {91, 68}, {91, 68}}, // 68.25
        {{400, 400}, {320, 240}, {320, 240}}, // smaller already: its own size
    };
    for (const auto& c : cases)
        for (const SourceFit fit : {SourceFit::within, SourceFit::frame}) {
            auto dec = VideoStreamDecoder::open(path, asset->tracks(MediaType::video)[0].trackID, nullptr);
            ASSERT_TRUE(dec);
            dec->setMaximumSize(c.maximum, fit);
            const PixelBufferRef frame = dec->frameAt(0.5);
            ASSERT_TRUE(frame);
            EXPECT_EQ(frame->size(), fit == SourceFit::frame ? c.frame : c.within)
                << c.maximum.width() << "x" << c.maximum.height()
                << (fit == SourceFit::frame ? " frame" : "");
        }
}

// Fitting a frame, a source shown a quarter turn round (a phone held upright) is decoded to fit it
// upright: its stored pictures fit the frame's size turned, as sharp as the fitted picture needs.
// Fitting within the size as it is, the turned source keeps its stored pictures within it.
TEST(VideoDecode, AQuarterTurnedSourceFittingAFrameIsDecodedToFitItUpright)
{
    const struct {
        QString path;
        SourceFit fit;
        QSize stored;
    } cases[] = {
        {fx::clipAV(), SourceFit::frame, {120, 90}}, // shown 120 × 90: 160 × 90 holds it at 90 lines
        {fx::clipRotated(), SourceFit::frame, {90, 68}}, // shown 68 × 90 (67.5 at its aspect)
        {fx::clipRotated(), SourceFit::within, {120, 90}},
    };
    for (const auto& c : cases) {
        auto asset = Asset::make(c.path);
        ASSERT_TRUE(asset->load());
        Composition comp;
        auto* track = comp.addMutableTrack(MediaType::video);
        ASSERT_TRUE(track->insertTimeRange(
            {MediaTime::zero(), MediaTime(1, 2)}, asset->tracks(MediaType::video).at(0), MediaTime::zero()));
        TrackFrameSource source(*track, MediaTime(1, 30), 2, QSize(160, 90), TrackFrameSource::Access::random,
            nullptr, -1, {}, c.fit);
        const PixelBufferRef frame = source.frameAt(MediaTime(3, 30));
        ASSERT_TRUE(frame) << c.path.toStdString();
        EXPECT_EQ(frame->size(), c.stored) << c.path.toStdString();
    }
}

// A decoder of a format without alpha says its frames are opaque, so the compositor need not scan
// them; a pool buffer handed out again says nothing until its new producer does.
TEST(VideoDecode, FramesWithoutAlphaComeMarkedOpaqueAndRecycledBuffersForgetIt)
{
    const QString path = fx::clipAV();
    auto asset = Asset::make(path);
    ASSERT_TRUE(asset->load());
    auto dec = VideoStreamDecoder::open(path, asset->tracks(MediaType::video).at(0).trackID, nullptr);
    ASSERT_TRUE(dec);
    auto frame = dec->frameAt(0.5);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->isOpaque());

    PixelBufferPool pool(QSize(4, 4), 1);
    const PixelBuffer* first = nullptr;
    {
        auto b = pool.get();
        b->setOpaque(true);
        first = b.get();
    }
    auto again = pool.get();
    ASSERT_EQ(again.get(), first);
    EXPECT_FALSE(again->isOpaque());
}

} // namespace tx
