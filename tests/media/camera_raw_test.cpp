/*
 * Checks which file names count as camera raw and how pictures are measured, read and reduced to
 * thumbnails. The pictures are ffmpeg test patterns made by picture(), which can put ordinary
 * image data behind a raw extension.
 */
#include "media/camera_raw.h"

#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tx {
namespace {

QString picture(const QTemporaryDir& dir, const QString& name, const QString& size, const char* codec)
{
    // ffmpeg picks the container from the extension, so the file is made as .tif or .png and takes
    // its final name afterwards.
    const QString made = dir.path() + "/made_" + name + (QString(codec) == "tiff" ? ".tif" : ".png");
    EXPECT_TRUE(test::makeMedia(
        made, {"-f", "lavfi", "-i", "testsrc2=size=" + size, "-frames:v", "1", "-c:v", codec}));
    const QString path = dir.path() + "/" + name;
    EXPECT_TRUE(QFile::rename(made, path));
    return path;
}

TEST(CameraRaw, RecognisesRawExtensionsInAnyCase)
{
    const std::pair<const char*, bool> cases[] = {
        {"/p/A.CR3", true},
        {"/p/a.nef", true},
        {"/p/b.Dng", true},
        {"/p/c.jpg", false},
        {"/p/d.mov", false},
        {"/p/noextension", false},
    };
    for (const auto& [path, raw] : cases)
        EXPECT_EQ(CameraRaw::isRaw(path), raw) << path;
    // The sizes add up only if the joined list neither drops nor repeats an entry.
    EXPECT_EQ(CameraRaw::all.size(), CameraRaw::canon.size() + CameraRaw::others.size());
}

TEST(CameraRaw, FileTheRawDecoderRefusesIsReadAsAPlainPicture)
{
    auto dir = test::makeTempDir();
    // TIFF data under a .dng name: the extension says raw, the content is a plain picture.
    const QString path = picture(*dir, "frame.dng", "64x48", "tiff");
    ASSERT_TRUE(CameraRaw::isRaw(path));
    EXPECT_EQ(CameraRaw::size(path), QSizeF(64, 48));
    const auto img = CameraRaw::image(path);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->size(), QSize(64, 48));
    EXPECT_FALSE(CameraRaw::size(dir->path() + "/missing.dng"));
    EXPECT_FALSE(CameraRaw::thumbnail(dir->path() + "/missing.dng"));
}

TEST(CameraRaw, ThumbnailsAreReducedToTheLongerSideNeverEnlarged)
{
    auto dir = test::makeTempDir();
    const QString big = picture(*dir, "big.png", "6000x4000", "png");
    const QString small = picture(*dir, "small.png", "300x200", "png");
    // The longer side goes from 6000 to 480, so the other becomes 4000 * 480 / 6000 = 320.
    EXPECT_EQ(CameraRaw::thumbnailFallback(big)->size(), QSize(480, 320));
    EXPECT_EQ(CameraRaw::thumbnailFallback(small)->size(), QSize(300, 200));
    EXPECT_EQ(CameraRaw::thumbnail(big)->size(), QSize(480, 320));
    // 200 * 100 / 300 is 66.7, which has to round to 67.
    EXPECT_EQ(CameraRaw::thumbnail(small, 100)->size(), QSize(100, 67));
}

} // namespace
} // namespace tx
