// Large projects: opening and saving projects of 1,000, 5,000 and 10,000 clips (where both must stay
// linear), and the preview build and a one-clip edit at 1,000 and 5,000. "Older" projects were
// written before a video clip's sound was split from its picture: opening one moves every such
// clip's sound onto a linked clip of an audio track. The projects are written by our own writer;
// all clips share three tiny generated media files. Opening and saving read and write the file off
// the main thread: their figures are whole, from the call until the document (or the outcome of
// the save) is in place on the main thread, the background work included, as the process's
// processor time and as wall time. The edit and the build are main-thread (or build-thread) work.
// Run pinned, e.g.
//   taskset -c 2,3 build/bench/tx_project_scale_bench --benchmark_repetitions=3
#include "bench_main.h"
#include "bench_support.h"
#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "editor/live_project.h"
#include "model/project.h"
#include "render/builder.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace tx;

QString mediaDir()
{
    return QStringLiteral(TX_BENCH_MEDIA_DIR) + QStringLiteral("/scale");
}

// A tiny file made once per build folder with the ffmpeg program (an argument list, no shell).
QString mediaFile(const QString& name, const QStringList& args)
{
    const QString path = mediaDir() + u'/' + name;
    if (QFileInfo::exists(path))
        return path;
    QDir().mkpath(mediaDir());
    const QString part = path + QStringLiteral(".part.") + QFileInfo(name).suffix();
    if (bench::runFfmpeg(args + QStringList {part}, 120000))
        QFile::rename(part, path);
    return path;
}

MediaItem item(const QString& path, const QString& name, bool video, bool audio)
{
    MediaItem m;
    m.url = QUrl::fromLocalFile(path);
    m.name = name;
    m.duration = 20;
    m.hasVideo = video;
    m.hasAudio = audio;
    m.size = SizeD {64, 36};
    return m;
}

// Three media: a movie with sound, a silent movie and a song.
QList<MediaItem> media()
{
    const QStringList sine {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=20"};
    const QStringList picture {"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=30:duration=20"};
    const QStringList h264 {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};
    return {item(mediaFile("talk.mp4", picture + sine + h264 + QStringList {"-c:a", "aac", "-shortest"}),
                QStringLiteral("talk"), true, true),
        item(mediaFile("broll.mp4", picture + h264), QStringLiteral("broll"), true, false),
        item(mediaFile("song.wav", sine + QStringList {"-c:a", "pcm_s16le"}), QStringLiteral("song"), false,
            true)};
}

// n clips as an editor builds them: on two video tracks, cut back to back, every third with a
// transition and every seventh sped up; a title over every fifth place; a song under it all in
// pieces. Older projects keep the sound of the talking clips in the picture; newer ones hold it on
// linked clips of two audio tracks (and count them among the n).
Project scaleProject(int n, bool older)
{
    const QList<MediaItem> m = media();
    Project p;
    p.media = m;
    p.tracks.append(Track());
    p.tracks.last().kind = TrackKind::audio;
    p.tracks.last().name = QStringLiteral("Audio 3");
    Track& titles = p.tracks[0];
    Track* video[2] = {&p.tracks[1], &p.tracks[2]};
    Track& song = p.tracks[3];
    Track& sound = p.tracks[4];
    Track& sound2 = p.tracks[5];
    double at[2] = {0, 0.5};
    int made = 0;
    for (int i = 0; made < n; ++i) {
        const int lane = i % 2;
        Clip c;
        const bool talk = i % 3 != 2;
        c.name = talk ? QStringLiteral("talk") : QStringLiteral("broll");
        c.mediaID = talk ? m[0].id : m[1].id;
        c.start = at[lane];
        c.inPoint = (i % 5) * 1.5;
        c.duration = 1 + (i % 4) * 0.5;
        if (i % 3 == 0 && i > 1)
            c.transitionIn = TransitionInstance {
                QStringLiteral("t.cross-dissolve"), QStringLiteral("crossDissolve"), 0.25, {}};
        if (i % 7 == 0)
            c.speed = 1.5;
        at[lane] += c.duration;
        ++made;
        if (talk && !older) {
            Clip s = c;
            s.id = QUuid::createUuid();
            s.name = c.name + QStringLiteral(" (sound)");
            s.transitionIn.reset();
            s.linkID = QUuid::createUuid();
            c.linkID = s.linkID;
            c.muted = true;
            (lane == 0 ? sound : sound2).clips.append(s);
            ++made;
        }
        video[lane]->clips.append(c);
        if (i % 5 == 0 && made < n) {
            Clip t;
            t.name = QStringLiteral("Lower third");
            t.kind = Clip::ClipKind::title;
            t.start = c.start;
            t.duration = 1;
            t.title = TitleSettings {};
            titles.clips.append(t);
            ++made;
        }
        if (i % 10 == 0 && made < n) {
            Clip s;
            s.name = QStringLiteral("song");
            s.mediaID = m[2].id;
            s.start = c.start;
            s.inPoint = 2;
            s.duration = 8;
            song.clips.append(s);
            ++made;
        }
    }
    return p;
}

// Runs the event loop until the model has put the document it is opening in place (or refused it):
// the file is read on a background job whose result comes back through the main thread's loop.
void waitForOpen(EditorModel& model)
{
    bool opened = false;
    QEventLoop loop;
    model.whenOpened([&] {
        opened = true;
        loop.quit();
    });
    if (!opened)
        loop.exec();
}

// The clips of the document the model holds, on every track.
double clipsHeld(const EditorModel& model)
{
    qsizetype n = 0;
    for (const Track& t : model.project().tracks)
        n += t.clips.size();
    return double(n);
}

// Opens the file and waits for it; false when it could not be opened.
bool openAndWait(EditorModel& model, const QUrl& file)
{
    model.open(file);
    waitForOpen(model);
    return model.fileURL() == file && !model.status().startsWith(QStringLiteral("That project"));
}

// A model with no preview, no session and a live project of its own; the "older" project file
// written next to the newer one in a folder of its own.
struct Fixture {
    explicit Fixture(int n, bool older)
    {
        qputenv("TX_SUPPORT_DIR", QDir(dir.path()).filePath(QStringLiteral("support")).toUtf8());
        project = scaleProject(n, older);
        file = QUrl::fromLocalFile(dir.filePath(QStringLiteral("scale.tavrix")));
        QFile out(file.toLocalFile());
        const std::optional<QByteArray> bytes = Project::encode(project);
        ok = bytes && out.open(QIODevice::WriteOnly) && out.write(*bytes) == bytes->size();
        EditorServices services;
        services.live = &live;
        model = std::make_unique<EditorModel>(std::move(services));
    }
    QTemporaryDir dir;
    LiveProject live;
    Project project;
    QUrl file;
    bool ok = false;
    std::unique_ptr<EditorModel> model;
};

void BM_Open(benchmark::State& state)
{
    const bool older = state.range(1) != 0;
    Fixture f(int(state.range(0)), older);
    if (!f.ok) {
        state.SkipWithError("couldn't write the project");
        return;
    }
    for (auto _ : state) {
        if (!openAndWait(*f.model, f.file)) {
            state.SkipWithError("the project didn't open");
            break;
        }
        state.PauseTiming();
        f.model->setDirty(false); // the next open asks nothing
        state.ResumeTiming();
    }
    state.counters["clips"] = double(state.range(0));
    state.counters["clips_held"] = clipsHeld(*f.model);
    state.counters["undo_steps"] = double(f.model->undoStack().size());
}
BENCHMARK(BM_Open)
    ->ArgsProduct({{1000, 5000, 10000}, {0, 1}})
    ->ArgNames({"clips", "older"})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_Save(benchmark::State& state)
{
    Fixture f(int(state.range(0)), false);
    if (!f.ok || !openAndWait(*f.model, f.file)) {
        state.SkipWithError("the project didn't open");
        return;
    }
    for (auto _ : state)
        if (!f.model->saveAndWait(false)) {
            state.SkipWithError("the project wasn't saved");
            break;
        }
    state.counters["clips"] = double(state.range(0));
    state.counters["clips_held"] = clipsHeld(*f.model);
    state.counters["file_MB"] = double(QFileInfo(f.file.toLocalFile()).size()) / 1e6;
}
BENCHMARK(BM_Save)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->ArgName("clips")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// One edit on the main thread: a clip nudged back and forth, with everything the model does after
// an edit (undo step, the renderer's copy, the timing signature and the snapping targets).
void BM_Edit(benchmark::State& state)
{
    Fixture f(int(state.range(0)), false);
    if (!f.ok || !openAndWait(*f.model, f.file)) {
        state.SkipWithError("the project didn't open");
        return;
    }
    f.model->setSnapping(false);
    const QUuid id = f.model->project().tracks[2].clips[f.model->project().tracks[2].clips.size() / 2].id;
    const double start = f.model->clip(id)->start;
    bool there = false;
    for (auto _ : state) {
        (void)f.model->move(id, there ? start : start + 0.01);
        there = !there;
    }
    state.counters["clips"] = double(state.range(0));
}
BENCHMARK(BM_Edit)
    ->Arg(1000)
    ->Arg(5000)
    ->ArgName("clips")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

Builder::Options buildOptions(const QTemporaryDir& dir)
{
    Builder::Options options;
    options.cachesFolder = dir.filePath(QStringLiteral("caches"));
    return options;
}

void BM_PreviewBuild(benchmark::State& state)
{
    Fixture f(int(state.range(0)), false);
    const Builder::Options options = buildOptions(f.dir);
    QString error;
    if (!Builder::build(f.project, false, options, &error)) { // opens the media and the black movie
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Builder::build(f.project, false, options, &error));
    state.counters["clips"] = double(state.range(0));
}
BENCHMARK(BM_PreviewBuild)
    ->Arg(1000)
    ->Arg(5000)
    ->ArgName("clips")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
    return tx::bench::runInApplication<QCoreApplication>(argc, argv);
}
