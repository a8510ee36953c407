// Memory of a movie export against the number of clips on its timeline: 120 s of 640×360 @30 with
// sound, cut into 48 clips or into 500 clips of 0.24 s, all on one track, H.264 (x264 ultrafast)
// through the same Exporter the export queue runs. Two layouts of the sources: every clip cut from
// one long recording ("one"), and every clip from a file of its own ("own", 500 files).
//
// Each run starts with two small exports, so that what the first export of a process sets up once
// (libraries paged in, decoding threads, encoder tables) is not counted. Counters, in MB of
// /proc/self/status: start_MB (VmRSS before the export), peak_MB (VmHWM, reset just before the
// export through /proc/self/clear_refs), end_MB (VmRSS once the export has returned), and
// peak_over_start_MB and end_over_start_MB. The summary compares the 500-clip peaks with the
// 48-clip ones (target: within 50 MB) and each end with its start (target: within 50 MB).
//
//   tx_export_memory_bench [benchmark flags]
//
// Two more at full HD, with the inputs and settings of tx_export_bench (a 20 s 1080p30 clip, x264
// veryfast crf 20): "plain" exports it unchanged, "graded" with a colour grade and a box blur. Their
// warm-up exports are 1 s of the same work; fresh_MB is VmRSS before any export, so end_over_fresh_MB
// is what a process that has exported keeps.
//
// Two more with the bounds an export keeps whatever the edit's length and the frame's size:
// "clips/30" exports 30 plain 1080p30 clips of 2 s, each from a file of its own, back to back (x264
// veryfast crf 20; goal: peak under 500 MB, as for one long clip), and "8k" 60 frames of a
// 7680×4320 clip under a Gaussian and a box blur (goal: peak under 2.5 GB). Of the 8K peak, the
// encoder's own pictures take about 1.5 GB: above 4K x264 threads over slices and looks three
// pictures ahead (with its defaults, as the ffmpeg program runs it, it alone peaks at 3.2 GB).
//
// For figures free of what an earlier export in the same process left, run one workload per
// process: --benchmark_filter='BM_ExportMemory/own/clips:500/' or 'BM_ExportMemory1080p/graded'. The peaks of
// the own-file layout vary by some tens of MB from run to run (every clip opens a decoder with threads of its
// own, and the allocator's per-thread arenas keep what those threads freed until the export ends): compare
// medians of a few runs.
#include "bench_support.h"
#include "model/project.h"
#include "platform/media/decoding_pool.h"
#include "platform/sys/processors.h"
#include "render/effect_hooks.h"
#include "render/exporter.h"
#include "render/frame_renderer.h"
#include "render/layer_stack_renderer.h"
#include "render/transition_hook.h"
#include "render_workloads.h"

#include <QFile>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace {

using namespace tx;

constexpr double kLength = 120; // timeline seconds
constexpr double kOwnFileLength = 1; // seconds of each clip's own file
constexpr int kMostClips = 500;
constexpr double kHdLength = 20; // seconds of the full-HD clip

// A field of /proc/self/status in MB (its values are in kB); 0 when missing.
double statusMB(const std::string& key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::stod(line.substr(key.size() + 1)) / 1024.0;
    return 0;
}

// Starts VmHWM again from the present RSS.
bool resetPeak()
{
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
    f.flush();
    return bool(f);
}

QString mediaFile(const QString& name)
{
    return bench::mediaDir().filePath(name);
}

QString ownFile(int i)
{
    return mediaFile(QStringLiteral("clip%1.mp4").arg(i));
}

QStringList lavfi(double seconds)
{
    return {"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=640x360:rate=30:duration=%1").arg(seconds),
        "-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds),
        "-ac", "2", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "30", "-c:a",
        "aac", "-shortest"};
}

// The long recording and, for the own-file layout, one file per clip (copies of one short file).
bool makeSources()
{
    static const bool made = [] {
        if (!bench::runFfmpeg(lavfi(kLength) + QStringList {mediaFile("long.mp4")}, 600000)
            || !bench::runFfmpeg(lavfi(kOwnFileLength) + QStringList {ownFile(0)}, 600000))
            return false;
        for (int i = 1; i < kMostClips; ++i)
            if (!QFile::copy(ownFile(0), ownFile(i)))
                return false;
        return true;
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
    m.hasAudio = true;
    m.size = {640, 360};
    return m;
}

// `clips` clips filling the first `length` seconds of the timeline back to back.
Project project(int clips, bool ownFiles, double length)
{
    Project p;
    p.name = QStringLiteral("memory");
    p.settings.width = 640;
    p.settings.height = 360;
    p.settings.fps = 30;
    const double each = length / clips;
    const MediaItem recording = item(mediaFile("long.mp4"), kLength);
    if (!ownFiles)
        p.media = {recording};
    QList<Clip> list;
    for (int i = 0; i < clips; ++i) {
        Clip c;
        if (ownFiles) {
            const MediaItem own = item(ownFile(i), kOwnFileLength);
            p.media.append(own);
            c.mediaID = own.id;
        } else {
            c.mediaID = recording.id;
            c.inPoint = each * i;
        }
        c.start = each * i;
        c.duration = each;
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

struct Measured {
    double start = 0, peak = 0, end = 0;
};

// One export of p measured: resident memory before, at the peak and after. None (and the
// benchmark skipped with the reason) when the peak can't be reset or the export fails.
std::optional<Measured> measureExport(
    benchmark::State& state, const Project& p, const QString& out, const Exporter::Settings& settings)
{
    Measured m;
    m.start = statusMB("VmRSS");
    if (!resetPeak()) {
        state.SkipWithError("the peak RSS can't be reset here (/proc/self/clear_refs)");
        return std::nullopt;
    }
    const auto error = Exporter::exportProject(p, out, Exporter::Format::h264, {}, settings);
    m.peak = statusMB("VmHWM");
    m.end = statusMB("VmRSS");
    if (error) {
        state.SkipWithError(error->message.toStdString().c_str());
        return std::nullopt;
    }
    return m;
}

std::map<std::pair<bool, int>, Measured>& measured() // (own files, clips)
{
    static std::map<std::pair<bool, int>, Measured> m;
    return m;
}

// VmRSS before the first export of the process.
double freshMB()
{
    static const double mb = statusMB("VmRSS");
    return mb;
}

bool makeHdSource()
{
    static const bool made = bench::runFfmpeg(
        {"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=1920x1080:rate=30:duration=%1").arg(kHdLength),
            "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p",
            mediaFile("hd.mp4")},
        600000);
    return made;
}

// One clip of a silent file of `mediaLength` seconds and `size` on its own for `length` seconds, in
// a 30 fps frame of the same size, under `effects`.
Project oneClipProject(
    const QString& file, double mediaLength, QSize size, double length, QList<EffectInstance> effects)
{
    Project p;
    p.name = QStringLiteral("memory");
    p.settings.width = size.width();
    p.settings.height = size.height();
    p.settings.fps = 30;
    MediaItem m = item(file, mediaLength);
    m.hasAudio = false;
    m.size = {double(size.width()), double(size.height())};
    p.media = {m};
    Clip c;
    c.mediaID = m.id;
    c.duration = length;
    c.effects = std::move(effects);
    p.tracks[2].clips = {c};
    return p;
}

// The full-HD clip on its own for `length` seconds, unchanged or graded and blurred.
Project hdProject(bool graded, double length)
{
    return oneClipProject(mediaFile("hd.mp4"), kHdLength, {1920, 1080}, length,
        graded ? bench::gradeAndBoxBlur() : QList<EffectInstance> {});
}

Exporter::Settings hdSettings()
{
    Exporter::Settings s;
    s.build.cachesFolder = mediaFile("caches");
    s.encoderSpeed = QStringLiteral("veryfast");
    s.encoderQuality = 20;
    return s;
}

std::map<bool, std::pair<Measured, double>>& measuredHd() // graded: (figures, fresh)
{
    static std::map<bool, std::pair<Measured, double>> m;
    return m;
}

void BM_ExportMemory1080p(benchmark::State& state)
{
    const bool graded = state.range(0) != 0;
    const double fresh = freshMB();
    if (!makeHdSource()) {
        state.SkipWithError("the ffmpeg program could not make the source");
        return;
    }
    const QString out = mediaFile("out-hd.mp4");
    for (int i = 0; i < 2; ++i)
        Exporter::exportProject(hdProject(graded, 1), out, Exporter::Format::h264, {}, hdSettings());

    const Project p = hdProject(graded, kHdLength);
    for (auto _ : state) {
        const std::optional<Measured> measuredExport = measureExport(state, p, out, hdSettings());
        if (!measuredExport)
            return;
        const Measured& m = *measuredExport;
        state.counters["fresh_MB"] = fresh;
        state.counters["start_MB"] = m.start;
        state.counters["peak_MB"] = m.peak;
        state.counters["end_MB"] = m.end;
        state.counters["end_over_fresh_MB"] = m.end - fresh;
        measuredHd()[graded] = {m, fresh};
    }
}

constexpr int kHdClips = 30;
constexpr double kHdClipLength = 2;

QString hdClipFile(int i)
{
    return mediaFile(QStringLiteral("hdclip%1.mp4").arg(i));
}

// One 2 s 1080p file and copies of it, one per clip.
bool makeHdClips()
{
    static const bool made = [] {
        if (!bench::runFfmpeg(
                {"-f", "lavfi", "-i",
                    QStringLiteral("testsrc2=size=1920x1080:rate=30:duration=%1").arg(kHdClipLength), "-c:v",
                    "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", hdClipFile(0)},
                600000))
            return false;
        for (int i = 1; i < kHdClips; ++i)
            if (!QFile::copy(hdClipFile(0), hdClipFile(i)))
                return false;
        return true;
    }();
    return made;
}

// The first `clips` files back to back, each clip its file's whole length.
Project hdClipsProject(int clips)
{
    Project p;
    p.name = QStringLiteral("memory");
    p.settings.width = 1920;
    p.settings.height = 1080;
    p.settings.fps = 30;
    QList<Clip> list;
    for (int i = 0; i < clips; ++i) {
        MediaItem m = item(hdClipFile(i), kHdClipLength);
        m.hasAudio = false;
        m.size = {1920, 1080};
        p.media.append(m);
        Clip c;
        c.mediaID = m.id;
        c.start = kHdClipLength * i;
        c.duration = kHdClipLength;
        list.append(c);
    }
    p.tracks[2].clips = list;
    return p;
}

constexpr double k8kLength = 2; // 60 frames

bool make8kSource()
{
    static const bool made = bench::runFfmpeg(
        {"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=7680x4320:rate=30:duration=%1").arg(k8kLength),
            "-c:v", "libx264", "-preset", "ultrafast", "-crf", "18", "-pix_fmt", "yuv420p",
            mediaFile("8k.mp4")},
        1200000);
    return made;
}

// The 8K clip for `length` seconds under a Gaussian blur and a box blur, in an 8K frame.
Project project8k(double length)
{
    EffectInstance gauss;
    gauss.engine = QStringLiteral("gauss");
    gauss.params = {{"r", Keyframed(8)}};
    EffectInstance box;
    box.engine = QStringLiteral("box");
    box.params = {{"r", Keyframed(3)}};
    return oneClipProject(mediaFile("8k.mp4"), k8kLength, {7680, 4320}, length, {gauss, box});
}

// Peaks of the bounded workloads, by name.
std::map<std::string, Measured>& measuredBounded()
{
    static std::map<std::string, Measured> m;
    return m;
}

void BM_ExportMemoryBounded(benchmark::State& state)
{
    const bool eightK = state.range(0) != 0;
    if (!(eightK ? make8kSource() : makeHdClips())) {
        state.SkipWithError("the ffmpeg program could not make the sources");
        return;
    }
    const QString out = mediaFile("out-bounded.mp4");
    // Warm-ups of the same kind of work, a few frames long.
    for (int i = 0; i < 2; ++i)
        Exporter::exportProject(
            eightK ? project8k(0.2) : hdClipsProject(2), out, Exporter::Format::h264, {}, hdSettings());
    const Project p = eightK ? project8k(k8kLength) : hdClipsProject(kHdClips);
    for (auto _ : state) {
        const std::optional<Measured> measuredExport = measureExport(state, p, out, hdSettings());
        if (!measuredExport)
            return;
        const Measured& m = *measuredExport;
        state.counters["start_MB"] = m.start;
        state.counters["peak_MB"] = m.peak;
        state.counters["end_MB"] = m.end;
        measuredBounded()[eightK ? "8k (goal: peak under 2560 MB)" : "clips/30 (goal: peak under 500 MB)"]
            = m;
    }
}

void BM_ExportMemory(benchmark::State& state)
{
    const int clips = int(state.range(0));
    const bool ownFiles = state.range(1) != 0;
    if (!makeSources()) {
        state.SkipWithError("the ffmpeg program could not make the sources");
        return;
    }
    const QString out = mediaFile("out.mp4");
    for (int i = 0; i < 2; ++i)
        Exporter::exportProject(project(4, ownFiles, 1), out, Exporter::Format::h264, {}, settings());

    const Project p = project(clips, ownFiles, kLength);
    for (auto _ : state) {
        const std::optional<Measured> measuredExport = measureExport(state, p, out, settings());
        if (!measuredExport)
            return;
        const Measured& m = *measuredExport;
        state.counters["start_MB"] = m.start;
        state.counters["peak_MB"] = m.peak;
        state.counters["end_MB"] = m.end;
        state.counters["peak_over_start_MB"] = m.peak - m.start;
        state.counters["end_over_start_MB"] = m.end - m.start;
        measured()[{ownFiles, clips}] = m;
    }
}

void registerWorkloads()
{
    for (const int own : {0, 1})
        for (const int clips : {48, kMostClips})
            benchmark::RegisterBenchmark(own ? "BM_ExportMemory/own" : "BM_ExportMemory/one", BM_ExportMemory)
                ->Args({clips, own})
                ->ArgNames({"clips", "own"})
                ->Iterations(1)
                ->UseRealTime()
                ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("BM_ExportMemoryBounded/clips/30", BM_ExportMemoryBounded)
        ->Arg(0)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("BM_ExportMemoryBounded/8k", BM_ExportMemoryBounded)
        ->Arg(1)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);
    for (const int graded : {0, 1})
        benchmark::RegisterBenchmark(
            graded ? "BM_ExportMemory1080p/graded" : "BM_ExportMemory1080p/plain", BM_ExportMemory1080p)
            ->Arg(graded)
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kSecond);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    freshMB();
    FrameRenderer::setCurrent(std::make_shared<LayerStackRenderer>(effectHooks(), transitionHook()));
    registerWorkloads();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (const auto& [graded, r] : measuredHd())
        std::printf(
            "\n1080p %s: fresh %.1f MB, start %.1f MB, peak %.1f MB, end %.1f MB (end - fresh %.1f MB)\n",
            graded ? "graded" : "plain", r.second, r.first.start, r.first.peak, r.first.end,
            r.first.end - r.second);
    for (const auto& [name, m] : measuredBounded())
        std::printf("\n%s: start %.1f MB, peak %.1f MB, end %.1f MB\n", name.c_str(), m.start, m.peak, m.end);
    if (measured().empty())
        return 0;
    std::printf("\n%d cores\nsources  clips  start MB  peak MB  end MB  end-start MB\n", usableProcessors());
    for (const auto& [key, m] : measured())
        std::printf("%-7s  %5d  %8.1f  %7.1f  %6.1f  %12.1f\n", key.first ? "own" : "one", key.second,
            m.start, m.peak, m.end, m.end - m.start);
    for (const bool own : {false, true}) {
        const auto few = measured().find({own, 48});
        const auto many = measured().find({own, kMostClips});
        if (few != measured().end() && many != measured().end())
            std::printf("%s: peak of %d clips - peak of 48 clips = %.1f MB\n", own ? "own" : "one",
                kMostClips, many->second.peak - few->second.peak);
    }
    return 0;
}
