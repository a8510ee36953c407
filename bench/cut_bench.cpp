// Export of a cut-heavy timeline: 500 clips of 0.2 s (6 frames each, 3,000 frames) on one track,
// through the same Exporter the export queue runs, H.264 (x264 ultrafast). Three layouts of the
// same cuts:
//
//   four        the clips taken in turn from four files, A B C D A B C D …, each file's clips
//               continuing where its previous clip stopped (clip i shows file i mod 4 from
//               0.2 s × (i div 4));
//   one/same    the same in-points all from one file (every source frame shown four times);
//   one/order   the clips cut in order from one long file (clip i from 0.2 s × i), the plain
//               sequential read: one decoded frame per output frame.
//
// The files are 1280×720 @30 H.264 as a camera writes them: a key frame every 2 s and B-frames,
// so that a clip that seeks decodes a long pre-roll. Counters: decoded (video frames the decoders
// produced, pre-roll included), decoded_per_output, ms_per_clip (wall), cpu_ms_per_clip (user +
// system of the whole process over the export), cpu_ms_per_frame, fps. The closing lines compare
// the four-file layout with the one-file ones.
//
//   tx_cut_bench [benchmark flags]     (pin it: taskset -c 2,3 build/bench/tx_cut_bench)
#include "bench_support.h"
#include "model/project.h"
#include "platform/media/decode_stats.h"
#include "platform/sys/processors.h"
#include "render/effect_hooks.h"
#include "render/exporter.h"
#include "render/frame_renderer.h"
#include "render/layer_stack_renderer.h"
#include "render/transition_hook.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sys/resource.h>

namespace {

using namespace tx;

constexpr int kClips = 500;
constexpr double kClipSeconds = 0.2;
constexpr int kFiles = 4;
constexpr double kFileSeconds = kClips / kFiles * kClipSeconds + 1; // each of the four files
constexpr double kLongSeconds = kClips * kClipSeconds + 1; // the one file read in order

QString mediaFile(const QString& name)
{
    return bench::mediaDir().filePath(name);
}

QString fourFile(int i)
{
    return mediaFile(QStringLiteral("cut%1.mp4").arg(i));
}

// testsrc2 shifted by `offset` frames so that the files differ, as a camera file: GOP of 60, B-frames.
bool makeFile(const QString& path, double seconds, int offset)
{
    return bench::runFfmpeg(
        {"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=1280x720:rate=30:duration=%1").arg(seconds + 1),
            "-vf", QStringLiteral("trim=start_frame=%1,setpts=PTS-STARTPTS").arg(offset), "-t",
            QString::number(seconds), "-c:v", "libx264", "-preset", "veryfast", "-g", "60", "-bf", "2",
            "-pix_fmt", "yuv420p", path},
        600000);
}

bool makeSources()
{
    static const bool made = [] {
        for (int i = 0; i < kFiles; ++i)
            if (!makeFile(fourFile(i), kFileSeconds, 7 * i))
                return false;
        return makeFile(mediaFile("long.mp4"), kLongSeconds, 0);
    }();
    return made;
}

MediaItem item(const QString& path, double duration)
{
    MediaItem m;
    m.url = QUrl::fromLocalFile(path);
    m.name = path.section(u'/', -1);
    m.duration = duration;
    m.hasVideo = true;
    m.size = {1280, 720};
    return m;
}

enum class Layout { four, oneSame, oneInOrder };

Project project(Layout layout, int clips)
{
    Project p;
    p.name = QStringLiteral("cuts");
    p.settings.width = 1280;
    p.settings.height = 720;
    p.settings.fps = 30;
    std::vector<MediaItem> files;
    if (layout == Layout::oneInOrder)
        files.push_back(item(mediaFile("long.mp4"), kLongSeconds));
    else
        for (int i = 0; i < (layout == Layout::four ? kFiles : 1); ++i)
            files.push_back(item(fourFile(i), kFileSeconds));
    for (const MediaItem& m : files)
        p.media.append(m);
    QList<Clip> list;
    for (int i = 0; i < clips; ++i) {
        Clip c;
        c.mediaID = files[std::size_t(i) % files.size()].id;
        c.inPoint = kClipSeconds * (layout == Layout::oneInOrder ? i : i / kFiles);
        c.start = kClipSeconds * i;
        c.duration = kClipSeconds;
        list.append(c);
    }
    p.tracks[2].clips = list;
    return p;
}

Exporter::Settings settings()
{
    Exporter::Settings s;
    s.build.cachesFolder = mediaFile("caches");
    s.encoderSpeed = QStringLiteral("ultrafast");
    return s;
}

double cpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
        + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Figures {
    double decodedPerOutput = 0, msPerClip = 0, cpuMsPerClip = 0;
};

std::map<Layout, Figures>& figures()
{
    static std::map<Layout, Figures> f;
    return f;
}

void BM_CutHeavyExport(benchmark::State& state)
{
    const auto layout = Layout(state.range(0));
    if (!makeSources()) {
        state.SkipWithError("the ffmpeg program could not make the sources");
        return;
    }
    const QString out = mediaFile("out.mp4");
    // What the first export of a process sets up once is not counted.
    Exporter::exportProject(project(layout, 8), out, Exporter::Format::h264, {}, settings());
    const Project p = project(layout, kClips);
    const double frames = kClips * kClipSeconds * 30;
    for (auto _ : state) {
        const std::uint64_t decodedBefore = DecodeStats::videoFrames();
        const double cpuBefore = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        const auto error = Exporter::exportProject(p, out, Exporter::Format::h264, {}, settings());
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        const double cpu = cpuSeconds() - cpuBefore;
        if (error) {
            state.SkipWithError(error->message.toStdString().c_str());
            return;
        }
        const double decoded = double(DecodeStats::videoFrames() - decodedBefore);
        state.SetIterationTime(seconds);
        state.counters["decoded"] = decoded;
        state.counters["decoded_per_output"] = decoded / frames;
        state.counters["ms_per_clip"] = seconds * 1000 / kClips;
        state.counters["cpu_ms_per_clip"] = cpu * 1000 / kClips;
        state.counters["cpu_ms_per_frame"] = cpu * 1000 / frames;
        state.counters["fps"] = frames / seconds;
        figures()[layout] = {decoded / frames, seconds * 1000 / kClips, cpu * 1000 / kClips};
    }
}
BENCHMARK(BM_CutHeavyExport)
    ->ArgName("layout")
    ->Arg(int(Layout::four))
    ->Arg(int(Layout::oneSame))
    ->Arg(int(Layout::oneInOrder))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    FrameRenderer::setCurrent(std::make_shared<LayerStackRenderer>(effectHooks(), transitionHook()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto& f = figures();
    std::printf(
        "\n%d cores; layouts: 0 four files in turn, 1 one file with the same cuts, 2 one file in order\n",
        usableProcessors());
    for (const auto& [layout, x] : f)
        std::printf("layout %d: decoded/output %.3f, %.1f ms per clip (wall), %.1f ms CPU per clip\n",
            int(layout), x.decodedPerOutput, x.msPerClip, x.cpuMsPerClip);
    const auto four = f.find(Layout::four);
    for (const Layout one : {Layout::oneSame, Layout::oneInOrder}) {
        const auto other = f.find(one);
        if (four != f.end() && other != f.end())
            std::printf("four files / layout %d: %.2f× the wall time per clip, %.2f× the CPU per clip\n",
                int(one), four->second.msPerClip / other->second.msPerClip,
                four->second.cpuMsPerClip / other->second.cpuMsPerClip);
    }
    return 0;
}
