#include "media_fixtures.h"
#include "platform/media/asset.h"
#include "platform/media/ffmpeg_support.h"
#include "platform/media/video_stream_decoder.h"
#include "support/test_support.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

namespace tx {

namespace {

// A copy of the shared clip this test may change, with its asset loaded (and so probed).
struct ProbedCopy {
    std::unique_ptr<QTemporaryDir> dir = test::makeTempDir();
    QString path = dir->filePath(QStringLiteral("clip.mp4"));
    std::shared_ptr<Asset> asset;

    ProbedCopy()
    {
        EXPECT_TRUE(QFile::copy(test::media::clipAV(), path));
        asset = Asset::make(path);
        EXPECT_TRUE(asset->load());
    }
};

// The picture's bytes at `seconds`, and where it starts.
struct Picture {
    QByteArray bytes;
    double start = -1;
};

Picture pictureAt(VideoStreamDecoder& decoder, double seconds)
{
    Picture p;
    PixelBufferRef frame = decoder.frameAt(seconds, nullptr, &p.start);
    if (!frame)
        return p;
    for (int y = 0; y < frame->height(); ++y)
        p.bytes.append(reinterpret_cast<const char*>(frame->row(y)), frame->width() * 4);
    return p;
}

// A file opened while a share holds its probe is not probed again, and decodes the same pictures
// at the same times as one probed afresh; without a share it is probed.
TEST(ProbeShare, AFileWhoseProbeIsSharedOpensWithoutProbing)
{
    ProbedCopy copy;
    ASSERT_TRUE(copy.asset->probe());
    MediaError error;
    const std::size_t before = ff::ProbeShare::reused();
    auto probed = VideoStreamDecoder::open(copy.path, 1, &error);
    ASSERT_TRUE(probed) << error.message.toStdString();
    EXPECT_EQ(ff::ProbeShare::reused(), before);
    {
        const ff::ProbeShare share({copy.asset->probe()});
        EXPECT_EQ(ff::ProbeShare::find(copy.path), copy.asset->probe());
        auto shared = VideoStreamDecoder::open(copy.path, 1, &error);
        ASSERT_TRUE(shared) << error.message.toStdString();
        EXPECT_EQ(ff::ProbeShare::reused(), before + 1);
        EXPECT_EQ(shared->width(), 320);
        EXPECT_EQ(shared->height(), 240);
        for (const double t : {0.0, 0.5, 1.0, 1.9, 0.2}) {
            SCOPED_TRACE(t);
            const Picture a = pictureAt(*probed, t);
            const Picture b = pictureAt(*shared, t);
            ASSERT_FALSE(a.bytes.isEmpty());
            EXPECT_EQ(a.bytes, b.bytes);
            EXPECT_DOUBLE_EQ(a.start, b.start);
        }
    }
    // The share is gone with its scope: nothing of it lasts.
    EXPECT_FALSE(ff::ProbeShare::find(copy.path));
    EXPECT_TRUE(VideoStreamDecoder::open(copy.path, 1, &error));
    EXPECT_EQ(ff::ProbeShare::reused(), before + 1);
}

// A file changed since its probe (another picture under the same name, or the same bytes written
// again) is probed again rather than read with findings that may no longer hold.
TEST(ProbeShare, AFileChangedSinceItsProbeIsProbedAgain)
{
    struct Case {
        const char* name;
        bool remake; // else only the modification time moves
        int width;
    } cases[] = {{"another picture", true, 160}, {"touched", false, 320}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbedCopy copy;
        const ff::ProbeShare share({copy.asset->probe()});
        if (c.remake) {
            ASSERT_TRUE(QFile::remove(copy.path));
            ASSERT_TRUE(test::makeMedia(copy.path,
                {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30:duration=1", "-c:v", "libx264",
                    "-pix_fmt", "yuv420p"}));
        } else {
            QFile file(copy.path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(
                QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        const std::size_t before = ff::ProbeShare::reused();
        MediaError error;
        auto decoder = VideoStreamDecoder::open(copy.path, 1, &error);
        ASSERT_TRUE(decoder) << error.message.toStdString();
        EXPECT_EQ(ff::ProbeShare::reused(), before);
        EXPECT_EQ(decoder->width(), c.width);
        EXPECT_FALSE(pictureAt(*decoder, 0.5).bytes.isEmpty());
    }
}

} // namespace

} // namespace tx
