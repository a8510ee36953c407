// An export decodes each source frame it shows once and nothing more: not the black base under
// the clips (which the compositor never draws), not frames past the timeline's end, and past a
// clip's end only the frame that says where its last frame ends.
// The sources have B-frames, so the decoder's reordering is in play; it holds frames back but
// decodes none twice or beyond the stream, so the count is exact. Every frame of the movie is
// still the source frame of its time, sample for sample (lossless on both sides).
#include "export_test_fixture.h"
#include "model/project.h"
#include "platform/media/decode_stats.h"
#include "render/effect_hooks.h"
#include "render/layer_stack_renderer.h"
#include "render/transition_hook.h"

#include <QFile>
#include <functional>

namespace tx {

namespace {

constexpr int kFps = 30;
constexpr QSize kSize {320, 240};

class ExportDecoding : public test::ExportFixture {
protected:
    ExportDecoding()
        : ExportFixture(std::make_shared<LayerStackRenderer>(effectHooks(), transitionHook()))
    {
        settings.encoderQuality = 0; // lossless in 8-bit x264
    }

    static void SetUpTestSuite() { media = test::makeTempDir().release(); }
    static void TearDownTestSuite()
    {
        delete media;
        media = nullptr;
    }

    // A lossless yuv420p movie of a lavfi source with B-frames and a key frame every second.
    static QString source(const QString& name, const QString& lavfi)
    {
        const QString path = media->filePath(name);
        if (!QFile::exists(path)) {
            EXPECT_TRUE(test::makeMedia(path,
                {"-f", "lavfi", "-i", lavfi, "-c:v", "libx264", "-preset", "veryfast", "-qp", "0", "-bf", "2",
                    "-g", "30", "-pix_fmt", "yuv420p"}));
        }
        return path;
    }

    // The movie's frames as the ffmpeg program decodes them to 8-bit 4:2:0.
    static QByteArray planes(const QString& path)
    {
        QByteArray raw;
        EXPECT_EQ(test::runProgram("ffmpeg",
                      {"-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"}, &raw),
            0);
        return raw;
    }

    static inline QTemporaryDir* media = nullptr;
};

struct ClipSpec {
    int track; // index into the project's tracks (2: the main video track, 1: above it)
    double start, duration, inPoint; // seconds
    bool second; // from the second source (else the first)
    double scale = 1;
};

struct Case {
    const char* name;
    std::vector<ClipSpec> clips;
    int frames; // the movie's
    int decoded; // frames every clip shows, each source frame once
    bool exact; // the movie shows the first source unchanged throughout
};

TEST_F(ExportDecoding, DecodesOnlyTheFramesShownAndShowsTheRightOnes)
{
    const QString first = source("first.mp4", "testsrc2=size=320x240:rate=30:duration=2");
    const QString second = source("second.mp4", "testsrc=size=320x240:rate=30:duration=2");
    const std::vector<Case> cases {
        {"one whole clip", {{2, 0, 2, 0, false}}, 60, 60, true},
        // Cut in two and put back in order: the decoder goes on across the cut.
        {"two cuts in order", {{2, 0, 1, 0, false}, {2, 1, 1, 1, false}}, 60, 60, true},
        // The clip ends before the source does: the one frame after its last is decoded, as that
        // frame's start is where the last one ends (frame times are read, never assumed, since a
        // file's frame rate may vary), and nothing further.
        {"a clip shorter than its source", {{2, 0, 1.5, 0, false}}, 45, 46, true},
        // A picture in picture: two tracks, each frame of each decoded once.
        {"two tracks", {{2, 0, 2, 0, false}, {1, 0, 2, 0, true, 0.5}}, 60, 120, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        p.settings.width = kSize.width();
        p.settings.height = kSize.height();
        p.settings.fps = kFps;
        const SizeD size {double(kSize.width()), double(kSize.height())};
        const MediaItem a = mediaItem(first, 2, true, false, size);
        const MediaItem b = mediaItem(second, 2, true, false, size);
        p.media = {a, b};
        for (const ClipSpec& s : c.clips) {
            Clip clip = ExportFixture::clip(s.second ? b.id : a.id, s.start, s.duration);
            clip.inPoint = s.inPoint;
            clip.transform.scale = Keyframed(s.scale);
            p.tracks[s.track].clips.append(clip);
        }
        const QString out = this->out->filePath(QString::fromUtf8(c.name) + ".mp4");
        const std::uint64_t before = DecodeStats::videoFrames();
        const auto error = Exporter::exportProject(p, out, Exporter::Format::h264, {}, settings);
        ASSERT_FALSE(error) << qPrintable(error->message);
        EXPECT_EQ(DecodeStats::videoFrames() - before, std::uint64_t(c.decoded));

        const QByteArray got = planes(out);
        const qsizetype frameBytes = qsizetype(kSize.width()) * kSize.height() * 3 / 2;
        ASSERT_EQ(got.size(), frameBytes * c.frames);
        if (!c.exact)
            continue;
        const QByteArray want = planes(first);
        for (int k = 0; k < c.frames; ++k) {
            const QByteArray shown = got.mid(k * frameBytes, frameBytes);
            int worst = 0;
            for (qsizetype i = 0; i < frameBytes; ++i)
                worst = std::max(
                    worst, std::abs(int(quint8(shown[i])) - int(quint8(want[k * frameBytes + i]))));
            EXPECT_LE(worst, 1) << "frame " << k;
        }
    }
}

} // namespace

} // namespace tx
