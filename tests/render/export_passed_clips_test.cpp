// What a movie export keeps while it runs through a long edit of many short clips, each with a
// picture of its own: stills and video files in turn on the main track, a title of its own text over
// each. Drawn by the renderer an export draws with (FrameRenderer::withOwnCaches), whose caches let
// go of the stills and titles of the clips it has passed, so that however many clips the edit has,
// the export holds those of about the last second; the decoders of the video clips passed are
// closed too. Counted on every frame the export draws.
#include "export_test_fixture.h"
#include "platform/media/video_stream_decoder.h"
#include "render/effect_hooks.h"
#include "render/layer_stack_renderer.h"
#include "render/transition_hook.h"

#include <QFile>
#include <QImage>
#include <atomic>

namespace tx {

namespace {

constexpr int kPassedClips = 48;
constexpr double kPassedClipLength = 0.25;
constexpr QSize kPassedFrame(160, 90);

// The export's own renderer, noting the most stills, titles and decoders held while it draws.
class HeldCounter final : public FrameRenderer {
public:
    HeldCounter()
        : layers_(std::dynamic_pointer_cast<const LayerStackRenderer>(
            LayerStackRenderer(effectHooks(), transitionHook()).withOwnCaches()))
    {
    }

    Image render(const Project& project, double t, QSize size, const Source& source) const override
    {
        Image picture = layers_->render(project, t, size, source);
        raise(stills, int(layers_->clipLayer().stills().cachedCount()));
        raise(titles, int(layers_->clipLayer().titles().cachedCount()));
        raise(decoders, VideoStreamDecoder::liveCount() - decodersBefore);
        frames.fetch_add(1);
        return picture;
    }

    bool drawsForward() const { return layers_ != nullptr; }

    int decodersBefore = VideoStreamDecoder::liveCount();
    mutable std::atomic<int> stills {0}, titles {0}, decoders {0}, frames {0};

private:
    static void raise(std::atomic<int>& most, int value)
    {
        int seen = most.load();
        while (value > seen && !most.compare_exchange_weak(seen, value)) { }
    }

    std::shared_ptr<const LayerStackRenderer> layers_;
};

class ExportPassedClips : public test::ExportFixture {
protected:
    ExportPassedClips()
        : ExportPassedClips(std::make_shared<HeldCounter>())
    {
    }
    explicit ExportPassedClips(const std::shared_ptr<HeldCounter>& renderer)
        : ExportFixture(renderer)
        , counter(renderer)
    {
    }

    static void SetUpTestSuite()
    {
        media = test::makeTempDir().release();
        ASSERT_TRUE(test::makeMedia(video(1),
            {"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=30:duration=1", "-c:v", "libx264", "-preset",
                "ultrafast", "-pix_fmt", "yuv420p"}));
        for (int i = 0; i < kPassedClips; ++i) {
            if (i % 2 == 0) {
                QImage picture(kPassedFrame, QImage::Format_RGB32);
                picture.fill(QColor::fromHsv(i * 7 % 360, 200, 200));
                ASSERT_TRUE(picture.save(still(i)));
            } else if (i != 1) {
                ASSERT_TRUE(QFile::copy(video(1), video(i)));
            }
        }
    }
    static void TearDownTestSuite()
    {
        delete media;
        media = nullptr;
    }

    static QString still(int i) { return media->filePath(QStringLiteral("still%1.png").arg(i)); }
    static QString video(int i) { return media->filePath(QStringLiteral("video%1.mp4").arg(i)); }

    // kPassedClips clips back to back on the main track, a still file and a video file of their own
    // in turn, and over each a title of its own text.
    static Project manyPictures()
    {
        Project p;
        p.settings.width = kPassedFrame.width();
        p.settings.height = kPassedFrame.height();
        p.settings.fps = 30;
        for (int i = 0; i < kPassedClips; ++i) {
            const bool isStill = i % 2 == 0;
            MediaItem m = mediaItem(isStill ? still(i) : video(i), isStill ? 0 : 1, !isStill, false,
                {double(kPassedFrame.width()), double(kPassedFrame.height())});
            m.isImage = isStill;
            p.media.append(m);
            p.tracks[2].clips.append(clip(m.id, kPassedClipLength * i, kPassedClipLength));
            Clip title;
            title.kind = Clip::ClipKind::title;
            title.start = kPassedClipLength * i;
            title.duration = kPassedClipLength;
            TitleSettings look;
            look.text = QStringLiteral("Part %1").arg(i + 1);
            title.title = look;
            p.tracks[0].clips.append(title);
        }
        return p;
    }

    static inline QTemporaryDir* media = nullptr;
    const std::shared_ptr<HeldCounter> counter;
};

TEST_F(ExportPassedClips, StillsTitlesAndDecodersOfClipsPassedAreLetGo)
{
    ASSERT_TRUE(counter->drawsForward());
    const std::optional<MediaError> error = Exporter::exportProject(
        manyPictures(), out->filePath("many-pictures.mp4"), Exporter::Format::h264, {}, settings);
    ASSERT_FALSE(error) << error->message.toStdString();
    ASSERT_GE(counter->frames.load(), int(kPassedClips * kPassedClipLength * 30) - 1);

    // A second behind the time drawn and the frames in flight hold at most three stills of the
    // 24 and five titles of the 48 (the clips last 0.25 s, a still every other one).
    EXPECT_LE(counter->stills.load(), 3);
    EXPECT_LE(counter->titles.load(), 5);
    // One decoder for the black base and one for each of the two lanes the clips alternate on.
    EXPECT_LE(counter->decoders.load(), 3);
    EXPECT_EQ(VideoStreamDecoder::liveCount(), counter->decodersBefore);
}

} // namespace

} // namespace tx
