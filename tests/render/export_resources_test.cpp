// What a movie export keeps open while it runs through a long timeline of short clips, each from a
// file of its own: the decoders and sound readers of the clips it has passed are closed, and the
// renderer keeps the last frames only of the clips around the time it draws. Counted on every frame
// the export draws, so this checks the structure, not the memory it stands for.
#include "export_test_fixture.h"
#include "platform/media/audio_stream_reader.h"
#include "platform/media/video_stream_decoder.h"
#include "render/effect_hooks.h"
#include "render/layer_stack_renderer.h"
#include "render/transition_hook.h"

#include <QFile>
#include <algorithm>
#include <atomic>

namespace tx {

namespace {

constexpr int kClips = 24;
constexpr double kClipLength = 0.2;

// The layer stack, noting the most decoders, sound readers and kept last frames seen while it
// draws (above what was open before the export).
class CountingRenderer final : public FrameRenderer {
public:
    Image render(const Project& project, double t, QSize size, const Source& source) const override
    {
        Image picture = layers_.render(project, t, size, source);
        raise(decoders, VideoStreamDecoder::liveCount() - decodersBefore);
        raise(readers, AudioStreamReader::liveCount() - readersBefore);
        raise(lastFrames, int(layers_.clipLayer().lastFrameCount()));
        frames.fetch_add(1);
        return picture;
    }

    int decodersBefore = VideoStreamDecoder::liveCount();
    int readersBefore = AudioStreamReader::liveCount();
    mutable std::atomic<int> decoders {0}, readers {0}, lastFrames {0}, frames {0};

private:
    static void raise(std::atomic<int>& most, int value)
    {
        int seen = most.load();
        while (value > seen && !most.compare_exchange_weak(seen, value)) { }
    }

    LayerStackRenderer layers_ {effectHooks(), transitionHook()};
};

class ExportResources : public test::ExportFixture {
protected:
    ExportResources()
        : ExportResources(std::make_shared<CountingRenderer>())
    {
    }
    explicit ExportResources(const std::shared_ptr<CountingRenderer>& renderer)
        : ExportFixture(renderer)
        , counter(renderer)
    {
    }

    static void SetUpTestSuite()
    {
        media = test::makeTempDir().release();
        ASSERT_TRUE(test::makeMedia(file(0),
            {"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=30:duration=1", "-f", "lavfi", "-i",
                "sine=frequency=440:sample_rate=48000:duration=1", "-ac", "2", "-c:v", "libx264", "-preset",
                "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"}));
        for (int i = 1; i < kClips; ++i)
            ASSERT_TRUE(QFile::copy(file(0), file(i)));
    }
    static void TearDownTestSuite()
    {
        delete media;
        media = nullptr;
    }

    static QString file(int i) { return media->filePath(QStringLiteral("clip%1.mp4").arg(i)); }

    // kClips clips back to back on one track, each from its own file.
    static Project shortClips()
    {
        Project p;
        p.settings.width = 160;
        p.settings.height = 90;
        p.settings.fps = 30;
        QList<Clip> clips;
        for (int i = 0; i < kClips; ++i) {
            const MediaItem m = mediaItem(file(i), 1, true, true, {160, 90});
            p.media.append(m);
            clips.append(clip(m.id, kClipLength * i, kClipLength));
        }
        p.tracks[2].clips = clips;
        return p;
    }

    static inline QTemporaryDir* media = nullptr;
    const std::shared_ptr<CountingRenderer> counter;
};

TEST_F(ExportResources, ClipsPassedLetGoOfTheirDecodersReadersAndFrames)
{
    const std::optional<MediaError> error = Exporter::exportProject(
        shortClips(), out->filePath("short-clips.mp4"), Exporter::Format::h264, {}, settings);
    ASSERT_FALSE(error) << error->message.toStdString();
    ASSERT_GE(counter->frames.load(), int(kClips * kClipLength * 30) - 1);

    // One decoder for the black base and one for each of the two lanes the clips alternate on,
    // whatever the number of clips; one sound reader per lane.
    EXPECT_LE(counter->decoders.load(), 3);
    EXPECT_LE(counter->readers.load(), 2);
    // A second either side of the time drawn holds about eleven clips of 0.2 s.
    EXPECT_LE(counter->lastFrames.load(), 12);
    // Nothing of the export stays open once it has ended.
    EXPECT_EQ(VideoStreamDecoder::liveCount(), counter->decodersBefore);
    EXPECT_EQ(AudioStreamReader::liveCount(), counter->readersBefore);
}

} // namespace

} // namespace tx
