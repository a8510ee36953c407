// A dressed edit exported against the floor of the same decoding and encoding: 60 s of six 1080p30
// clips of 10 s, each under a three-engine colour look (split tone and a contrast curve, then
// vibrance or a vignette), two titles and two cross dissolves, exported as H.264 (x264 veryfast,
// crf 20, yuv420p) through the Exporter the export queue runs. The floor is the ffmpeg program
// decoding the same six sources and encoding the same output with the same settings and nothing in
// between: what no editor can go below. Each side runs as a child process (this program in its
// export mode for tavrix), three times in turn, and the table gives the medians of their processor
// time (user + system), wall time and peak resident memory. Goals: tavrix's processor time within
// 1.3 times the floor's, its peak within 600 MB. For the two-core figures:
//
//   taskset -c 0,1 build/bench/tx_dressed_edit_bench [--reps=N]
//
// The sources are made from lavfi pictures with the ffmpeg program (an argument list, never a
// shell) in the program's temporary folder.
#include "bench_support.h"
#include "model/project.h"
#include "render/effect_hooks.h"
#include "render/exporter.h"
#include "render/frame_renderer.h"
#include "render/layer_stack_renderer.h"
#include "render/transition_hook.h"

#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sched.h>
#include <vector>

namespace {

using namespace tx;

constexpr int kClips = 6;
constexpr double kClipLength = 10; // seconds on the timeline
constexpr double kSourceLength = 11; // a second more, for a dissolve out of the clip
constexpr int kRunTimeoutMs = 1800000;

// Six pictures that keep every engine busy: moving patterns, gradients, noise.
const char* const kPictures[kClips] = {"testsrc2", "mandelbrot", "smptehdbars", "life=mold=10:ratio=0.3",
    "cellauto=rule=110", "gradients=speed=0.02"};

QString sourceFile(int i)
{
    return bench::mediaDir().filePath(QStringLiteral("source%1.mp4").arg(i));
}

bool makeSources()
{
    for (int i = 0; i < kClips; ++i) {
        const QString picture = QString::fromUtf8(kPictures[i]);
        const QString sep = picture.contains(u'=') ? QStringLiteral(":") : QStringLiteral("=");
        const QString source = picture + sep + QStringLiteral("size=1920x1080:rate=30");
        if (!bench::runFfmpeg({"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                  source, "-t", QString::number(kSourceLength), "-c:v", "libx264", "-preset",
                                  "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", sourceFile(i)},
                600000))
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

// The edit: the clips back to back on the main video track, the third and the fifth dissolving in
// over a second from the clip before (whose source runs a second past its end), a title over the
// first seconds and another near the end.
Project dressedEdit()
{
    Project p;
    p.name = QStringLiteral("dressed");
    p.settings.width = 1920;
    p.settings.height = 1080;
    p.settings.fps = 30;
    double at = 0;
    for (int i = 0; i < kClips; ++i) {
        MediaItem m;
        m.url = QUrl::fromLocalFile(sourceFile(i));
        m.name = QStringLiteral("source%1").arg(i);
        m.duration = kSourceLength;
        m.hasVideo = true;
        m.size = {1920, 1080};
        p.media.append(m);
        Clip c;
        c.mediaID = m.id;
        c.start = at;
        c.duration = kClipLength;
        if (i == 2 || i == 4)
            c.transitionIn
                = TransitionInstance {QStringLiteral("t.cross-dissolve"), QStringLiteral("dissolve"), 1, {}};
        c.effects
            = {effect("splittone", {{"amt", Keyframed(0.3)}}), effect("curve", {{"amt", Keyframed(0.1)}}),
                i % 2 ? effect("vignette", {}) : effect("vibrance", {{"a", Keyframed(0.3)}})};
        at = c.start + c.duration;
        p.tracks[2].clips.append(c);
    }
    for (const double start : {1.0, at - 6}) {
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

// The floor: the same seconds of the sources decoded one after another and encoded as tavrix
// encodes them.
QStringList floorArgs(const QString& out)
{
    QStringList args {"-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    QString filter;
    for (int i = 0; i < kClips; ++i) {
        args << "-t" << QString::number(kClipLength) << "-i" << sourceFile(i);
        filter += QStringLiteral("[%1:v]").arg(i);
    }
    filter += QStringLiteral("concat=n=%1:v=1:a=0[v]").arg(kClips);
    return args
        + QStringList {"-filter_complex", filter, "-map", "[v]", "-c:v", "libx264", "-preset", "veryfast",
            "-crf", "20", "-pix_fmt", "yuv420p", "-an", out};
}

int exportMode(const QString& projectFile, const QString& out)
{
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
    for (const QString& a : args.mid(1))
        if (a.startsWith(QStringLiteral("--reps=")))
            reps = std::max(1, a.mid(7).toInt());

    if (!makeSources()) {
        std::fprintf(stderr, "the ffmpeg program could not make the sources\n");
        return 1;
    }
    const QString projectFile = bench::mediaDir().filePath(QStringLiteral("dressed.tavrix"));
    const std::optional<QByteArray> text = Project::encode(dressedEdit());
    QFile file(projectFile);
    if (!text || !file.open(QIODevice::WriteOnly) || file.write(*text) != text->size())
        return 1;
    file.close();

    double load[3] {};
    getloadavg(load, 3);
    std::printf("%d cores usable; load average %.2f %.2f %.2f\n", usableCores(), load[0], load[1], load[2]);
    struct Side {
        const char* name;
        std::vector<double> cpu, wall, peak;
    } tavrix {"tavrix", {}, {}, {}}, floor {"floor", {}, {}, {}};
    for (int rep = 0; rep < reps; ++rep) {
        const bench::ChildRun t = bench::runMeasured(app.applicationFilePath(),
            {"--export", projectFile, bench::mediaDir().filePath(QStringLiteral("tavrix.mp4"))}, {},
            kRunTimeoutMs);
        const bench::ChildRun f = bench::runMeasured(QStringLiteral("ffmpeg"),
            floorArgs(bench::mediaDir().filePath(QStringLiteral("floor.mp4"))), {}, kRunTimeoutMs);
        if (!t.ok || !f.ok) {
            std::fprintf(stderr, "a run failed: %s%s\n", t.err.constData(), f.err.constData());
            return 1;
        }
        for (auto [side, run] : {std::pair {&tavrix, &t}, std::pair {&floor, &f}}) {
            side->cpu.push_back(run->cpuSeconds);
            side->wall.push_back(run->wallSeconds);
            side->peak.push_back(run->peakMB);
        }
    }
    std::printf("medians of %d   cpu s   wall s   peak MB\n", reps);
    for (const Side* s : {&tavrix, &floor})
        std::printf("%-12s %7.2f  %7.2f  %7.1f\n", s->name, median(s->cpu), median(s->wall), median(s->peak));
    const double ratio = median(floor.cpu) > 0 ? median(tavrix.cpu) / median(floor.cpu) : 0;
    std::printf("tavrix cpu / floor cpu %.2f (goal 1.30); tavrix cpu per frame %.1f ms (%d frames)\n", ratio,
        median(tavrix.cpu) * 1000 / (kClips * kClipLength * 30), int(kClips * kClipLength * 30));
    return 0;
}
