// Export throughput through the same Exporter the export queue runs, beside the ffmpeg program
// doing the same work in the same run. Two modes:
//
//   tx_export_bench PROJECT.tavrix FORMAT OUTPUT [--speed PRESET] [--crf N]
//       exports a saved project headless (FORMAT is a format's name, "H.264 (MP4)", or its file
//       extension word: mp4, hevc, prores, prores4444, stems, png) and prints the seconds taken;
//   tx_export_bench [benchmark flags]
//       makes its media from lavfi sources and times five workloads, each as "tavrix" and
//       "ffmpeg", then prints the ffmpeg/tavrix time ratio (1 is parity, the target is ≥ 0.8):
//       B1 a 20 s 1080p30 H.264 clip exported unchanged; B2 the same with a colour grade and a box
//       blur of radius 3; B3 a 640×360 picture-in-picture over a full-frame clip; B4 five clips
//       joined by 1 s cross dissolves; B5 a 4K clip exported at 1080p. All encode H.264 with x264
//       veryfast, crf 20. Run under `taskset -c 0,1` for the two-core figures.
#include "bench_support.h"
#include "effects/engines.h"
#include "model/project.h"
#include "platform/image/filter.h"
#include "platform/media/decode_stats.h"
#include "render/exporter.h"
#include "render/frame_renderer.h"
#include "render/layer_stack_renderer.h"
#include "render_workloads.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sys/resource.h>

namespace {

using namespace tx;

constexpr double kLength = 20; // seconds of every workload but B5
constexpr double kLength4K = 10;

// The layer stack with the effect catalogue and a plain dissolve for every transition.
void installRenderer()
{
    ClipLayer::EffectHooks effects;
    effects.render
        = [](const QString& id, const Image& in, const ClipLayer::EffectContext& c) -> std::optional<Image> {
        const Engine* engine = Engines::find(id.toStdString());
        if (!engine)
            return std::nullopt;
        RenderContext::Params params;
        for (auto it = c.p.begin(); it != c.p.end(); ++it)
            params[it.key().toStdString()] = it.value();
        return engine->render(in,
            RenderContext(c.t, {double(c.size.width()), double(c.size.height())}, std::move(params),
                c.mediaID, c.sourceTime));
    };
    effects.isFullFrame
        = [](const QString& id) { return Engines::fullFrameIDs().count(id.toStdString()) > 0; };
    const LayerStackRenderer::TransitionHook dissolve
        = [](const QString&, const Image& from, const Image& to, double p, QSize,
              const QMap<QString, double>&) -> std::optional<Image> {
        return Filter::apply(
            "CIDissolveTransition", {{"inputImage", from}, {"inputTargetImage", to}, {"inputTime", p}});
    };
    FrameRenderer::setCurrent(std::make_shared<LayerStackRenderer>(effects, dissolve));
}

Exporter::Settings benchSettings()
{
    Exporter::Settings s;
    s.build.cachesFolder = bench::mediaDir().filePath("caches");
    s.encoderSpeed = QStringLiteral("veryfast");
    s.encoderQuality = 20;
    return s;
}

QString mediaFile(const char* name)
{
    return bench::mediaDir().filePath(QString::fromUtf8(name));
}

// The sources, made once per run.
bool makeSources()
{
    static const bool made = [] {
        const QStringList h264 {
            "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p"};
        return bench::runFfmpeg(
                   QStringList {"-f", "lavfi", "-i",
                       QStringLiteral("testsrc2=size=1920x1080:rate=30:duration=%1").arg(kLength)}
                       + h264 + QStringList {mediaFile("hd.mp4")},
                   600000)
            && bench::runFfmpeg(
                QStringList {"-f", "lavfi", "-i",
                    QStringLiteral("mandelbrot=size=640x360:rate=30,trim=duration=%1").arg(kLength)}
                    + h264 + QStringList {mediaFile("pip.mp4")},
                600000)
            && bench::runFfmpeg(
                QStringList {"-f", "lavfi", "-i",
                    QStringLiteral("testsrc2=size=3840x2160:rate=30:duration=%1").arg(kLength4K)}
                    + h264 + QStringList {mediaFile("uhd.mp4")},
                600000);
    }();
    return made;
}

MediaItem item(const char* file, int w, int h, double duration)
{
    MediaItem m;
    m.url = QUrl::fromLocalFile(mediaFile(file));
    m.name = QString::fromUtf8(file);
    m.duration = duration;
    m.hasVideo = true;
    m.size = {double(w), double(h)};
    return m;
}

Clip clipOf(const MediaItem& m, double start, double duration, double inPoint = 0)
{
    Clip c;
    c.mediaID = m.id;
    c.start = start;
    c.duration = duration;
    c.inPoint = inPoint;
    return c;
}

Project hdProject()
{
    Project p;
    p.name = QStringLiteral("bench");
    p.settings.width = 1920;
    p.settings.height = 1080;
    p.settings.fps = 30;
    return p;
}

Project workload(int n)
{
    Project p = hdProject();
    const MediaItem hd = item("hd.mp4", 1920, 1080, kLength);
    p.media = {hd};
    switch (n) {
    case 1:
        p.tracks[2].clips = {clipOf(hd, 0, kLength)};
        break;
    case 2: {
        Clip c = clipOf(hd, 0, kLength);
        c.effects = bench::gradeAndBoxBlur();
        p.tracks[2].clips = {c};
        break;
    }
    case 3: {
        const MediaItem pip = item("pip.mp4", 640, 360, kLength);
        p.media.append(pip);
        Clip small = clipOf(pip, 0, kLength);
        // A third of the frame (640×360), 40 px from the bottom-right corner; pixels from the
        // frame's centre, y up.
        small.transform.scale = Keyframed(1.0 / 3.0);
        small.transform.x = Keyframed(960 - 320 - 40);
        small.transform.y = Keyframed(-(540 - 180 - 40));
        p.tracks[1].clips = {small};
        p.tracks[2].clips = {clipOf(hd, 0, kLength)};
        break;
    }
    case 4: {
        QList<Clip> clips;
        for (int i = 0; i < 5; ++i) {
            Clip c = clipOf(hd, 4.0 * i, 4, 2.0 * i);
            if (i > 0)
                c.transitionIn = TransitionInstance {
                    QStringLiteral("t.cross-dissolve"), QStringLiteral("dissolve"), 1, {}};
            clips.append(c);
        }
        p.tracks[2].clips = clips;
        break;
    }
    case 5: {
        const MediaItem uhd = item("uhd.mp4", 3840, 2160, kLength4K);
        p.media = {uhd};
        p.tracks[2].clips = {clipOf(uhd, 0, kLength4K)};
        break;
    }
    }
    return p;
}

// The ffmpeg program's arguments for the same work.
QStringList ffmpegArgs(int n, const QString& out)
{
    const QStringList enc {"-c:v", "libx264", "-preset", "veryfast", "-crf", "20", "-pix_fmt", "yuv420p"};
    QStringList in;
    QString filter;
    switch (n) {
    case 1:
        in = {"-i", mediaFile("hd.mp4")};
        break;
    case 2:
        in = {"-i", mediaFile("hd.mp4")};
        filter = QStringLiteral("[0:v]eq=brightness=0.05:contrast=1.1:saturation=1.2,boxblur=3[v]");
        break;
    case 3:
        in = {"-i", mediaFile("hd.mp4"), "-i", mediaFile("pip.mp4")};
        filter = QStringLiteral("[0:v][1:v]overlay=x=1240:y=680[v]");
        break;
    case 4: {
        in = {"-i", mediaFile("hd.mp4")};
        QStringList parts;
        for (int i = 0; i < 5; ++i)
            parts << QStringLiteral("[0:v]trim=start=%1:duration=%2,setpts=PTS-STARTPTS[s%3]")
                         .arg(2 * i)
                         .arg(i < 4 ? 5 : 4)
                         .arg(i);
        QString last = QStringLiteral("s0");
        for (int i = 1; i < 5; ++i) {
            const QString next = i == 4 ? QStringLiteral("v") : QStringLiteral("x%1").arg(i);
            parts << QStringLiteral("[%1][s%2]xfade=transition=fade:duration=1:offset=%3[%4]")
                         .arg(last)
                         .arg(i)
                         .arg(4 * i)
                         .arg(next);
            last = next;
        }
        filter = parts.join(u';');
        break;
    }
    case 5:
        in = {"-i", mediaFile("uhd.mp4")};
        filter = QStringLiteral("[0:v]scale=1920:1080[v]");
        break;
    }
    QStringList args = in;
    if (!filter.isEmpty())
        args << "-filter_complex" << filter << "-map"
             << "[v]";
    return args + enc + QStringList {"-an", out};
}

// Processor seconds (user and system) of this process, or of its finished children.
double cpuSeconds(int who)
{
    rusage u {};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
        + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

std::map<int, std::pair<double, double>>& seconds() // workload: (tavrix, ffmpeg)
{
    static std::map<int, std::pair<double, double>> s;
    return s;
}

void BM_Tavrix(benchmark::State& state)
{
    const int n = int(state.range(0));
    if (!makeSources()) {
        state.SkipWithError("the ffmpeg program could not make the sources");
        return;
    }
    const Project p = workload(n);
    const QString out = bench::mediaDir().filePath(QStringLiteral("tavrix-b%1.mp4").arg(n));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const double cpu0 = cpuSeconds(RUSAGE_SELF);
        const std::uint64_t decoded0 = DecodeStats::videoFrames();
        const auto error = Exporter::exportProject(p, out, Exporter::Format::h264, {}, benchSettings());
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.counters["cpu_s"] = cpuSeconds(RUSAGE_SELF) - cpu0;
        state.counters["decoded_frames"] = double(DecodeStats::videoFrames() - decoded0);
        state.SetIterationTime(s);
        if (error) {
            state.SkipWithError(error->message.toStdString().c_str());
            return;
        }
        seconds()[n].first = s;
    }
    state.counters["fps"] = (n == 5 ? kLength4K : kLength) * 30 / seconds()[n].first;
}

void BM_Ffmpeg(benchmark::State& state)
{
    const int n = int(state.range(0));
    if (!makeSources()) {
        state.SkipWithError("the ffmpeg program could not make the sources");
        return;
    }
    const QString out = bench::mediaDir().filePath(QStringLiteral("ffmpeg-b%1.mp4").arg(n));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const double cpu0 = cpuSeconds(RUSAGE_CHILDREN);
        const bool ok = bench::runFfmpeg(ffmpegArgs(n, out), 1200000);
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.counters["cpu_s"] = cpuSeconds(RUSAGE_CHILDREN) - cpu0;
        state.SetIterationTime(s);
        if (!ok) {
            state.SkipWithError("the ffmpeg program failed");
            return;
        }
        seconds()[n].second = s;
    }
    state.counters["fps"] = (n == 5 ? kLength4K : kLength) * 30 / seconds()[n].second;
}

// Each workload's two runs back to back, so that on a shared machine both meet the same load.
void registerWorkloads()
{
    for (int n = 1; n <= 5; ++n)
        for (const auto& [name, fn] :
            {std::pair {"BM_Tavrix", &BM_Tavrix}, std::pair {"BM_Ffmpeg", &BM_Ffmpeg}})
            benchmark::RegisterBenchmark(name, fn)->Arg(n)->Iterations(1)->UseManualTime()->Unit(
                benchmark::kSecond);
}

std::optional<Exporter::Format> formatNamed(const QString& text)
{
    if (auto f = Exporter::formatFromRaw(text))
        return f;
    const std::map<QString, Exporter::Format> words {{"mp4", Exporter::Format::h264},
        {"h264", Exporter::Format::h264}, {"hevc", Exporter::Format::hevc},
        {"prores", Exporter::Format::prores}, {"prores4444", Exporter::Format::prores4444},
        {"stems", Exporter::Format::stems}, {"png", Exporter::Format::pngSequence}};
    const auto it = words.find(text.toLower());
    return it == words.end() ? std::nullopt : std::optional(it->second);
}

int exportProjectFile(const QStringList& args)
{
    if (args.size() < 3) {
        std::fprintf(
            stderr, "usage: tx_export_bench PROJECT.tavrix FORMAT OUTPUT [--speed PRESET] [--crf N]\n");
        return 2;
    }
    QFile file(args[0]);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "can't read %s\n", qPrintable(args[0]));
        return 1;
    }
    QString why;
    const std::optional<Project> project = Project::decode(file.readAll(), &why);
    if (!project) {
        std::fprintf(stderr, "not a project: %s\n", qPrintable(why));
        return 1;
    }
    const std::optional<Exporter::Format> format = formatNamed(args[1]);
    if (!format) {
        std::fprintf(stderr, "unknown format: %s\n", qPrintable(args[1]));
        return 2;
    }
    Exporter::Settings settings;
    for (qsizetype i = 3; i + 1 < args.size(); i += 2) {
        if (args[i] == "--speed")
            settings.encoderSpeed = args[i + 1];
        else if (args[i] == "--crf")
            settings.encoderQuality = args[i + 1].toInt();
    }
    QElapsedTimer t;
    t.start();
    const auto error = Exporter::exportProject(*project, args[2], *format, {}, settings);
    if (error) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(error->message));
        return 1;
    }
    std::printf("%.3f\n", double(t.nsecsElapsed()) / 1e9);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    installRenderer();
    if (argc > 1 && !QString::fromLocal8Bit(argv[1]).startsWith(QStringLiteral("--")))
        return exportProjectFile(app.arguments().mid(1));

    registerWorkloads();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nworkload   tavrix s   ffmpeg s   throughput ratio (ffmpeg time / tavrix time)\n");
    for (const auto& [n, s] : seconds())
        if (s.first > 0 && s.second > 0)
            std::printf("B%d        %8.2f   %8.2f   %.2f\n", n, s.first, s.second, s.second / s.first);
    return 0;
}
