// A movie and a PNG sequence of one timeline hold the same frames, by the one frame rule: every
// frame that starts before the timeline's end, also where that end lies between two frames (a
// sound clip of its media's own length last).
#include "export_test_fixture.h"
#include "model/project.h"
#include "render/basic_frame_renderer.h"
#include "render/orvalle_delivery.h"

#include <QDir>

namespace tx {

namespace {

class ExportFrameCount : public test::ExportFixture {
protected:
    ExportFrameCount()
        : ExportFixture(std::make_shared<BasicFrameRenderer>())
    {
    }

    static void SetUpTestSuite()
    {
        media = test::makeTempDir().release();
        ASSERT_TRUE(test::makeMedia(media->filePath("bars.mp4"),
            {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=3", "-c:v", "libx264", "-preset",
                "ultrafast", "-pix_fmt", "yuv420p"}));
        for (const char* length : {"2.03", "2"})
            ASSERT_TRUE(test::makeMedia(media->filePath(QStringLiteral("tone-%1.wav").arg(length)),
                {"-f", "lavfi", "-i",
                    QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(length), "-ac",
                    "2", "-c:a", "pcm_s16le"}));
    }
    static void TearDownTestSuite()
    {
        delete media;
        media = nullptr;
    }

    // Bars for 2 s on Video 1 and, last, a tone of its file's own length on Audio 1.
    static Project picturesThenTone(const QString& toneLength, double seconds, std::int64_t fps)
    {
        const MediaItem bars = mediaItem(media->filePath("bars.mp4"), 3, true, false, {160, 120});
        const MediaItem tone
            = mediaItem(media->filePath(QStringLiteral("tone-%1.wav").arg(toneLength)), seconds, false, true);
        Project p;
        p.settings.width = 160;
        p.settings.height = 120;
        p.settings.fps = fps;
        p.media = {bars, tone};
        p.tracks[2].clips = {clip(bars.id, 0, 2)};
        p.tracks[3].clips = {clip(tone.id, 0, seconds)};
        return p;
    }

    static inline QTemporaryDir* media = nullptr;
};

TEST_F(ExportFrameCount, AMovieAndAPngSequenceHoldTheSameFrames)
{
    struct Case {
        const char* what;
        const char* tone;
        double seconds;
        std::int64_t fps;
        int frames;
    };
    const Case cases[] = {
        {"ending three quarters into frame 50 at 25 fps", "2.03", 2.03, 25, 51},
        {"ending nine tenths into frame 60 at 30 fps", "2.03", 2.03, 30, 61},
        {"ending on a frame", "2", 2, 25, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Project p = picturesThenTone(QString::fromUtf8(c.tone), c.seconds, c.fps);

        const QString movie = out->filePath(QStringLiteral("%1-%2.mp4").arg(c.tone).arg(c.fps));
        const std::optional<MediaError> movieError = Exporter::exportProject(
            p, movie, Exporter::Format::h264, [](double) {}, settings);
        ASSERT_FALSE(movieError) << movieError->message.toStdString();
        QByteArray probe;
        ASSERT_EQ(test::runProgram("ffprobe",
                      {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                          "stream=nb_read_frames", "-of", "csv=p=0", movie},
                      &probe),
            0);

        std::optional<MediaError> error;
        const QString folder = out->filePath(QStringLiteral("%1-%2 Frames").arg(c.tone).arg(c.fps));
        const int pictures = OrvalleDelivery::exportPNGSequence(
            p, folder, [](double) {}, Exporter::deliveryHost(settings), &error);
        ASSERT_FALSE(error) << error->message.toStdString();

        EXPECT_EQ(probe.trimmed().toInt(), c.frames);
        EXPECT_EQ(pictures, c.frames);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), c.frames);
    }
}

// The count both exports take, at the edges the frame rule draws: a timeline a rounding error past
// a frame's start has no frame there, one a tick of the composition past it does.
TEST(ExportFrames, EveryFrameStartingBeforeTheEnd)
{
    struct Case {
        double length;
        std::int64_t fps;
        std::int64_t frames;
    };
    const Case cases[] = {
        {2.0, 25, 50},
        {2.0 + 1e-12, 25, 50},
        {49 * (1.0 / 25) + 1 * (1.0 / 25), 25, 50},
        {2.0 + 1.0 / 600, 25, 51},
        {2.03, 25, 51},
        {1.0 / 3, 30, 10},
        {0, 25, 1},
        {0.01, 25, 1},
        {1.0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(Exporter::frameCount(c.length, c.fps), c.frames);
    }
}

} // namespace

} // namespace tx
