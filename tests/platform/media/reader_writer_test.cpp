/*
 * Runs pictures and sound through real media files and checks what comes out. Stills drawn from a
 * composition are compared with frames decoded directly from the same clip, written movies are
 * opened again to check their codec, size, frame count and length, and read samples are checked by
 * time and count. The tests share no state: they take fixture clips as input and write their own
 * output into temporary directories. Writers and readers are set up first, then started, then fed
 * or drained until done.
 */
#include "media_fixtures.h"
#include "pass_through_compositor.h"

#include "platform/media/asset.h"
#include "platform/media/asset_reader.h"
#include "platform/media/asset_writer.h"
#include "platform/media/image_generator.h"
#include "platform/media/movie_writer.h"
#include "platform/media/video_stream_decoder.h"
#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tx {

namespace fx = tx::test::media;

TEST(ImageGenerator, DrawsThroughTheCompositorAndFitsTheMaximumSize)
{
    auto asset = Asset::make(fx::clipAV());
    ASSERT_TRUE(asset->load());
    auto comp = std::make_shared<Composition>();
    auto* v = comp->addMutableTrack(MediaType::video);
    ASSERT_TRUE(v->insertTimeRange(
        {MediaTime::zero(), MediaTime(2, 1)}, asset->tracks(MediaType::video)[0], MediaTime::zero()));
    // The one instruction covers 0 to 2 s and names the track inserted above, so a time within it
    // has a picture to compose.
    VideoComposition vc;
    vc.renderSize = {320, 240};
    vc.instructions.push_back(std::make_shared<VideoCompositionInstruction>(
        TimeRange {MediaTime::zero(), MediaTime(2, 1)}, std::vector<std::int32_t> {v->trackID()}));
    auto compositor = std::make_shared<fx::PassThroughCompositor>();
    // The factory hands back the same compositor on every call, so the test can read its count
    // afterwards.
    vc.customVideoCompositorFactory = [compositor] { return compositor; };
    ImageGenerator gen(comp);
    gen.setVideoComposition(vc);
    // A decoder of its own gives the reference pictures, independent of the generator and its
    // composition.
    auto dec = VideoStreamDecoder::open(fx::clipAV(), asset->tracks(MediaType::video)[0].trackID, nullptr);
    // The last time lies before the one ahead of it, so a jump backwards is covered as well.
    for (double t : {0.5, 1.0, 0.2}) {
        QImage img = gen.copyImage(MediaTime::fromSeconds(t, 600));
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img, dec->frameAt(t)->toImage()) << t;
    }
    // One composition for each of the three stills. This has to be read before the calls below,
    // which ask for more pictures.
    EXPECT_EQ(compositor->composed.load(), 3);
    // The maximum is a box to fit, not a size to fill: 320x240 is halved to 160x120 and keeps its
    // shape.
    gen.setMaximumSize({160, 160});
    EXPECT_EQ(gen.copyImage(MediaTime(1, 1)).size(), QSize(160, 120));
    // Past the instruction: an error, not a crash.
    MediaError err;
    // 5 s lies beyond the instruction's end at 2 s.
    EXPECT_TRUE(gen.copyImage(MediaTime(5, 1), nullptr, &err).isNull());
    EXPECT_FALSE(err.message.isEmpty());
}

TEST(ImageGenerator, AssetPicturesCanBeTurnedUpright)
{
    // The picture is stored as 320x240. The track's transform is ignored until asked for, and then
    // swaps the sides.
    ImageGenerator gen(Asset::make(fx::clipRotated()));
    EXPECT_EQ(gen.copyImage(MediaTime(1, 2)).size(), QSize(320, 240));
    gen.setAppliesPreferredTrackTransform(true);
    EXPECT_EQ(gen.copyImage(MediaTime(1, 2)).size(), QSize(240, 320));
}

TEST(AssetWriter, WritesH264FramesIntoAMovie)
{
    auto dir = tx::test::makeTempDir();
    struct Case {
        // An odd side is rounded up to the next even one in the file, so 65x37 becomes 66x38,
        // while the buffers handed in keep the odd size.
        QSize size;
        const char* width;
        const char* height;
    } cases[] = {{{64, 36}, "64", "36"}, {{65, 37}, "66", "38"}};
    for (const auto& c : cases) {
        const QString path = dir->path() + QStringLiteral("/black-%1.mov").arg(c.size.width());
        AssetWriter w(path, AssetWriter::FileType::quickTimeMovie);
        ASSERT_TRUE(w.addVideoInput(c.size));
        ASSERT_TRUE(w.startWriting());
        w.startSession(MediaTime::zero());
        PixelBuffer black(c.size.width(), c.size.height());
        black.fill(0);
        for (int k = 0; k < 30; ++k) {
            ASSERT_TRUE(w.isReadyForMoreMediaData());
            EXPECT_TRUE(w.appendPixelBuffer(black, MediaTime(k, 30)));
        }
        // 3/30 lies behind the last time written, 29/30. The refusal leaves the writer usable:
        // finishing still succeeds and the file holds 30 frames, not 31.
        EXPECT_FALSE(w.appendPixelBuffer(black, MediaTime(3, 30))); // times must increase
        w.markAsFinished();
        ASSERT_TRUE(w.finishWriting());
        EXPECT_EQ(w.status(), AssetWriter::Status::completed);
        EXPECT_EQ(fx::probe(path, "v:0", "codec_name"), "h264");
        EXPECT_EQ(fx::probe(path, "v:0", "width"), c.width);
        EXPECT_EQ(fx::probe(path, "v:0", "height"), c.height);
        EXPECT_EQ(fx::probeFrameCount(path), 30);
        auto asset = Asset::make(path);
        ASSERT_TRUE(asset->load());
        // 30 frames of 1/30 s make 1 s, and the tolerance is a little more than one frame.
        EXPECT_NEAR(asset->duration().seconds(), 1.0, 0.04);
    }
    // The unusable path shows up when writing starts, which returns false and leaves both the
    // failed status and an error.
    AssetWriter bad("/nonexistent-folder/b.mov", AssetWriter::FileType::quickTimeMovie);
    bad.addVideoInput({16, 16});
    EXPECT_FALSE(bad.startWriting());
    EXPECT_EQ(bad.status(), AssetWriter::Status::failed);
    EXPECT_TRUE(bad.error().has_value());
}

// x264 names its settings in the stream ("… sliced_threads=1 … rc_lookahead=3 …"): frames above
// 4K are encoded threaded over slices with a short look-ahead, so that the encoder holds about ten
// of its pictures rather than twenty (some 4 GB less at 8K); smaller frames keep its own choices.
TEST(MovieWriter, EncodesFramesAbove4KWithFewerPicturesHeld)
{
    auto dir = tx::test::makeTempDir();
    // The second and third sizes sit on either side of the limit: 4096x2304 still gets the
    // ordinary settings, 4160x2340 the reduced ones.
    struct Case {
        QSize size;
        const char* sliced;
        const char* lookahead;
    } cases[] = {{{1920, 1080}, "sliced_threads=0", "rc_lookahead=10"},
        {{4096, 2304}, "sliced_threads=0", "rc_lookahead=10"},
        {{4160, 2340}, "sliced_threads=1", "rc_lookahead=3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.width());
        const QString path = dir->path() + QStringLiteral("/%1.mp4").arg(c.size.width());
        MovieWriter::VideoSettings video;
        video.size = c.size;
        // The look-ahead of 10 expected for the smaller sizes is x264's own value for this preset,
        // so another preset would need other numbers above.
        video.preset = QStringLiteral("veryfast");
        MediaError error;
        auto w = MovieWriter::create(path, MovieWriter::Container::mp4, video, std::nullopt, &error);
        ASSERT_TRUE(w) << error.message.toStdString();
        PixelBuffer grey(c.size.width(), c.size.height());
        grey.fill(0xff808080);
        for (int k = 0; k < 2; ++k)
            ASSERT_TRUE(w->writeVideo(grey, k, &error)) << error.message.toStdString();
        ASSERT_TRUE(w->finish(&error)) << error.message.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The settings are plain text within the stream, so a search of the raw bytes finds them
        // without parsing the file.
        const QByteArray bytes = file.readAll();
        // On one processor x264 runs one thread, never sliced.
        if (!bytes.contains(" threads=1 ")) {
            // The space before "threads=1" in the search keeps "sliced_threads=1" from matching,
            // and the one after it keeps out counts such as 12.
            EXPECT_TRUE(bytes.contains(c.sliced));
        }
        EXPECT_TRUE(bytes.contains(c.lookahead));
    }
}

TEST(AssetReader, ReadsFramesAndSoundOverARange)
{
    auto asset = Asset::make(fx::clipAV());
    ASSERT_TRUE(asset->load());
    {
        AssetReader r(asset);
        // Start and duration: half a second from 0.5 s holds 15 frames at 30 fps, the last at 0.5
        // + 14/30 s. The frame at 1.0 s is left out.
        r.setTimeRange(TimeRange {MediaTime(1, 2), MediaTime(1, 2)});
        ASSERT_TRUE(r.addVideoOutput(asset->tracks(MediaType::video)[0].trackID));
        ASSERT_TRUE(r.startReading());
        int n = 0;
        double last = -1;
        while (auto s = r.copyNextVideoSample()) {
            EXPECT_GT(s->time, last);
            EXPECT_NEAR(s->time, 0.5 + n / 30.0, 1e-3);
            last = s->time;
            ++n;
        }
        EXPECT_EQ(n, 15);
    }
    {
        AssetReader r(asset);
        ASSERT_TRUE(r.addAudioOutput(asset->tracks(MediaType::audio)[0].trackID, 22050, 1));
        r.setTimeRange(TimeRange {MediaTime::zero(), MediaTime(1, 1)});
        ASSERT_TRUE(r.startReading());
        std::int64_t frames = 0;
        while (auto s = r.copyNextAudioSample()) {
            EXPECT_EQ(s->channels.size(), 1u);
            frames += s->frames();
        }
        // One second at the asked 22050 Hz, not at the track's own rate, give or take about 3 ms.
        EXPECT_NEAR(double(frames), 22050.0, 64.0);
    }
}

TEST(AudioFile, DecodesWholeFilesAtTheAskedRate)
{
    MediaError err;
    auto tone = readAudioFile(fx::toneWav(), 44100, 0, &err);
    ASSERT_TRUE(tone) << err.message.toStdString();
    EXPECT_EQ(tone->sampleRate, 44100.0);
    EXPECT_EQ(tone->channels.size(), 2u);
    EXPECT_NEAR(double(tone->frameCount()), 3 * 44100.0, 64.0);
    // A file without sound gives no result, and the error names the file without its folder.
    EXPECT_FALSE(readAudioFile(fx::clipRotated(), 48000, 2, &err));
    EXPECT_EQ(err.message, "rot.mov contains no audio.");
}

} // namespace tx
