// Export throughput and fidelity through the same Exporter the export queue runs, beside the
// ffmpeg program and melt doing the same work in the same run. Two modes:
//
//   tx_export_bench PROJECT.tavrix FORMAT OUTPUT [--speed PRESET] [--crf N]
//       exports a saved project headless (FORMAT is a format's name, "H.264 (MP4)", or its file
//       extension word: mp4, hevc, prores, prores4444, stems, png) and prints the seconds taken,
//       then "decoded video frames N" (0 when the decoders do not count);
//   tx_export_bench [--workloads=1,3] [--reps=N] [--media-dir=DIR [--prepare]] [benchmark flags]
//       makes its media from lavfi sources and times the workloads (all five unless picked), each
//       N times (3 unless given) as tavrix, the ffmpeg program and melt in turn, back to back:
//       B1 a 20 s 1080p30 H.264 clip exported unchanged; B2 the same with a colour grade
//       (brightness 0.05, contrast 1.1, saturation 1.2) and a box blur of radius 3; B3 a 640×360
//       picture-in-picture over a full-frame clip; B4 five clips joined by 1 s cross dissolves;
//       B5 a 4K clip exported at 1080p. All encode H.264 with x264 veryfast, crf 20, yuv420p.
//
// Every run is a child process (tavrix runs this program in its first mode), so that its wall
// time, processor time and peak resident memory are its own (wait4). The closing table gives per
// workload and program the median wall time, the peer's time over tavrix's (above 1: tavrix is
// faster), the cores kept busy ((user + system) / wall), the processor time per frame and over the
// ffmpeg program's (the floor of decoding and encoding alone, for B1), the peak memory, the PSNR per plane of
// tavrix's and melt's outputs against the ffmpeg program's, the frames tavrix decoded ("n/a" while
// the decoders do not count them), and the load average when the workload began.
//
// Like for like: B2's box blur is one pass of radius 3 on every side (the filter's own default
// would be two passes, luma_power 2); see kBoxBlur. B4's fades run plane by plane in 4:2:0, as
// the fade filter takes no 4:2:0 stream whole (see ffmpegArgs). The programs use the cores of the benchmark's
// own affinity: `taskset -c 2,3 build/bench/tx_export_bench` for the two-core figures,
// `taskset -c 2-5` for four.
//
// melt is a peer here, not something Tavrix uses: install it for measuring with
// `apt-get install -y melt` (Debian and Ubuntu); without it the melt column is skipped with a note.
#include "bench_support.h"
#include "effects/engines.h"
#include "model/app_folders.h"
#include "model/project.h"
#include "platform/image/filter.h"
#include "platform/media/decode_stats.h"
#include "render/exporter.h"
#include "render/frame_renderer.h"
#include "render/layer_stack_renderer.h"
#include "render_workloads.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sched.h>
#include <vector>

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

// The folder given with --media-dir, kept after the run; empty: the program's temporary folder.
QString& keptMediaDir()
{
    static QString dir;
    return dir;
}

// Where the sources, the workloads' projects and the outputs go.
QString mediaPath(const QString& name)
{
    return keptMediaDir().isEmpty() ? bench::mediaDir().filePath(name) : QDir(keptMediaDir()).filePath(name);
}

QString mediaFile(const char* name)
{
    return mediaPath(QString::fromUtf8(name));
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

// B2's grade and box blur as filter options, the same for the ffmpeg program and melt. The box blur
// is our engine's: one pass of a 7 × 7 box (radius 3 pixels) where the filter's default would run
// two (luma_power 2). Our blur works on full-resolution RGB, so the chroma meets a box 7 pixels wide,
// 3.5 samples of the half-size chroma planes; the filter counts its chroma radius in those samples
// and in whole ones, and radius 1 (3 samples, 6 pixels) is the nearest.
const QList<std::pair<QString, QString>> kGrade {
    {"brightness", "0.05"}, {"contrast", "1.1"}, {"saturation", "1.2"}};
const QList<std::pair<QString, QString>> kBoxBlur {
    {"luma_radius", "3"}, {"luma_power", "1"}, {"chroma_radius", "1"}, {"chroma_power", "1"}};

// B4's clips as (first source frame, frames): each clip runs one second past its 4 s slot, into
// the dissolve with the next; the last has nothing to dissolve into.
std::pair<int, int> b4Clip(int i)
{
    return {60 * i, i < 4 ? 150 : 120};
}

// The ffmpeg program's arguments for the same work.
QStringList ffmpegArgs(int n, const QString& out)
{
    const QStringList enc {"-c:v", "libx264", "-preset", "veryfast", "-crf", "20", "-pix_fmt", "yuv420p"};
    QStringList in;
    QString filter;
    const auto options = [](const QList<std::pair<QString, QString>>& list) {
        QStringList o;
        for (const auto& [k, v] : list)
            o << k + u'=' + v;
        return o.join(u':');
    };
    switch (n) {
    case 1:
        in = {"-i", mediaFile("hd.mp4")};
        break;
    case 2:
        in = {"-i", mediaFile("hd.mp4")};
        filter = QStringLiteral("[0:v]eq=%1,boxblur=%2[v]").arg(options(kGrade), options(kBoxBlur));
        break;
    case 3:
        in = {"-i", mediaFile("hd.mp4"), "-i", mediaFile("pip.mp4")};
        filter = QStringLiteral("[0:v][1:v]overlay=x=1240:y=680[v]");
        break;
    case 4: {
        // The fade takes no 4:2:0 pictures: given the stream whole, the program would carry every
        // frame's chroma up to 4:4:4 and back down, which neither tavrix nor melt does. Each plane
        // is faded on its own instead, with the same weights, and the planes merged again.
        in = {"-i", mediaFile("hd.mp4")};
        QStringList parts;
        for (int i = 0; i < 5; ++i) {
            const auto [first, frames] = b4Clip(i);
            parts << QStringLiteral("[0:v]trim=start=%1:duration=%2,setpts=PTS-STARTPTS,extractplanes=y+u+v"
                                    "[s%3y][s%3u][s%3v]")
                         .arg(first / 30)
                         .arg(frames / 30)
                         .arg(i);
        }
        for (const QChar plane : {u'y', u'u', u'v'}) {
            QString last = QStringLiteral("s0") + plane;
            for (int i = 1; i < 5; ++i) {
                const QString next = QStringLiteral("x%1").arg(i) + plane;
                parts << QStringLiteral("[%1][s%2%3]xfade=transition=fade:duration=1:offset=%4[%5]")
                             .arg(last)
                             .arg(i)
                             .arg(plane)
                             .arg(4 * i)
                             .arg(next);
                last = next;
            }
        }
        parts << QStringLiteral("[x4y][x4u][x4v]mergeplanes=0x001020:yuv420p[v]");
        filter = parts.join(u';');
        break;
    }
    case 5:
        in = {"-i", mediaFile("uhd.mp4")};
        filter = QStringLiteral("[0:v]scale=1920:1080[v]");
        break;
    }
    QStringList args = QStringList {"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + in;
    if (!filter.isEmpty())
        args << "-filter_complex" << filter << "-map"
             << "[v]";
    return args + enc + QStringList {"-an", out};
}

// melt's arguments for the same work: the 1080p30 profile (B5 scales the 4K source to it), the
// grade and blur through the same filters as the ffmpeg program, the picture-in-picture as a
// composite over the lower track, the dissolves as luma mixes without a luma file, and the same
// encoder settings. One rendering thread without frame dropping (real_time=-1) was melt's fastest
// here on 2 and on 4 cores; the decoders and x264 run their own threads.
QStringList meltArgs(int n, const QString& out)
{
    const QString hd = mediaFile("hd.mp4");
    const auto attached = [](const QString& filter, const QList<std::pair<QString, QString>>& list) {
        QStringList a {"-attach", "avfilter." + filter};
        for (const auto& [k, v] : list)
            a << "av." + k + u'=' + v;
        return a;
    };
    QStringList producers;
    switch (n) {
    case 1:
        producers = {hd};
        break;
    case 2:
        producers = QStringList {hd} + attached("eq", kGrade) + attached("boxblur", kBoxBlur);
        break;
    case 3:
        producers = {hd, "-track", mediaFile("pip.mp4"), "-transition", "composite", "a_track=0", "b_track=1",
            "geometry=1240/680:640x360:100"};
        break;
    case 4:
        for (int i = 0; i < 5; ++i) {
            const auto [first, frames] = b4Clip(i);
            producers << hd << QStringLiteral("in=%1").arg(first)
                      << QStringLiteral("out=%1").arg(first + frames - 1);
            if (i > 0)
                producers << "-mix"
                          << "30"
                          << "-mixer"
                          << "luma";
        }
        break;
    case 5:
        producers = {mediaFile("uhd.mp4")};
        break;
    }
    return QStringList {"-quiet", "-profile", "atsc_1080p_30"} + producers
        + QStringList {"-consumer", "avformat:" + out, "vcodec=libx264", "preset=veryfast", "crf=20",
            "pix_fmt=yuv420p", "an=1", "real_time=-1"};
}

constexpr int kRunTimeoutMs = 20 * 60 * 1000;

// The cores this process may run on (its affinity mask, so a taskset counts).
int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

QString loadAverage()
{
    double load[3] {};
    const int n = getloadavg(load, 3);
    return n == 3
        ? QStringLiteral("%1 %2 %3").arg(load[0], 0, 'f', 2).arg(load[1], 0, 'f', 2).arg(load[2], 0, 'f', 2)
        : QStringLiteral("unknown");
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// One program's runs of one workload, and their medians.
struct Runs {
    std::vector<bench::ChildRun> runs;

    double medianOf(double (*field)(const bench::ChildRun&)) const
    {
        std::vector<double> v;
        for (const auto& r : runs)
            v.push_back(field(r));
        return median(v);
    }
    double wall() const
    {
        return medianOf([](const bench::ChildRun& r) { return r.wallSeconds; });
    }
    double cores() const
    {
        return medianOf([](const bench::ChildRun& r) { return r.coresBusy(); });
    }
    double peakMB() const
    {
        return medianOf([](const bench::ChildRun& r) { return r.peakMB; });
    }
    double cpu() const
    {
        return medianOf([](const bench::ChildRun& r) { return r.cpuSeconds; });
    }
};

// Frames each workload writes.
double framesOf(int n)
{
    return (n == 5 ? kLength4K : kLength) * 30;
}

struct Row {
    Runs tavrix, ffmpeg, melt;
    std::optional<bench::Psnr> tavrixPsnr, meltPsnr; // against the ffmpeg program's output
    std::optional<std::uint64_t> decodedFrames; // by tavrix, when the decoders count them
    QString load; // when the workload started
    QStringList notes;
};

std::map<int, Row>& rows()
{
    static std::map<int, Row> r;
    return r;
}

int& repetitions()
{
    static int n = 3;
    return n;
}

QString meltProgram()
{
    static const QString path = QStandardPaths::findExecutable(QStringLiteral("melt"));
    return path;
}

// The last lines a failed child wrote, for the error message.
std::string tail(const QByteArray& text)
{
    const QList<QByteArray> lines = text.trimmed().split('\n');
    return lines.mid(std::max<qsizetype>(0, lines.size() - 3)).join(" / ").toStdString();
}

QString projectPath(int n)
{
    return mediaPath(QStringLiteral("b%1.tavrix").arg(n));
}

bool writeProject(int n)
{
    const auto encoded = Project::encode(workload(n));
    QFile file(projectPath(n));
    return encoded && file.open(QIODevice::WriteOnly) && file.write(*encoded) == encoded->size();
}

// Each workload's runs back to back and in turn (tavrix, ffmpeg, melt, then again), so that on a
// shared machine the three meet the same load; each run is a child process, measured alone.
void BM_Export(benchmark::State& state)
{
    const int n = int(state.range(0));
    if (!makeSources()) {
        state.SkipWithError("the ffmpeg program could not make the sources");
        return;
    }
    const QString projectFile = projectPath(n);
    if (!writeProject(n)) {
        state.SkipWithError("can't write the workload's project");
        return;
    }
    const auto outFile = [n](const char* who) {
        return mediaPath(QStringLiteral("%1-b%2.mp4").arg(QLatin1String(who)).arg(n));
    };
    // The export's black movies and other caches stay in the benchmark's own folder.
    const QStringList tavrixEnv {
        QStringLiteral("%1=%2").arg(QLatin1String(AppFolders::overrideVariable), mediaPath("support"))};

    Row& row = rows()[n];
    row = Row {};
    row.load = loadAverage();
    for (auto _ : state) {
        for (int rep = 0; rep < repetitions(); ++rep) {
            bench::ChildRun t = bench::runMeasured(QCoreApplication::applicationFilePath(),
                {projectFile, "mp4", outFile("tavrix"), "--speed", "veryfast", "--crf", "20"}, tavrixEnv,
                kRunTimeoutMs);
            if (!t.ok) {
                state.SkipWithError(("the export failed: " + tail(t.err)).c_str());
                return;
            }
            const QList<QByteArray> lines = t.out.trimmed().split('\n');
            if (lines.size() > 1 && lines[1].startsWith("decoded video frames ")) {
                const std::uint64_t frames = lines[1].mid(21).toULongLong();
                row.decodedFrames = frames > 0 ? std::optional(frames) : std::nullopt;
            }
            row.tavrix.runs.push_back(std::move(t));

            bench::ChildRun f = bench::runMeasured(
                "ffmpeg", bench::ffmpegAtLevel(ffmpegArgs(n, outFile("ffmpeg"))), {}, kRunTimeoutMs);
            if (!f.ok) {
                state.SkipWithError(("the ffmpeg program failed: " + tail(f.err)).c_str());
                return;
            }
            row.ffmpeg.runs.push_back(std::move(f));

            if (!meltProgram().isEmpty()) {
                bench::ChildRun m
                    = bench::runMeasured(meltProgram(), meltArgs(n, outFile("melt")), {}, kRunTimeoutMs);
                if (!m.ok) {
                    state.SkipWithError(("melt failed: " + tail(m.err)).c_str());
                    return;
                }
                row.melt.runs.push_back(std::move(m));
            }
        }
        state.SetIterationTime(row.tavrix.wall());
    }

    // Fidelity, outside the timing: both exports against the ffmpeg program's, which must have the
    // same number of frames for the figure to mean anything.
    constexpr int kProbeMs = 10 * 60 * 1000;
    const auto reference = bench::videoFrameCount(outFile("ffmpeg"), kProbeMs);
    const auto compare = [&](const char* who, std::optional<bench::Psnr>& psnr) {
        const auto frames = bench::videoFrameCount(outFile(who), kProbeMs);
        if (frames != reference)
            row.notes << QStringLiteral("%1 wrote %2 frames, the ffmpeg program %3")
                             .arg(QLatin1String(who))
                             .arg(frames.value_or(-1))
                             .arg(reference.value_or(-1));
        psnr = bench::psnrOf(outFile(who), outFile("ffmpeg"), kProbeMs);
    };
    compare("tavrix", row.tavrixPsnr);
    if (!row.melt.runs.empty())
        compare("melt", row.meltPsnr);

    const double frames = framesOf(n);
    state.counters["tavrix_s"] = row.tavrix.wall();
    state.counters["ffmpeg_s"] = row.ffmpeg.wall();
    state.counters["ffmpeg/tavrix"] = row.ffmpeg.wall() / row.tavrix.wall();
    if (!row.melt.runs.empty()) {
        state.counters["melt_s"] = row.melt.wall();
        state.counters["melt/tavrix"] = row.melt.wall() / row.tavrix.wall();
    }
    state.counters["fps"] = frames / row.tavrix.wall();
    state.counters["cores_busy"] = row.tavrix.cores();
    state.counters["cpu_ms_per_frame"] = 1000 * row.tavrix.cpu() / frames;
    state.counters["cpu_over_ffmpeg"] = row.tavrix.cpu() / row.ffmpeg.cpu();
}

void registerWorkloads(const std::vector<int>& which)
{
    for (const int n : which)
        benchmark::RegisterBenchmark("BM_Export", BM_Export)
            ->Arg(n)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
}

void printTable()
{
    const auto psnr = [](const std::optional<bench::Psnr>& p) {
        return p ? QStringLiteral("%1 %2 %3 %4")
                       .arg(p->average, 6, 'f', 2)
                       .arg(p->y, 6, 'f', 2)
                       .arg(p->u, 6, 'f', 2)
                       .arg(p->v, 6, 'f', 2)
                 : QStringLiteral("   n/a");
    };
    std::printf("\n%d cores usable, median of %d runs; ratio: the peer's time / tavrix's (above 1: tavrix "
                "is faster);\ncpu ms/f: processor time (user + system) per frame written; cpu ratio: the "
                "program's processor time / the ffmpeg program's;\nPSNR in dB against the ffmpeg program's "
                "output (average, Y, U, V); %s\n\n",
        usableCores(), repetitions(), qPrintable(bench::levelLine()));
    std::printf(
        "workload  program  wall s  ratio  cores busy  cpu ms/f  cpu ratio  peak MB    PSNR avg  Y      "
        "U      V      decoded frames\n");
    for (const auto& [n, row] : rows()) {
        if (row.tavrix.runs.empty())
            continue;
        const double frames = framesOf(n);
        const double floor = row.ffmpeg.runs.empty() ? 0 : row.ffmpeg.cpu();
        const auto cpuRatio = [floor](const Runs& r) { return floor > 0 ? r.cpu() / floor : 0.0; };
        std::printf("B%d        tavrix  %7.2f         %5.2f       %7.2f   %6.3f    %7.0f    %s  %s\n", n,
            row.tavrix.wall(), row.tavrix.cores(), 1000 * row.tavrix.cpu() / frames, cpuRatio(row.tavrix),
            row.tavrix.peakMB(), qPrintable(psnr(row.tavrixPsnr)),
            row.decodedFrames ? qPrintable(QString::number(*row.decodedFrames)) : "n/a");
        if (!row.ffmpeg.runs.empty())
            std::printf("          ffmpeg  %7.2f  %5.2f  %5.2f       %7.2f   %6.3f    %7.0f\n",
                row.ffmpeg.wall(), row.ffmpeg.wall() / row.tavrix.wall(), row.ffmpeg.cores(),
                1000 * row.ffmpeg.cpu() / frames, 1.0, row.ffmpeg.peakMB());
        if (!row.melt.runs.empty())
            std::printf("          melt    %7.2f  %5.2f  %5.2f       %7.2f   %6.3f    %7.0f    %s\n",
                row.melt.wall(), row.melt.wall() / row.tavrix.wall(), row.melt.cores(),
                1000 * row.melt.cpu() / frames, cpuRatio(row.melt), row.melt.peakMB(),
                qPrintable(psnr(row.meltPsnr)));
        else
            std::printf("          melt    skipped\n");
        std::printf("          load average at the start: %s\n", qPrintable(row.load));
        for (const QString& note : row.notes)
            std::printf("          note: %s\n", qPrintable(note));
    }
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
    std::printf("decoded video frames %llu\n", static_cast<unsigned long long>(DecodeStats::videoFrames()));
    return 0;
}

bool& prepareOnly()
{
    static bool only = false;
    return only;
}

// Takes this program's own flags out of argv: --workloads=1,3 (or "--workloads 1,3") picks the
// workloads, --reps=N the runs per program and workload, --media-dir=DIR makes the sources,
// projects and outputs in DIR and keeps them, and --prepare only makes the sources and the picked
// workloads' projects there (for profiling one export alone in the first mode:
// `perf record build/bench/tx_export_bench DIR/b1.tavrix mp4 out.mp4 --speed veryfast --crf 20`).
// False, with a message, on a bad value.
bool takeFlags(int& argc, char** argv, std::vector<int>& workloads)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        QString name = arg.section(u'=', 0, 0), value = arg.section(u'=', 1);
        if (name == QLatin1String("--prepare")) {
            prepareOnly() = true;
            continue;
        }
        if (name != QLatin1String("--workloads") && name != QLatin1String("--reps")
            && name != QLatin1String("--media-dir")) {
            argv[kept++] = argv[i];
            continue;
        }
        if (!arg.contains(u'=') && i + 1 < argc)
            value = QString::fromLocal8Bit(argv[++i]);
        if (name == QLatin1String("--media-dir")) {
            if (!QDir().mkpath(value)) {
                std::fprintf(stderr, "--media-dir: can't make \"%s\"\n", qPrintable(value));
                return false;
            }
            keptMediaDir() = QDir(value).absolutePath();
            continue;
        }
        bool ok = false;
        if (name == QLatin1String("--reps")) {
            repetitions() = value.toInt(&ok);
            if (!ok || repetitions() < 1) {
                std::fprintf(stderr, "--reps wants a count of at least 1, not \"%s\"\n", qPrintable(value));
                return false;
            }
            continue;
        }
        workloads.clear();
        for (const QString& w : value.split(u',', Qt::SkipEmptyParts)) {
            const int n = QString(w).remove(QChar(u'B'), Qt::CaseInsensitive).toInt(&ok);
            if (!ok || n < 1 || n > 5) {
                std::fprintf(stderr, "--workloads wants numbers from 1 to 5, not \"%s\"\n", qPrintable(w));
                return false;
            }
            workloads.push_back(n);
        }
        if (workloads.empty()) {
            std::fprintf(stderr, "--workloads wants at least one workload\n");
            return false;
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    installRenderer();
    if (argc > 1 && !QString::fromLocal8Bit(argv[1]).startsWith(QStringLiteral("--")))
        return exportProjectFile(app.arguments().mid(1));

    std::vector<int> workloads {1, 2, 3, 4, 5};
    if (!takeFlags(argc, argv, workloads))
        return 2;
    if (prepareOnly()) {
        if (!makeSources())
            return 1;
        for (const int n : workloads)
            if (!writeProject(n))
                return 1;
        std::printf("sources and projects in %s\n", qPrintable(mediaPath(QString())));
        return 0;
    }
    if (meltProgram().isEmpty())
        std::printf("melt is not installed: its column is skipped (apt-get install -y melt adds it)\n");
    std::printf("%d cores usable; load average %s; %s\n", usableCores(), qPrintable(loadAverage()),
        qPrintable(bench::levelLine()));
    registerWorkloads(workloads);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    return 0;
}
