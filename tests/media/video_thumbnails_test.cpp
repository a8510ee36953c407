/*
 * Checks the pictures VideoThumbnails::make() returns for a list of times and a box to fit them
 * in. The tests encode short movies whose key frames lie at known places, so that equal or
 * different pictures show which frame was decoded.
 */
#include "media/video_thumbnails.h"

#include "support/test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tx {
namespace {

class Thumbnails : public testing::Test {
protected:
    // Makes 8 s at 10 frames a second, 80 frames in all. The codec arguments decide where the key
    // frames fall: "-g 30" puts one at every 30 / 10 = 3 s.
    QString movie(const QString& name, const QStringList& codec)
    {
        const QString path = dir->path() + "/" + name;
        EXPECT_TRUE(test::makeMedia(path,
            QStringList {
                "-f", "lavfi", "-i", "testsrc2=size=320x180:rate=10:duration=8", "-pix_fmt", "yuv420p"}
                + codec));
        return path;
    }
    std::unique_ptr<QTemporaryDir> dir = test::makeTempDir();
};

TEST_F(Thumbnails, EachTimeShowsTheKeyFrameAtOrBeforeIt)
{
    // Key frames every 3 s: 0.05 and 2.72 both show the frame at 0, 5.38 the one at 3.
    const QString path = movie("gop.mp4", {"-c:v", "libx264", "-g", "30", "-sc_threshold", "0", "-bf", "2"});
    const auto images = VideoThumbnails::make(path, {0.05, 2.72, 5.38}, QSize(240, 136));
    ASSERT_EQ(images.size(), 3);
    // 320x180 fitted into 240x136 is limited by the width: 180 * 240 / 320 = 135.
    for (const QImage& image : images)
        EXPECT_EQ(image.size(), QSize(240, 135));
    EXPECT_EQ(images[0], images[1]);
    EXPECT_NE(images[1], images[2]);

    // Every frame a key frame: each time its own picture, the same one whichever way it is asked.
    const QString intra = movie("intra.mkv", {"-c:v", "ffv1"});
    const auto exact = VideoThumbnails::make(intra, {0.05, 2.72, 5.38}, QSize(240, 136));
    // Asking for 2.72 alone must give the picture it had in the list, so a result may not depend
    // on the times read before it.
    const auto alone = VideoThumbnails::make(intra, {2.72}, QSize(240, 136));
    ASSERT_EQ(exact.size(), 3);
    ASSERT_EQ(alone.size(), 1);
    EXPECT_NE(exact[0], exact[1]);
    EXPECT_EQ(exact[1], alone[0]);
}

TEST_F(Thumbnails, TimesPastTheEndShowTheLastKeyFrameAndBadFilesGiveNone)
{
    const QString path = movie("gop.mp4", {"-c:v", "libx264", "-g", "30", "-sc_threshold", "0"});
    // Key frames lie at 0, 3 and 6 s, so both 7 s and a time far past the end fall back to 6.
    const auto images = VideoThumbnails::make(path, {7.0, 60.0}, QSize(64, 64));
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images[0].size(), QSize(64, 36));
    EXPECT_EQ(images[0], images[1]); // both from the key frame at 6 s

    // A missing file and one without a picture stream both give an empty list, not a list of blank
    // images.
    EXPECT_TRUE(VideoThumbnails::make(dir->path() + "/missing.mp4", {0.05}, QSize(64, 64)).isEmpty());
    const QString sound = dir->path() + "/s.wav";
    ASSERT_TRUE(test::makeMedia(sound, {"-f", "lavfi", "-i", "sine=duration=1"}));
    EXPECT_TRUE(VideoThumbnails::make(sound, {0.05}, QSize(64, 64)).isEmpty());
}

} // namespace
} // namespace tx
