// An export probes each source once, when its composition is built: the decoders it opens take over
// what that probe found, and nothing of it outlives the export.
#include "export_test_fixture.h"
#include "model/project.h"
#include "platform/media/ffmpeg_support.h"
#include "render/effect_hooks.h"
#include "render/layer_stack_renderer.h"
#include "render/transition_hook.h"

#include <QFile>

namespace tx {

namespace {

// Exports two clips from two source files and reads the static counter and lookup of
// ff::ProbeShare around the export, to show that probe results are reused while it runs and
// dropped when it ends. The frame count at the end shows that the movie is whole despite the
// reuse.
class ExportProbe : public test::ExportFixture {
protected:
    ExportProbe()
        : ExportFixture(std::make_shared<LayerStackRenderer>(effectHooks(), transitionHook()))
    {
    }
};

TEST_F(ExportProbe, DecodersOpenTheSourcesFromTheBuildsProbe)
{
    const std::unique_ptr<QTemporaryDir> media = test::makeTempDir();
    const QString first = media->filePath("first.mp4");
    const QString second = media->filePath("second.mp4");
    // Two files with different pictures, so that each needs a probe of its own.
    for (const auto& [path, lavfi] : {std::pair {first, "testsrc2=size=320x240:rate=30:duration=2"},
             std::pair {second, "testsrc=size=320x240:rate=30:duration=2"}})
        ASSERT_TRUE(test::makeMedia(path,
            {"-f", "lavfi", "-i", lavfi, "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"}));

    Project p;
    p.settings.width = 320;
    p.settings.height = 240;
    p.settings.fps = 30;
    const MediaItem a = mediaItem(first, 2, true, false, {320, 240});
    const MediaItem b = mediaItem(second, 2, true, false, {320, 240});
    p.media = {a, b};
    p.tracks[2].clips = {clip(a.id, 0, 1), clip(b.id, 1, 1)};

    // The counter runs for the whole process, so only its growth counts.
    const std::size_t before = ff::ProbeShare::reused();
    const QString out = this->out->filePath("movie.mp4");
    const auto error = Exporter::exportProject(p, out, Exporter::Format::h264, {}, settings);
    ASSERT_FALSE(error) << qPrintable(error->message);
    // One reuse for each source at least; further decoders may add more.
    EXPECT_GE(ff::ProbeShare::reused() - before, 2u);
    // An entry left behind could describe a file that has changed since.
    EXPECT_FALSE(ff::ProbeShare::find(first));
    EXPECT_FALSE(ff::ProbeShare::find(second));
    QByteArray frames;
    EXPECT_EQ(test::runProgram("ffprobe",
                  {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                      "stream=nb_read_frames", "-of", "csv=p=0", out},
                  &frames),
        0);
    // Two clips of 1 s at 30 fps.
    EXPECT_EQ(frames.trimmed(), "60");
}

} // namespace

} // namespace tx
