#include "media_fixtures.h"

#include "platform/media/asset.h"
#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tx {

namespace fx = tx::test::media;

TEST(Asset, ReadsTracksSizesAndDurations)
{
    auto asset = Asset::make(fx::clipAV());
    MediaError err;
    ASSERT_TRUE(asset->load(&err)) << err.message.toStdString();
    auto video = asset->tracks(MediaType::video);
    auto audio = asset->tracks(MediaType::audio);
    ASSERT_EQ(video.size(), 1u);
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(video[0].naturalSize, QSizeF(320, 240));
    EXPECT_NEAR(video[0].nominalFrameRate, 30.0, 1e-6);
    EXPECT_TRUE(video[0].preferredTransform.isIdentity());
    EXPECT_EQ(video[0].sampleAspectNum, 1);
    EXPECT_EQ(video[0].sampleAspectDen, 1);
    EXPECT_FALSE(video[0].isHD);
    EXPECT_NEAR(video[0].timeRange.duration.seconds(), 2.0, 1e-6);
    EXPECT_EQ(audio[0].sampleRate, 48000);
    EXPECT_EQ(audio[0].channelCount, 2);
    EXPECT_NEAR(audio[0].timeRange.duration.seconds(), 2.0, 0.03);
    EXPECT_NEAR(asset->duration().seconds(), 2.0, 0.03);
    EXPECT_EQ(asset->track(video[0].trackID)->mediaType, MediaType::video);
}

TEST(Asset, RotatedClipReportsItsDisplayMatrix)
{
    auto asset = Asset::make(fx::clipRotated());
    ASSERT_TRUE(asset->load());
    auto video = asset->tracks(MediaType::video);
    ASSERT_EQ(video.size(), 1u);
    // The natural size is the encoded one; the transform is the file's matrix as stored (the
    // ffmpeg program writes its rotate=90 tag as a = 0, b = -1, c = 1, d = 0, which ffprobe reads
    // back as a rotation of 90).
    EXPECT_EQ(video[0].naturalSize, QSizeF(320, 240));
    const auto& m = video[0].preferredTransform;
    EXPECT_EQ(m.a, 0);
    EXPECT_EQ(m.b, -1);
    EXPECT_EQ(m.c, 1);
    EXPECT_EQ(m.d, 0);
    EXPECT_TRUE(asset->tracks(MediaType::audio).empty());
}

TEST(Asset, BadFilesGiveClearErrors)
{
    auto dir = tx::test::makeTempDir();
    const QString garbage = dir->path() + "/garbage.mp4";
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, '\x5a'));
    }
    // A real movie cut short in the middle of its data.
    const QString truncated = dir->path() + "/cut.mp4";
    {
        QFile in(fx::clipAV());
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QFile out(truncated);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(in.read(in.size() / 3));
    }
    struct Case {
        QString path;
        int code;
    } cases[] = {
        {dir->path() + "/missing.mp4", MediaError::fileNotFound},
        {dir->path(), MediaError::unreadable}, // a folder
        {garbage, MediaError::unreadable}, {"/dev/zero", MediaError::unreadable}, // not a regular file
    };
    for (const auto& c : cases) {
        auto asset = Asset::make(c.path);
        MediaError err;
        EXPECT_FALSE(asset->load(&err)) << c.path.toStdString();
        EXPECT_EQ(err.code, c.code) << c.path.toStdString();
        EXPECT_FALSE(err.message.isEmpty());
        EXPECT_TRUE(asset->tracks().empty());
    }
    // A truncated file either fails to load or loads with what it has; it never crashes or hangs.
    auto cut = Asset::make(truncated);
    cut->load();
    SUCCEED();
}

TEST(Asset, PlaylistsCannotMakeItReadOtherFiles)
{
    // Playlist formats that name other files: opening them must not open what they name.
    const QString dir = fx::fixtureDir();
    QFile::copy(fx::clipAV(), dir + "/named.mp4");
    struct Case {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"list.ffconcat", "ffconcat version 1.0\nfile 'named.mp4'\n"},
        {"list.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nnamed.mp4\n#EXT-X-ENDLIST\n"},
    };
    for (const auto& c : cases) {
        const QString path = dir + "/" + c.name;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.text);
        f.close();
        auto asset = Asset::make(path);
        MediaError err;
        EXPECT_FALSE(asset->load(&err)) << c.name;
        EXPECT_TRUE(asset->tracks(MediaType::video).empty()) << c.name;
    }
}

} // namespace tx
