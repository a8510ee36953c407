// Media that cannot be shown as it claims: files cut short, pictures whose header claims a size
// that is invalid or too large. Each must fail with a clear error naming the file, never play on
// as if complete or load as an empty asset.
#include "media_fixtures.h"
#include "pass_through_compositor.h"

#include "platform/media/asset.h"
#include "platform/media/asset_reader.h"
#include "platform/media/audio_lane_decoder.h"
#include "platform/media/audio_stream_reader.h"
#include "platform/media/composition.h"
#include "platform/media/export_session.h"
#include "platform/media/image_generator.h"
#include "platform/media/track_frame_source.h"
#include "platform/media/video_stream_decoder.h"
#include "support/test_support.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tx {

namespace fx = tx::test::media;

namespace {

struct CutCase {
    const char* name;
    double keep; // fraction of the file's bytes kept
    bool damaged;
};

class CutShortFile : public testing::TestWithParam<CutCase> {
protected:
    QString path() const
    {
        const CutCase& c = GetParam();
        if (c.keep >= 1.0)
            return fx::clipIndexFirst();
        return fx::cutShort(fx::clipIndexFirst(), c.keep, QStringLiteral("cut-%1.mp4").arg(c.name));
    }
};

// The picture before the damage decodes; past it the decoder fails instead of repeating the last
// good frame.
TEST_P(CutShortFile, VideoFailsPastTheDamage)
{
    const QString file = path();
    const QString name = QFileInfo(file).fileName();
    auto asset = Asset::make(file);
    ASSERT_TRUE(asset->load()) << "the index is at the front, so the file still opens";
    EXPECT_NEAR(asset->duration().seconds(), 4.0, 0.05) << "and declares its full length";

    MediaError err;
    auto dec = VideoStreamDecoder::open(file, asset->tracks(MediaType::video).at(0).trackID, &err);
    ASSERT_TRUE(dec) << err.message.toStdString();
    EXPECT_TRUE(dec->frameAt(0.5, &err)) << err.message.toStdString();

    double start = 0;
    err = {};
    auto late = dec->frameAt(3.9, &err, &start);
    if (!GetParam().damaged) {
        ASSERT_TRUE(late) << err.message.toStdString();
        EXPECT_NEAR(start, 3.9, 1.0 / 30 + 1e-6);
        return;
    }
    EXPECT_FALSE(late) << "a frame at " << start << " s was handed out for 3.9 s";
    EXPECT_EQ(err.code, MediaError::decodeFailed);
    EXPECT_TRUE(err.message.contains(name)) << err.message.toStdString();
}

// Sound read to the end reports the damage; a whole-file decode refuses to pass the stump off as
// a shorter recording.
TEST_P(CutShortFile, SoundReportsTheDamage)
{
    const QString file = path();
    auto asset = Asset::make(file);
    ASSERT_TRUE(asset->load());
    MediaError err;
    auto reader
        = AudioStreamReader::open(file, asset->tracks(MediaType::audio).at(0).trackID, 48000, 2, &err);
    ASSERT_TRUE(reader) << err.message.toStdString();
    std::vector<float> l(4096), r(4096);
    float* ch[2] = {l.data(), r.data()};
    std::int64_t total = 0;
    while (const int n = reader->read(ch, 4096))
        total += n;
    EXPECT_GT(total, 48000) << "the part before the damage is read";
    EXPECT_EQ(reader->error().has_value(), GetParam().damaged);

    const auto whole = readAudioFile(file, 48000, 2, &err);
    EXPECT_EQ(whole.has_value(), !GetParam().damaged);
    if (GetParam().damaged) {
        EXPECT_TRUE(err.message.contains(QFileInfo(file).fileName())) << err.message.toStdString();
    }
}

// The audio lane behind playback and export notes the damage (its stretch plays as silence).
TEST_P(CutShortFile, AudioLaneNotesTheDamage)
{
    const QString file = path();
    auto asset = Asset::make(file);
    Composition composition;
    auto* track = composition.addMutableTrack(MediaType::audio);
    const auto at = asset->tracks(MediaType::audio).at(0);
    track->insertTimeRange(at.timeRange, at, MediaTime::zero());
    AudioLaneDecoder lane(*track, TimePitchAlgorithm::spectral, AudioLaneDecoder::Mode::offline);
    lane.seek(0);
    std::vector<float> l(AudioLaneDecoder::kBlockFrames), r(AudioLaneDecoder::kBlockFrames);
    float* ch[2] = {l.data(), r.data()};
    const std::int64_t end = std::int64_t(at.timeRange.duration.seconds() * AudioLaneDecoder::kSampleRate);
    for (std::int64_t pos = 0; pos < end; pos += AudioLaneDecoder::kBlockFrames)
        lane.read(ch, AudioLaneDecoder::kBlockFrames, pos);
    EXPECT_EQ(lane.error().has_value(), GetParam().damaged);
}

// An export over the damaged file fails with the file's name instead of writing a movie whose
// second half repeats one picture, or a sound file whose second half is silence.
TEST_P(CutShortFile, ExportFailsNamingTheFile)
{
    const QString file = path();
    auto asset = Asset::make(file);
    auto dir = test::makeTempDir();
    for (const bool picture : {true, false}) {
        SCOPED_TRACE(picture ? "movie" : "sound only");
        auto composition = std::make_shared<Composition>();
        const auto kind = picture ? MediaType::video : MediaType::audio;
        auto* track = composition->addMutableTrack(kind);
        const auto source = asset->tracks(kind).at(0);
        track->insertTimeRange(source.timeRange, source, MediaTime::zero());
        auto session = ExportSession::make(
            composition, picture ? ExportSession::Preset::highestQuality : ExportSession::Preset::appleM4A);
        ASSERT_TRUE(session);
        session->setOutputPath(dir->path() + (picture ? "/out.mp4" : "/out.m4a"));
        if (picture) {
            VideoComposition vc;
            vc.frameDuration = {1, 30};
            vc.renderSize = {320, 240};
            vc.instructions.push_back(std::make_shared<VideoCompositionInstruction>(
                TimeRange {MediaTime::zero(), composition->duration()},
                std::vector<std::int32_t> {track->trackID()}));
            vc.customVideoCompositorFactory = [] { return std::make_shared<fx::PassThroughCompositor>(); };
            session->setVideoComposition(vc);
            session->setEncoderSpeed(QStringLiteral("ultrafast"));
        }
        session->exportAsynchronously({});
        session->waitUntilFinished();
        if (!GetParam().damaged) {
            EXPECT_EQ(session->status(), ExportSession::Status::completed)
                << (session->error() ? session->error()->message.toStdString() : "");
            continue;
        }
        ASSERT_EQ(session->status(), ExportSession::Status::failed);
        ASSERT_TRUE(session->error());
        EXPECT_TRUE(session->error()->message.contains(QFileInfo(file).fileName()))
            << session->error()->message.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Files, CutShortFile,
    testing::Values(CutCase {"intact", 1.0, false}, CutCase {"half", 0.5, true}, CutCase {"most", 0.8, true}),
    [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

struct PictureCase {
    const char* name;
    quint32 width, height;
    int code;
};

class UnshowablePicture : public testing::TestWithParam<PictureCase> { };

// The asset fails to load with a sentence naming the file, and a thumbnail reports that sentence
// rather than a consequence of having nothing to draw.
TEST_P(UnshowablePicture, FailsToLoadAndItsThumbnailSaysWhy)
{
    const PictureCase& c = GetParam();
    const QString file = fx::pngClaiming(c.width, c.height, QStringLiteral("%1.png").arg(c.name));
    auto asset = Asset::make(file);
    MediaError err;
    ASSERT_FALSE(asset->load(&err)) << "loaded with " << asset->tracks().size() << " tracks";
    EXPECT_EQ(err.code, c.code);
    EXPECT_TRUE(err.message.contains(QFileInfo(file).fileName())) << err.message.toStdString();

    ImageGenerator generator(asset);
    generator.setMaximumSize({160, 160});
    MediaError thumbError;
    EXPECT_TRUE(generator.copyImage(MediaTime::zero(), nullptr, &thumbError).isNull());
    EXPECT_EQ(thumbError.message, err.message);
}

INSTANTIATE_TEST_SUITE_P(Headers, UnshowablePicture,
    testing::Values(PictureCase {"zero", 0, 0, MediaError::unreadable},
        PictureCase {"wide", 0x7fffffffu, 1, MediaError::unreadable},
        PictureCase {"square65535", 65535, 65535, MediaError::tooLarge},
        PictureCase {"over100MP", 12000, 12000, MediaError::tooLarge}),
    [](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

// A large picture is decoded straight to the thumbnail's size; its full size is never made.
TEST(LargePicture, ThumbnailIsDecodedAtTheSizeAskedFor)
{
    const QString file = fx::fixtureDir() + "/large.png";
    ASSERT_TRUE(test::makeMedia(file, {"-f", "lavfi", "-i", "testsrc2=size=2000x1500", "-frames:v", "1"}));
    auto asset = Asset::make(file);
    ASSERT_TRUE(asset->load());
    const auto vt = asset->tracks(MediaType::video).at(0);

    Composition composition;
    auto* track = composition.addMutableTrack(MediaType::video);
    track->insertTimeRange(vt.timeRange, vt, MediaTime::zero());
    TrackFrameSource source(*track, {1, 30}, 2, QSize(160, 160));
    MediaError err;
    auto frame = source.frameAt(MediaTime::zero(), &err);
    ASSERT_TRUE(frame) << err.message.toStdString();
    EXPECT_EQ(frame->size(), QSize(160, 120));

    ImageGenerator generator(asset);
    generator.setMaximumSize({160, 160});
    const QImage thumb = generator.copyImage(MediaTime::zero(), nullptr, &err);
    ASSERT_FALSE(thumb.isNull()) << err.message.toStdString();
    EXPECT_EQ(thumb.size(), QSize(160, 120));
    // testsrc2 is colourful: the picture was drawn, not left black.
    int bright = 0;
    for (int y = 0; y < thumb.height(); y += 8)
        for (int x = 0; x < thumb.width(); x += 8)
            bright += qGreen(thumb.pixel(x, y)) > 64 ? 1 : 0;
    EXPECT_GT(bright, 20);
}

} // namespace

} // namespace tx
