// The main thread from a subtitle import of 460,000 captions to the crash-recovery autosave of the
// result on disk, as the program runs it: the import command, the hand-back that places the
// captions, the timers that follow (the preview's debounce and the autosave hand-off), an undo and a
// redo of the import with their timers, and the writer finishing. Every main-thread step is timed
// alone; `maxStepMs` is the longest of them (target: under 100 ms) and `peakMB` the process's peak
// resident memory (target: under 2 GB). The writer's own time is `writerMs`: that is the worker's.
// Run: taskset -c 0,1 build/bench/tx_session_autosave_bench (three repetitions, medians).
#include "editor/drop_queue.h"
#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "editor/file_dialogs.h"
#include "editor/session_store_sink.h"
#include "model/project.h"
#include "model/session_store.h"
#include "pick_file_dialogs.h"
#include "platform/sys/background_job.h"
#include "platform/sys/clock.h"
#include "platform/sys/defaults.h"
#include "platform/sys/scheduler.h"
#include "tools/captions/caption_clips.h"
#include "tools/captions/caption_srt.h"
#include "tools/captions/subtitle_commands.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <sys/resource.h>

namespace {

constexpr int captionCount = 460000;

QTemporaryDir& benchDir()
{
    static QTemporaryDir dir;
    return dir;
}

// About 19 MB, under the 20 MiB a subtitle file may have: short cues, 0.7 s apart.
const QString& subtitleFile()
{
    static QString path;
    if (path.isEmpty()) {
        path = benchDir().filePath(QStringLiteral("long.srt"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return path;
        QByteArray text;
        text.reserve(24 * 1000 * 1000);
        for (int i = 0; i < captionCount; ++i)
            text += QByteArray::number(i + 1) + "\n" + tx::Captions::srtTime(i * 0.7).toLatin1() + " --> "
                + tx::Captions::srtTime(i * 0.7 + 0.6).toLatin1() + "\nOk\n\n";
        f.write(text);
    }
    return path;
}

double peakResidentMB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
}

struct MainThreadSteps {
    double maxMs = 0;
    double totalMs = 0;
    template <class Step> double operator()(Step&& step)
    {
        const auto start = std::chrono::steady_clock::now();
        step();
        const double ms
            = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        maxMs = std::max(maxMs, ms);
        totalMs += ms;
        return ms;
    }
};

void BM_ImportToAutosave460k(benchmark::State& state)
{
    const QString srt = subtitleFile();
    for (auto _ : state) {
        QTemporaryDir sessionDir;
        tx::ManualClock clock {1000};
        tx::ManualScheduler scheduler {clock};
        tx::bench::PickFileDialogs dialogs;
        dialogs.path = srt;
        tx::Defaults defaults;
        tx::SessionStore<tx::Project> store(sessionDir.path(), scheduler, clock);
        tx::SessionStoreSink sink(store);
        tx::EditorServices services;
        services.clock = &clock;
        services.scheduler = &scheduler;
        services.hooks.dialogs = &dialogs;
        services.session = &sink;
        auto model = std::make_unique<tx::EditorModel>(std::move(services));
        scheduler.runPending();
        store.flush();

        MainThreadSteps main;
        const double command = main([&] { tx::SubtitleCommands::importSRT(*model, defaults); });
        tx::BackgroundJobs::shared().waitForDone(); // the worker reads, parses and places
        const double handBack = main([&] { scheduler.runPending(); });
        const std::int64_t seqBefore = store.seq();
        const double timers = main([&] { scheduler.advance(5.0); }); // debounce, autosave hand-off
        const auto writeStart = std::chrono::steady_clock::now();
        store.flush(); // waits for the writer; nothing is pending on the main thread any more
        const double writer
            = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - writeStart)
                  .count();
        const double undo = main([&] { model->undo(); });
        const double undoTimers = main([&] { scheduler.advance(5.0); });
        const double redo = main([&] { model->redo(); });
        const double redoTimers = main([&] { scheduler.advance(5.0); });
        store.flush();

        const auto captions = tx::Captions::allCaptions(model->project()).size();
        if (captions < captionCount)
            state.SkipWithError("the import placed fewer captions than the file holds");
        state.counters["captions"] = double(captions);
        state.counters["autosaves"] = double(store.seq() - seqBefore);
        state.counters["commandMs"] = command;
        state.counters["handBackMs"] = handBack;
        state.counters["timersMs"] = timers;
        state.counters["undoMs"] = undo + undoTimers;
        state.counters["redoMs"] = redo + redoTimers;
        state.counters["maxStepMs"] = main.maxMs;
        state.counters["mainTotalMs"] = main.totalMs;
        state.counters["writerMs"] = writer;
        state.counters["sessionMB"] = double(QFile(sessionDir.filePath("session.tavrix")).size()) / 1e6;
        state.PauseTiming();
        model.reset();
        tx::DropQueue::flush();
        state.ResumeTiming();
        state.counters["peakMB"] = peakResidentMB();
    }
}
BENCHMARK(BM_ImportToAutosave460k)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
