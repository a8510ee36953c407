// A dressed edit exported against the floor of the same decoding and encoding, two ways:
//
//   six  (the default) 60 s of six 1080p30 clips of 10 s;
//   mixed 60 s (or --length, in whole clips) of clips of 15 s taking four kinds of source in turn: a
//         1080p30, a 720p25, a phone clip (1920×1080 stored with a 90° rotation matrix, shown
//         1080×1920) and a 3840×2160 clip, fitted into the 1080p frame as they come; at 180 s each
//         source has three clips, each continuing where the one before stopped.
//
// Each clip is under a three-engine colour look (split tone and a contrast curve, then vibrance or
// a vignette), with titles and cross dissolves, exported as H.264 (x264 veryfast, crf 20, yuv420p)
// through the Exporter the export queue runs. The floor is the ffmpeg program decoding the same
// sources and encoding the same output with the same settings and nothing in between (for the
// mixed sources, scaled, turned and padded into the frame and brought to 30 fps by its own
// filters): what no editor can go below. Each side runs as a child process (this program in its
// export mode for tavrix), three times in turn, and the table gives the medians of their processor
// time (user + system), wall time and peak resident memory. Goals: tavrix's processor time within
// 1.3 times the floor's, its peak within 600 MB whatever the length, and the peak of a long edit
// within 1.15 times that of the first length measured. Several lengths run one after another and
// close with one table; the mixed edit at 60 s, 180 s and 10 minutes, at the AVX2 level on two
// cores:
//
//   TX_CPU_LEVEL=v3 taskset -c 4,5 build/bench/tx_dressed_edit_bench --sources=mixed --lengths=60,180,600
//       [--reps=N] [--media-dir=DIR]
//
// (--length=S is one length.)
//
// The sources are made from lavfi pictures with the ffmpeg program (an argument list, never a
// shell) in the program's temporary folder, or in DIR (kept, and reused when already there).
#include "bench_support.h"
#include "model/project.h"
#include "platform/image/float_buffer_pool.h"
#include "platform/image/tile_arena.h"
#include "platform/media/decode_stats.h"
#include "platform/media/decoder_shelf.h"
#include "platform/media/picture_pool.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/video_stream_decoder.h"
#include "render/effect_hooks.h"
#include "render/exporter.h"
#include "render/frame_renderer.h"
#include "render/layer_stack_renderer.h"
#include "render/transition_hook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <mutex>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

using namespace tx;

constexpr int kRunTimeoutMs = 3600000;

// One source file: a lavfi picture, its stored size and rate, and a rotation tag (0: none).
struct SourceKind {
    const char* picture;
    int width, height, rate;
    int rotate;
    const char* name;
};

// Six pictures that keep every engine busy: moving patterns, gradients, noise.
const SourceKind kSix[] = {{"testsrc2", 1920, 1080, 30, 0, "six0"}, {"mandelbrot", 1920, 1080, 30, 0, "six1"},
    {"smptehdbars", 1920, 1080, 30, 0, "six2"}, {"life=mold=10:ratio=0.3", 1920, 1080, 30, 0, "six3"},
    {"cellauto=rule=110", 1920, 1080, 30, 0, "six4"}, {"gradients=speed=0.02", 1920, 1080, 30, 0, "six5"}};
// The mixed edit's sources: what a camera, an older camera, a phone held upright and a 4K camera give.
const SourceKind kMixed[] = {{"testsrc2", 1920, 1080, 30, 0, "hd"}, {"mandelbrot", 1280, 720, 25, 0, "sd"},
    {"gradients=speed=0.02", 1920, 1080, 30, 90, "phone"}, {"testsrc2", 3840, 2160, 30, 0, "uhd"}};

// Six sources: one clip of each, a sixth of the length apiece. Mixed: clips of 15 s taking the four
// sources in turn, each source's next clip continuing where its previous one stopped (60 s: one
// clip of each; 180 s: three of each).
struct Variant {
    bool mixed = false;
    double length = 60; // seconds of the edit, asked for
    static constexpr double kMixedClip = 15;

    int clips() const { return mixed ? std::max(4, int(length / kMixedClip)) : 6; }
    int sources() const { return mixed ? 4 : 6; }
    double clipLength() const { return mixed ? kMixedClip : length / 6; }
    double editLength() const { return clips() * clipLength(); }
    int source(int clip) const { return clip % sources(); }
    double inPoint(int clip) const { return clipLength() * (clip / sources()); }
    // Every clip of a source, and a second more for a dissolve out of the last.
    double sourceLength() const { return clipLength() * ((clips() + sources() - 1) / sources()) + 1; }
    const SourceKind& kind(int source) const { return mixed ? kMixed[source] : kSix[source]; }
};

// The folder given with --media-dir, kept after the run; empty: the program's temporary folder.
QString& keptMediaDir()
{
    static QString dir;
    return dir;
}

QString mediaPath(const QString& name)
{
    return keptMediaDir().isEmpty() ? bench::mediaDir().filePath(name) : QDir(keptMediaDir()).filePath(name);
}

QString sourceFile(const Variant& v, int i)
{
    return mediaPath(QStringLiteral("%1-%2s.mp4").arg(QLatin1String(v.kind(i).name)).arg(v.sourceLength()));
}

bool makeSources(const Variant& v)
{
    for (int i = 0; i < v.sources(); ++i) {
        const SourceKind& k = v.kind(i);
        const QString file = sourceFile(v, i);
        if (QFileInfo::exists(file))
            continue; // made by an earlier run into the kept folder
        const QString picture = QString::fromUtf8(k.picture);
        const QString sep = picture.contains(u'=') ? QStringLiteral(":") : QStringLiteral("=");
        const QString source
            = picture + sep + QStringLiteral("size=%1x%2:rate=%3").arg(k.width).arg(k.height).arg(k.rate);
        const QString made
            = k.rotate ? mediaPath(QStringLiteral("stored-%1").arg(file.section(u'/', -1))) : file;
        if (!bench::runFfmpeg(
                {"-f", "lavfi", "-i", source, "-t", QString::number(v.sourceLength()), "-c:v", "libx264",
                    "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", made},
                1800000))
            return false;
        // A phone's clip: the pictures as the sensor stores them and a matrix that turns them.
        if (k.rotate
            && (!bench::runFfmpeg({"-i", made, "-c", "copy", "-metadata:s:v:0",
                                      QStringLiteral("rotate=%1").arg(k.rotate), file},
                    600000)
                || !QFile::remove(made)))
            return false;
    }
    return true;
}

EffectInstance effect(const char* engine, QMap<QString, Keyframed> params)
{
    EffectInstance e;
    e.engine = QString::fromUtf8(engine);
    e.params = std::move(params);
    return e;
}

// The edit: the clips back to back on the main video track, every clip's source running a second
// past its end. Six sources: the third and the fifth clip dissolve in over a second from the clip
// before, a title lies over the first seconds and another near the end. Mixed: every second clip
// dissolves in, one title over the first seconds.
Project dressedEdit(const Variant& v)
{
    Project p;
    p.name = QStringLiteral("dressed");
    p.settings.width = 1920;
    p.settings.height = 1080;
    p.settings.fps = 30;
    for (int i = 0; i < v.sources(); ++i) {
        const SourceKind& k = v.kind(i);
        MediaItem m;
        m.url = QUrl::fromLocalFile(sourceFile(v, i));
        m.name = QString::fromUtf8(k.name);
        m.duration = v.sourceLength();
        m.hasVideo = true;
        m.size = k.rotate % 180 ? SizeD {double(k.height), double(k.width)}
                                : SizeD {double(k.width), double(k.height)};
        p.media.append(m);
    }
    double at = 0;
    for (int i = 0; i < v.clips(); ++i) {
        Clip c;
        c.mediaID = p.media[v.source(i)].id;
        c.start = at;
        c.inPoint = v.inPoint(i);
        c.duration = v.clipLength();
        if (v.mixed ? i % 2 == 1 : i == 2 || i == 4)
            c.transitionIn
                = TransitionInstance {QStringLiteral("t.cross-dissolve"), QStringLiteral("dissolve"), 1, {}};
        c.effects
            = {effect("splittone", {{"amt", Keyframed(0.3)}}), effect("curve", {{"amt", Keyframed(0.1)}}),
                i % 2 ? effect("vignette", {}) : effect("vibrance", {{"a", Keyframed(0.3)}})};
        at = c.start + c.duration;
        p.tracks[2].clips.append(c);
    }
    QList<double> titles {1.0};
    if (!v.mixed)
        titles.append(at - 6);
    for (const double start : titles) {
        Clip t;
        t.name = QStringLiteral("Title");
        t.kind = Clip::ClipKind::title;
        t.start = start;
        t.duration = 4;
        TitleSettings look;
        look.text = QStringLiteral("A Dressed Edit");
        t.title = look;
        p.tracks[0].clips.append(t);
    }
    return p;
}

// The floor: the same seconds of the sources decoded one after another (the mixed ones fitted into
// the frame as tavrix fits them: turned upright, scaled, padded, at 30 fps) and encoded as tavrix
// encodes them.
QStringList floorArgs(const Variant& v, const QString& out)
{
    QStringList args {"-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    QString filter;
    for (int i = 0; i < v.clips(); ++i) {
        args << "-ss" << QString::number(v.inPoint(i)) << "-t" << QString::number(v.clipLength()) << "-i"
             << sourceFile(v, v.source(i));
        if (v.mixed)
            filter += QStringLiteral("[%1:v]scale=1920:1080:force_original_aspect_ratio=decrease,"
                                     "pad=1920:1080:(ow-iw)/2:(oh-ih)/2,setsar=1,fps=30[f%1];")
                          .arg(i);
    }
    for (int i = 0; i < v.clips(); ++i)
        filter += v.mixed ? QStringLiteral("[f%1]").arg(i) : QStringLiteral("[%1:v]").arg(i);
    filter += QStringLiteral("concat=n=%1:v=1:a=0[v]").arg(v.clips());
    return args
        + QStringList {"-filter_complex", filter, "-map", "[v]", "-c:v", "libx264", "-preset", "veryfast",
            "-crf", "20", "-pix_fmt", "yuv420p", "-an", out};
}

// VmRSS of this process in MB, 0 when unreadable.
double residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// With TX_BENCH_MEMORY_TRACE set, a line a second on standard error while the export runs: resident
// memory and what the export's pools hold then.
class MemoryTrace {
public:
    MemoryTrace()
    {
        if (!qEnvironmentVariableIsSet("TX_BENCH_MEMORY_TRACE"))
            return;
        thread_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            for (int s = 0; !stop_; ++s) {
                const struct mallinfo2 heap = mallinfo2();
                std::fprintf(stderr,
                    "%3d s  rss %6.0f MB  heap %4.0f used %4.0f free %4.0f mapped MB  decoders %d (parked "
                    "%d, %4.0f "
                    "MB)  pictures %4.0f MB  floats %4.0f out %4.0f kept  tiles %4.0f MB\n",
                    s, residentMB(), double(heap.uordblks) / (1 << 20), double(heap.fordblks) / (1 << 20),
                    double(heap.hblkhd) / (1 << 20), VideoStreamDecoder::liveCount(),
                    DecoderShelf::shared().parkedCount(),
                    double(DecoderShelf::shared().parkedBytes()) / (1 << 20),
                    double(ff::pooledPictureBytes()) / (1 << 20),
                    double(FloatBufferPool::shared().handedOutBytes()) / (1 << 20),
                    double(FloatBufferPool::shared().keptBytes()) / (1 << 20),
                    double(TileArena::heldBytes()) / (1 << 20));
                changed_.wait_for(lock, std::chrono::seconds(1), [this] { return stop_; });
            }
        });
    }
    ~MemoryTrace()
    {
        if (!thread_.joinable())
            return;
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stop_ = false;
    std::thread thread_;
};

int exportMode(const QString& projectFile, const QString& out)
{
    const MemoryTrace trace;
    QFile file(projectFile);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const std::optional<Project> project = Project::decode(file.readAll());
    if (!project)
        return 1;
    Exporter::Settings settings;
    settings.build.cachesFolder = QFileInfo(projectFile).dir().filePath(QStringLiteral("caches"));
    settings.encoderSpeed = QStringLiteral("veryfast");
    settings.encoderQuality = 20;
    const auto error = Exporter::exportProject(*project, out, Exporter::Format::h264, {}, settings);
    if (error)
        std::fprintf(stderr, "export failed: %s\n", qPrintable(error->message));
    else
        std::printf("decoded video frames %llu, converted to BGRA %llu; decoded pictures made %zu, BGRA "
                    "frames made %llu\n",
            static_cast<unsigned long long>(DecodeStats::videoFrames()),
            static_cast<unsigned long long>(DecodeStats::bgraConversions()), ff::pooledPicturesMade(),
            static_cast<unsigned long long>(PixelBuffer::madeCount()));
    return error ? 1 : 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

// One length's medians, for the closing table.
struct LengthRow {
    QString tag;
    double frames = 0;
    double tavrixCpu = 0, tavrixWall = 0, tavrixPeak = 0;
    double floorCpu = 0, floorWall = 0, floorPeak = 0;
    QByteArray decoded;
};

// Makes the sources and the project of `variant` and runs both sides `reps` times in turn; none
// when a run failed. With prepareOnly, only makes them and prints the project's path.
std::optional<LengthRow> measure(const QString& program, const Variant& variant, int reps, bool prepareOnly)
{
    if (!makeSources(variant)) {
        std::fprintf(stderr, "the ffmpeg program could not make the sources\n");
        return std::nullopt;
    }
    LengthRow row;
    row.tag = QStringLiteral("%1-%2s").arg(variant.mixed ? "mixed" : "six").arg(variant.editLength());
    const QString projectFile = mediaPath(QStringLiteral("dressed-%1.tavrix").arg(row.tag));
    const std::optional<QByteArray> text = Project::encode(dressedEdit(variant));
    QFile file(projectFile);
    if (!text || !file.open(QIODevice::WriteOnly) || file.write(*text) != text->size())
        return std::nullopt;
    file.close();
    if (prepareOnly) {
        std::printf("%s\n", qPrintable(projectFile));
        return row;
    }

    double load[3] {};
    getloadavg(load, 3);
    std::printf("%s: %d cores usable; load average %.2f %.2f %.2f; %s\n", qPrintable(row.tag), usableCores(),
        load[0], load[1], load[2], qPrintable(bench::levelLine()));
    std::fflush(stdout);
    std::vector<double> cpu[2], wall[2], peak[2];
    for (int rep = 0; rep < reps; ++rep) {
        const bench::ChildRun t = bench::runMeasured(program,
            {"--export", projectFile, mediaPath(QStringLiteral("tavrix-%1.mp4").arg(row.tag))}, {},
            kRunTimeoutMs);
        const bench::ChildRun f = bench::runMeasured(QStringLiteral("ffmpeg"),
            bench::ffmpegAtLevel(floorArgs(variant, mediaPath(QStringLiteral("floor-%1.mp4").arg(row.tag)))),
            {}, kRunTimeoutMs);
        if (!t.ok || !f.ok) {
            std::fprintf(stderr, "a run failed: %s%s\n", t.err.constData(), f.err.constData());
            return std::nullopt;
        }
        row.decoded = t.out.trimmed();
        for (const auto& [side, run] : {std::pair {0, &t}, std::pair {1, &f}}) {
            cpu[side].push_back(run->cpuSeconds);
            wall[side].push_back(run->wallSeconds);
            peak[side].push_back(run->peakMB);
        }
    }
    row.frames = variant.editLength() * 30;
    row.tavrixCpu = median(cpu[0]);
    row.tavrixWall = median(wall[0]);
    row.tavrixPeak = median(peak[0]);
    row.floorCpu = median(cpu[1]);
    row.floorWall = median(wall[1]);
    row.floorPeak = median(peak[1]);
    return row;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    FrameRenderer::setCurrent(std::make_shared<LayerStackRenderer>(effectHooks(), transitionHook()));
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QStringLiteral("--export"))
        return exportMode(args[2], args[3]);
    int reps = 3;
    bool prepareOnly = false;
    bool mixed = false;
    std::vector<double> lengths {60};
    for (const QString& a : args.mid(1)) {
        const QString value = a.section(u'=', 1);
        if (a.startsWith(QStringLiteral("--reps=")))
            reps = std::max(1, value.toInt());
        else if (a == QStringLiteral("--sources=mixed"))
            mixed = true;
        else if (a.startsWith(QStringLiteral("--length=")) || a.startsWith(QStringLiteral("--lengths="))) {
            lengths.clear();
            for (const QString& l : value.split(u',', Qt::SkipEmptyParts))
                if (l.toDouble() >= 8)
                    lengths.push_back(l.toDouble());
            if (lengths.empty()) {
                std::fprintf(stderr, "--lengths wants seconds of at least 8\n");
                return 2;
            }
        } else if (a.startsWith(QStringLiteral("--media-dir=")) && QDir().mkpath(value))
            keptMediaDir() = QDir(value).absolutePath();
        else if (a == QStringLiteral("--prepare"))
            prepareOnly = true;
        else if (a != QStringLiteral("--sources=six")) {
            std::fprintf(stderr,
                "usage: tx_dressed_edit_bench [--sources=six|mixed] [--lengths=S[,S...]] [--reps=N] "
                "[--media-dir=DIR [--prepare]]\n");
            return 2;
        }
    }

    std::vector<LengthRow> rows;
    for (const double length : lengths) {
        Variant variant;
        variant.mixed = mixed;
        variant.length = length;
        const std::optional<LengthRow> row = measure(app.applicationFilePath(), variant, reps, prepareOnly);
        if (!row)
            return 1;
        rows.push_back(*row);
    }
    if (prepareOnly)
        return 0;

    std::printf(
        "\n%d cores usable; %s; medians of %d runs\n", usableCores(), qPrintable(bench::levelLine()), reps);
    std::printf("edit          frames  tavrix cpu s  floor cpu s  cpu ratio  cpu ms/f  wall s  floor wall s  "
                "peak MB  floor peak MB  peak / first\n");
    for (const LengthRow& r : rows) {
        const double ratio = r.floorCpu > 0 ? r.tavrixCpu / r.floorCpu : 0;
        const double growth = rows.front().tavrixPeak > 0 ? r.tavrixPeak / rows.front().tavrixPeak : 0;
        std::printf("%-12s %7.0f  %12.2f  %11.2f  %9.2f  %8.1f  %6.1f  %12.1f  %7.0f  %13.0f  %12.2f\n",
            qPrintable(r.tag), r.frames, r.tavrixCpu, r.floorCpu, ratio, r.tavrixCpu * 1000 / r.frames,
            r.tavrixWall, r.floorWall, r.tavrixPeak, r.floorPeak, growth);
    }
    std::printf("goals: cpu ratio at most 1.30, peak at most 600 MB at every length and within 1.15 of the "
                "first\n");
    for (const LengthRow& r : rows)
        std::printf("%s: tavrix %s\n", qPrintable(r.tag), r.decoded.constData());
    return 0;
}
