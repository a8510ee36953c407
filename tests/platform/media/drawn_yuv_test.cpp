// Frames a compositor draws straight into the encoder's 4:2:0 planes: the render context hands out
// pictures in the matrix of the encoder it was made for, and the movie writer encodes such a
// picture as it is (losslessly encoded, the movie holds exactly the samples drawn); one in another
// matrix, or of another size, is encoded from the buffer's BGRA pixels as any frame is.
#include "platform/media/movie_writer.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/video_render_context.h"
#include "platform/media/yuv_frame_edits.h"

#include "support/test_support.h"

#include <QFile>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace tx {

namespace {

constexpr int kDrawnW = 64, kDrawnH = 36, kDrawnFrames = 3;

// A drawn picture of the context's size with a pattern that moves with `k`, and the pattern's
// planes packed.
std::vector<std::uint8_t> drawPattern(const VideoRenderContext::DrawnPicture& d, int k)
{
    std::vector<std::uint8_t> packed;
    const int sizes[3][2] = {{kDrawnW, kDrawnH}, {kDrawnW / 2, kDrawnH / 2}, {kDrawnW / 2, kDrawnH / 2}};
    for (int p = 0; p < 3; ++p)
        for (int r = 0; r < sizes[p][1]; ++r)
            for (int x = 0; x < sizes[p][0]; ++x) {
                const std::uint8_t v = std::uint8_t(
                    p == 0 ? 16 + (x * 3 + r * 5 + k * 7) % 220 : 60 + (x * 11 + p * 40 + k) % 140);
                d.planes.data[p][std::ptrdiff_t(r) * d.planes.stride[p] + x] = v;
                packed.push_back(v);
            }
    return packed;
}

// A buffer carrying the drawn picture, its BGRA pixels made from it if anything reads them.
PixelBufferRef frameOf(const VideoRenderContext::DrawnPicture& d)
{
    auto frame = std::make_shared<PixelBuffer>(kDrawnW, kDrawnH);
    frame->setOpaque(true);
    frame->setDrawnYuv(d.picture);
    frame->deferPixels([yuv = d.picture](std::uint8_t* data, int bytesPerRow, int width, int height) {
        yuvToBgra(*yuv, data, bytesPerRow, width, height);
    });
    return frame;
}

// The movie's frames as the ffmpeg program decodes them to 8-bit 4:2:0.
QByteArray decodedPlanes(const QString& path)
{
    QByteArray out;
    EXPECT_EQ(test::runProgram(QStringLiteral("ffmpeg"),
                  {"-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "yuv420p", "pipe:1"}, &out),
        0);
    return out;
}

} // namespace

TEST(DrawnYuv, TheContextHandsOutPicturesInTheEncodersMatrix)
{
    VideoRenderContext bgraOnly(QSize(kDrawnW, kDrawnH));
    EXPECT_FALSE(bgraOnly.drawnPlanes());
    EXPECT_FALSE(bgraOnly.newYuvPicture());
    VideoRenderContext planes(QSize(kDrawnW, kDrawnH), YuvMatrix::bt601);
    ASSERT_EQ(planes.drawnPlanes(), YuvMatrix::bt601);
    const auto d = planes.newYuvPicture();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->picture->width(), kDrawnW);
    EXPECT_EQ(d->picture->height(), kDrawnH);
    const auto source = yuvSourceOf(*d->picture);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->matrix, YuvMatrix::bt601);
    EXPECT_FALSE(source->fullRange);
    EXPECT_EQ(source->data[0], d->planes.data[0]);
}

TEST(DrawnYuv, TheWriterEncodesAPictureInItsPlanesAsItIs)
{
    auto dir = test::makeTempDir();
    struct Case {
        const char* name;
        YuvMatrix drawn;
        std::int64_t taken;
    } cases[]
        = {{"the encoder's matrix", YuvMatrix::bt709, kDrawnFrames}, {"another matrix", YuvMatrix::bt601, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir->filePath(QString::fromUtf8(c.name) + ".mp4");
        MovieWriter::VideoSettings video;
        video.size = {kDrawnW, kDrawnH};
        video.colourMatrix = 1; // BT.709
        video.preset = QStringLiteral("ultrafast");
        video.crf = 0; // lossless
        MediaError error;
        auto w = MovieWriter::create(path, MovieWriter::Container::mp4, video, std::nullopt, &error);
        ASSERT_TRUE(w) << error.message.toStdString();
        ASSERT_EQ(w->drawnPlanes(), YuvMatrix::bt709);
        VideoRenderContext context(QSize(kDrawnW, kDrawnH), c.drawn);
        QByteArray drawn;
        for (int k = 0; k < kDrawnFrames; ++k) {
            const auto d = context.newYuvPicture();
            ASSERT_TRUE(d);
            const std::vector<std::uint8_t> packed = drawPattern(*d, k);
            drawn.append(reinterpret_cast<const char*>(packed.data()), qsizetype(packed.size()));
            ASSERT_TRUE(w->writeVideo(*frameOf(*d), k, &error)) << error.message.toStdString();
        }
        ASSERT_TRUE(w->finish(&error)) << error.message.toStdString();
        EXPECT_EQ(w->framesDrawnInYuv(), c.taken);
        const QByteArray movie = decodedPlanes(path);
        ASSERT_EQ(movie.size(), drawn.size());
        if (c.taken)
            EXPECT_EQ(movie, drawn);
        else
            EXPECT_NE(movie, drawn); // through BGRA, in the other matrix
    }
}

TEST(DrawnYuv, ProResTakesNoDrawnPlanes)
{
    if (!MovieWriter::hasEncoder(MovieWriter::VideoCodec::prores422))
        GTEST_SKIP() << "no ProRes encoder";
    auto dir = test::makeTempDir();
    MovieWriter::VideoSettings video;
    video.codec = MovieWriter::VideoCodec::prores422;
    video.size = {kDrawnW, kDrawnH};
    MediaError error;
    auto w = MovieWriter::create(
        dir->filePath("p.mov"), MovieWriter::Container::mov, video, std::nullopt, &error);
    ASSERT_TRUE(w) << error.message.toStdString();
    EXPECT_FALSE(w->drawnPlanes());
}

} // namespace tx
