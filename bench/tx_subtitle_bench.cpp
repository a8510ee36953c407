// What the main thread does when a 20 MB subtitle file (240,000 cues) is imported: the command
// itself (panel, status, the job handed to the pool) and the hand-back that swaps the finished
// tracks into the project, each timed alone; the worker's reading, parsing, building and placing is
// timed apart for scale. Drops handed to the drop queue are let finish between iterations.
#include "editor/clip_scope.h"
#include "editor/drop_queue.h"
#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "editor/file_dialogs.h"
#include "model/project.h"
#include "pick_file_dialogs.h"
#include "platform/sys/background_job.h"
#include "platform/sys/clock.h"
#include "platform/sys/defaults.h"
#include "platform/sys/scheduler.h"
#include "tools/captions/caption_clips.h"
#include "tools/captions/caption_srt.h"
#include "tools/captions/caption_style.h"
#include "tools/captions/subtitle_commands.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QString& file20MB()
{
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        path = dir.path() + QStringLiteral("/long.srt");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray text;
        for (int i = 0; text.size() < 20 * 1000 * 1000; ++i)
            text += QByteArray::number(i + 1) + "\n" + tx::Captions::srtTime(i * 1.5).toLatin1() + " --> "
                + tx::Captions::srtTime(i * 1.5 + 1.2).toLatin1() + "\nA line of speech, number "
                + QByteArray::number(i) + "\n\n";
        f.write(text);
    }
    return path;
}

struct Rig {
    tx::ManualClock clock {1000};
    tx::ManualScheduler scheduler {clock};
    tx::bench::PickFileDialogs dialogs;
    tx::Defaults defaults;
    std::unique_ptr<tx::EditorModel> model;

    Rig()
    {
        dialogs.path = file20MB();
        tx::EditorServices s;
        s.clock = &clock;
        s.scheduler = &scheduler;
        s.hooks.dialogs = &dialogs;
        model = std::make_unique<tx::EditorModel>(std::move(s));
        scheduler.runPending();
    }
};

// Main thread: the command up to handing the file to the pool.
void BM_MainThreadImportCommand20MB(benchmark::State& state)
{
    Rig rig;
    for (auto _ : state) {
        tx::SubtitleCommands::importSRT(*rig.model, rig.defaults);
        state.PauseTiming();
        tx::BackgroundJobs::shared().waitForDone();
        rig.scheduler.runPending();
        rig.model->undo();
        tx::DropQueue::flush();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainThreadImportCommand20MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// Main thread: the hand-back that places the built captions, as one undoable change.
void BM_MainThreadPlaceCaptions20MB(benchmark::State& state)
{
    Rig rig;
    for (auto _ : state) {
        state.PauseTiming();
        tx::SubtitleCommands::importSRT(*rig.model, rig.defaults);
        tx::BackgroundJobs::shared().waitForDone();
        state.ResumeTiming();
        rig.scheduler.runPending();
        state.PauseTiming();
        state.counters["captions"] = double(tx::Captions::allCaptions(rig.model->project()).size());
        rig.model->undo();
        rig.scheduler.runPending();
        tx::DropQueue::flush();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainThreadPlaceCaptions20MB)->Unit(benchmark::kMillisecond)->Iterations(3);

tx::Captions::Built built20MB()
{
    QFile f(file20MB());
    f.open(QIODevice::ReadOnly);
    return tx::Captions::build(tx::Captions::parseSRT(tx::Captions::decodeSRT(f.readAll())),
        tx::Captions::style(QStringLiteral("clean")), tx::Captions::Mode::lines, {1920, 1080});
}

// Main thread: the hand-back when a clip was moved while the file was read, so the captions are
// placed anew in the tracks as they are then.
void BM_MainThreadPlaceCaptionsAfterAnEdit20MB(benchmark::State& state)
{
    Rig rig;
    for (auto _ : state) {
        state.PauseTiming();
        tx::SubtitleCommands::importSRT(*rig.model, rig.defaults);
        (void)rig.model->edit(QStringLiteral("Add track"), tx::noTracks(),
            [](tx::Project& p) { p.tracks.append(tx::Project::defaultTracks().front()); });
        tx::BackgroundJobs::shared().waitForDone();
        state.ResumeTiming();
        rig.scheduler.runPending();
        state.PauseTiming();
        rig.model->undo();
        rig.model->undo();
        rig.scheduler.runPending();
        tx::DropQueue::flush();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainThreadPlaceCaptionsAfterAnEdit20MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// Main thread: the first snap after the import, which gathers the edges of the new track.
void BM_MainThreadFirstSnapAfterImport20MB(benchmark::State& state)
{
    Rig rig;
    for (auto _ : state) {
        state.PauseTiming();
        tx::SubtitleCommands::importSRT(*rig.model, rig.defaults);
        tx::BackgroundJobs::shared().waitForDone();
        rig.scheduler.runPending();
        state.ResumeTiming();
        benchmark::DoNotOptimize(rig.model->snap(1000.01));
        state.PauseTiming();
        rig.model->undo();
        rig.scheduler.runPending();
        tx::DropQueue::flush();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainThreadFirstSnapAfterImport20MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// The two halves of the hand-back apart: swapping the placed tracks into a copy of the project,
// and the model taking that project in (undo step, renderer copy, timing signature).
void BM_MainThreadSwapIn20MB(benchmark::State& state)
{
    const tx::Project empty;
    const tx::Captions::Placement placed = tx::Captions::placement(empty, built20MB().captions, {});
    for (auto _ : state) {
        tx::Project p = empty;
        benchmark::DoNotOptimize(tx::Captions::swapIn(p, placed));
    }
}
BENCHMARK(BM_MainThreadSwapIn20MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MainThreadSetProject20MB(benchmark::State& state)
{
    Rig rig;
    const auto built = built20MB();
    tx::Project with = rig.model->project();
    tx::Captions::place(with, built.captions, {});
    for (auto _ : state) {
        (void)rig.model->edit(
            QStringLiteral("Import Subtitles"), tx::wholeDocument(), [&](tx::Project& q) { q = with; });
        state.PauseTiming();
        rig.model->undo();
        tx::DropQueue::flush();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainThreadSetProject20MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// The worker: reading, decoding, parsing and building the captions.
void BM_WorkerParseAndBuild20MB(benchmark::State& state)
{
    QFile f(file20MB());
    f.open(QIODevice::ReadOnly);
    const QByteArray data = f.readAll();
    for (auto _ : state) {
        const auto lines = tx::Captions::parseSRT(tx::Captions::decodeSRT(data));
        const auto built = tx::Captions::build(
            lines, tx::Captions::style(QStringLiteral("clean")), tx::Captions::Mode::lines, {1920, 1080});
        benchmark::DoNotOptimize(built.captions.size());
    }
}
BENCHMARK(BM_WorkerParseAndBuild20MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// The worker: placing the built captions in a copy of the project's tracks.
void BM_WorkerPlace20MB(benchmark::State& state)
{
    const auto built = built20MB();
    const tx::Project empty;
    for (auto _ : state)
        benchmark::DoNotOptimize(tx::Captions::placement(empty, built.captions, {}).after.size());
}
BENCHMARK(BM_WorkerPlace20MB)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
