// The main thread with very long caption tracks, as the program runs it.
//
// BM_ImportToAutosave460k: from a subtitle import of 460,000 captions to the crash-recovery
// autosave of the result on disk: the import command, the hand-back that places the captions, the
// timers that follow (the preview's debounce and the autosave hand-off), an undo and a redo of the
// import with their timers, and the writer finishing. Every main-thread step is timed alone;
// `maxStepMs` is the longest of them (target: under 100 ms) and `peakMB` the process's peak
// resident memory (target: under 2 GB). The writer's own time is `writerMs`: that is the worker's.
//
// BM_Restore400k and BM_Open400k: a project of 400,000 captions restored from the session at
// start, and opened from its project file (File > Open), each in a child process of its own (this
// program run with --measure), so that its peak memory is its own. `windowMs` is the making of the
// editor model, after which the window shows (target: 2 s); `maxStepMs` the longest main-thread
// step from then until the document is in place and its timers have run (target: 100 ms);
// `readyMs` how long the document took to arrive; `peakMB` the child's peak resident memory
// (target: 2 GB); `sessionBytesPerCaption` the session file's size per caption (target: 1 KB),
// beside `fileBytesPerCaption`, the indented project file's. BM_RestoreOnMainThread400k restores
// as the program did before the read left the main thread, for comparison.
//
// BM_Save400k: the opened project of 400,000 captions saved (File > Save As) in a child of its own,
// with an edit made while the file is written. `maxStepMs` is the longest main-thread step from
// the command until the outcome is in place and the timers after it have run (target: 100 ms;
// the edit's own step is `editMs`, apart), `saveMs` how long the file took to be written,
// `dirtyAfter` 1 when the edit kept the document unsaved, as it must. BM_SaveOnMainThread400k waits
// for the writer on the main thread, as the program did before the write left it: its
// `maxStepMs` is the window's freeze.
//
// BM_Decode400k: the indented project file (`fileDecodeMs`) and the session's compact text
// (`sessionDecodeMs`) of the same project decoded as opening and restoring decode them, each read
// a piece at a time from disk, timed on the decoding thread (wall and `…CpuMs`).
//
// Run: taskset -c 0,1 build/bench/tx_session_autosave_bench (three repetitions, medians).
#include "bench_support.h"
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
#include "platform/sys/safe_file.h"
#include "platform/sys/scheduler.h"
#include "tools/captions/caption_clips.h"
#include "tools/captions/caption_srt.h"
#include "tools/captions/subtitle_commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <thread>

namespace {

constexpr int captionCount = 460000;
constexpr int largeProjectCaptions = 400000;

QTemporaryDir& benchDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Short cues, 0.7 s apart: about 19 MB for 460,000, under the 20 MiB a subtitle file may have.
void writeSubtitles(const QString& path, int count)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    QByteArray text;
    text.reserve(qsizetype(count) * 52);
    for (int i = 0; i < count; ++i)
        text += QByteArray::number(i + 1) + "\n" + tx::Captions::srtTime(i * 0.7).toLatin1() + " --> "
            + tx::Captions::srtTime(i * 0.7 + 0.6).toLatin1() + "\nOk\n\n";
    f.write(text);
}

const QString& subtitleFile()
{
    static QString path;
    if (path.isEmpty()) {
        path = benchDir().filePath(QStringLiteral("long.srt"));
        writeSubtitles(path, captionCount);
    }
    return path;
}

double peakResidentMB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct MainThreadSteps {
    double maxMs = 0;
    double totalMs = 0;
    template <class Step> double operator()(Step&& step)
    {
        const auto start = std::chrono::steady_clock::now();
        step();
        const double ms = msSince(start);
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
        const double writer = msSince(writeStart);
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

// ---- 400,000 captions opened and restored --------------------------------------------------------

// A session sink that reads on the main thread, as the start-up did before: the comparison.
class MainThreadSession final : public tx::SessionSink {
public:
    explicit MainThreadSession(tx::SessionStoreSink& sink)
        : sink_(sink)
    {
    }
    void note(const tx::Project& p, const std::optional<QUrl>& url, bool dirty) override
    {
        sink_.note(p, url, dirty);
    }
    std::optional<Restored> load() override { return sink_.load(); }
    void adopt(const tx::Project& p, const std::optional<QUrl>& url, bool dirty) override
    {
        sink_.adopt(p, url, dirty);
    }
    void flush() override { sink_.flush(); }

private:
    tx::SessionStoreSink& sink_;
};

// The folder of the large project, made once per run by a child (so that making it costs the
// measured children nothing): "<dir>/Captions.tavrix", the indented project file, and
// "<dir>/support/session.tavrix" with its record, as the autosave writes them.
QString largeProjectDir()
{
    static QString dir;
    if (!dir.isEmpty())
        return dir;
    dir = benchDir().filePath(QStringLiteral("large"));
    const tx::bench::ChildRun made = tx::bench::runMeasured(
        QCoreApplication::applicationFilePath(), {QStringLiteral("--make-large"), dir}, {}, 30 * 60 * 1000);
    if (!made.ok)
        std::fprintf(stderr, "making the large project failed: %s\n", made.err.constData());
    return dir;
}

// The child's side of --make-large: the captions imported through the editor's own command, the
// project file written as Save writes it, the session as the autosave does.
int makeLargeProject(const QString& dir)
{
    QDir().mkpath(dir + QStringLiteral("/support"));
    const QString srt = dir + QStringLiteral("/large.srt");
    writeSubtitles(srt, largeProjectCaptions);
    tx::ManualClock clock {1000};
    tx::ManualScheduler scheduler {clock};
    tx::bench::PickFileDialogs dialogs;
    dialogs.path = srt;
    tx::Defaults defaults;
    tx::EditorServices services;
    services.clock = &clock;
    services.scheduler = &scheduler;
    services.hooks.dialogs = &dialogs;
    tx::EditorModel model(std::move(services));
    tx::SubtitleCommands::importSRT(model, defaults);
    tx::BackgroundJobs::shared().waitForDone();
    scheduler.runPending();
    if (tx::Captions::allCaptions(model.project()).size() < largeProjectCaptions)
        return 1;
    const tx::Project& project = model.project();
    const tx::SafeFile::Write file = tx::SafeFile::writeStreamed(dir + QStringLiteral("/Captions.tavrix"),
        [&project](const tx::SafeFile::Put& put) { return tx::Project::encodeTo(project, put); });
    tx::SessionStore<tx::Project> store(dir + QStringLiteral("/support"), scheduler, clock);
    store.note(project, QUrl(), true);
    store.flush();
    return file.ok && QFileInfo::exists(dir + QStringLiteral("/support/session.tavrix")) ? 0 : 1;
}

// A save panel that answers with one place; nothing else is asked.
class SaveToDialogs final : public tx::FileDialogs {
public:
    QString path;
    std::optional<QUrl> save(const SavePanel&) override { return QUrl::fromLocalFile(path); }
    std::optional<QUrl> open(const OpenPanel&) override { return std::nullopt; }
    void alert(const QString&, const QString&) override { }
    UnsavedChoice askToSave(const QString&, const QString&) override { return UnsavedChoice::cancel; }
    int confirm(const QString&, const QString&, const QStringList&) override { return 0; }
};

double threadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The child's side of --measure decode: both texts decoded on this thread, one after the other.
int measureDecode(const QString& dir)
{
    const auto decode = [](const QString& path, const char* name) {
        const auto started = std::chrono::steady_clock::now();
        const double cpu = threadCpuMs();
        tx::SafeFile::Source file(path, tx::Project::fileLimit);
        std::optional<tx::Project> project = tx::Project::decodeFrom(
            [&file](char* buffer, qsizetype size) { return file.read(buffer, size); });
        const double cpuMs = threadCpuMs() - cpu;
        const double ms = msSince(started);
        const qsizetype captions = project ? tx::Captions::allCaptions(*project).size() : 0;
        std::printf("%sDecodeMs=%f\n%sDecodeCpuMs=%f\n", name, ms, name, cpuMs);
        tx::DropQueue::drop(std::make_shared<const std::optional<tx::Project>>(std::move(project)));
        tx::DropQueue::flush();
        return captions;
    };
    const qsizetype fromFile = decode(dir + QStringLiteral("/Captions.tavrix"), "file");
    const qsizetype fromSession = decode(dir + QStringLiteral("/support/session.tavrix"), "session");
    std::printf("captions=%lld\n", (long long)std::min(fromFile, fromSession));
    std::fflush(stdout);
    return std::min(fromFile, fromSession) >= largeProjectCaptions ? 0 : 1;
}

// The child's side of --measure save and save-main: the project opened, then saved as a new file
// with an edit made while it is written.
int measureSave(const QString& what, const QString& dir)
{
    auto work = std::make_unique<QTemporaryDir>();
    tx::ManualClock clock {1000};
    tx::ManualScheduler scheduler {clock};
    tx::SessionStore<tx::Project> store(work->path(), scheduler, clock);
    tx::SessionStoreSink sink(store);
    SaveToDialogs dialogs;
    dialogs.path = work->filePath(QStringLiteral("Saved.tavrix"));
    tx::EditorServices services;
    services.clock = &clock;
    services.scheduler = &scheduler;
    services.session = &sink;
    services.hooks.dialogs = &dialogs;
    auto model = std::make_unique<tx::EditorModel>(std::move(services));
    model->open(QUrl::fromLocalFile(dir + QStringLiteral("/Captions.tavrix")));
    while (model->opening()) {
        scheduler.runPending();
        if (model->opening())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (int i = 0; i < 40; ++i)
        scheduler.advance(0.1);
    store.flush();
    const qsizetype captions = tx::Captions::allCaptions(model->project()).size();

    MainThreadSteps main;
    MainThreadSteps edit;
    bool written = false;
    const auto started = std::chrono::steady_clock::now();
    if (what == QStringLiteral("save-main")) {
        main([&] { written = model->saveAndWait(true); });
        edit([&] { (void)model->addMarker(1.0); });
    } else {
        main([&] { model->save(true, [&written](bool ok) { written = ok; }); });
        edit([&] { (void)model->addMarker(1.0); });
        // The event loop's turns until the outcome is in place: each posted step is one step.
        while (model->saving()) {
            main([&] { scheduler.runPending(); });
            if (model->saving())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    const double saveMs = msSince(started);
    for (int i = 0; i < 40; ++i)
        main([&] { scheduler.advance(0.1); });
    store.flush();
    const bool dirtyAfter = model->dirty();
    std::printf("captions=%lld\nmaxStepMs=%f\nmainTotalMs=%f\nsaveMs=%f\neditMs=%f\ndirtyAfter=%d\n"
                "fileMB=%f\n",
        (long long)captions, main.maxMs, main.totalMs, saveMs, edit.maxMs, dirtyAfter ? 1 : 0,
        double(QFileInfo(dialogs.path).size()) / 1e6);
    std::fflush(stdout);
    return written && captions >= largeProjectCaptions ? 0 : 1;
}

// The child's side of --measure: restore (off or on the main thread) or open, the figures on
// standard output as "name=value" lines.
int measureLarge(const QString& what, const QString& dir)
{
    if (what == QStringLiteral("decode"))
        return measureDecode(dir);
    if (what.startsWith(QStringLiteral("save")))
        return measureSave(what, dir);
    const auto started = std::chrono::steady_clock::now();
    auto work = std::make_unique<QTemporaryDir>();
    const bool opening = what == QStringLiteral("open");
    const QString supportDir = opening ? work->path() : dir + QStringLiteral("/support");
    tx::ManualClock clock {1000};
    tx::ManualScheduler scheduler {clock};
    tx::SessionStore<tx::Project> store(supportDir, scheduler, clock);
    tx::SessionStoreSink sink(store);
    MainThreadSession onMainThread(sink);
    tx::EditorServices services;
    services.clock = &clock;
    services.scheduler = &scheduler;
    services.session
        = what == QStringLiteral("restore-main") ? static_cast<tx::SessionSink*>(&onMainThread) : &sink;

    MainThreadSteps main;
    std::unique_ptr<tx::EditorModel> model;
    const double window = main([&] { model = std::make_unique<tx::EditorModel>(std::move(services)); });
    if (opening)
        main([&] { model->open(QUrl::fromLocalFile(dir + QStringLiteral("/Captions.tavrix"))); });
    // The event loop's turns until the document is in place: each posted result is one step.
    while (model->opening()) {
        main([&] { scheduler.runPending(); });
        if (model->opening())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double ready = msSince(started);
    // The timers that follow, a tenth of a second apart: the preview's build, the autosave hand-off.
    for (int i = 0; i < 40; ++i)
        main([&] { scheduler.advance(0.1); });
    store.flush(); // the writer, for an opened document (a restored one is already stored)
    const qsizetype captions = tx::Captions::allCaptions(model->project()).size();
    const double sessionBytes = double(QFileInfo(supportDir + QStringLiteral("/session.tavrix")).size());
    const double fileBytes = double(QFileInfo(dir + QStringLiteral("/Captions.tavrix")).size());
    std::printf("captions=%lld\nwindowMs=%f\nmaxStepMs=%f\nmainTotalMs=%f\nreadyMs=%f\n"
                "sessionBytesPerCaption=%f\nfileBytesPerCaption=%f\n",
        (long long)captions, window, main.maxMs, main.totalMs, ready,
        sessionBytes / double(std::max<qsizetype>(captions, 1)),
        fileBytes / double(std::max<qsizetype>(captions, 1)));
    std::fflush(stdout);
    return captions >= largeProjectCaptions ? 0 : 1;
}

void runLarge(benchmark::State& state, const char* what)
{
    const QString dir = largeProjectDir();
    for (auto _ : state) {
        const tx::bench::ChildRun run = tx::bench::runMeasured(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--measure"), QString::fromLatin1(what), dir}, {}, 10 * 60 * 1000);
        if (!run.ok) {
            state.SkipWithError(("the child failed: " + run.err.toStdString()).c_str());
            return;
        }
        for (const QByteArray& line : run.out.split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0)
                state.counters[line.left(eq).toStdString()] = line.mid(eq + 1).toDouble();
        }
        state.counters["peakMB"] = run.peakMB;
        state.counters["childCpuS"] = run.cpuSeconds;
    }
}

void BM_Restore400k(benchmark::State& state)
{
    runLarge(state, "restore");
}
BENCHMARK(BM_Restore400k)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_Open400k(benchmark::State& state)
{
    runLarge(state, "open");
}
BENCHMARK(BM_Open400k)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_RestoreOnMainThread400k(benchmark::State& state)
{
    runLarge(state, "restore-main");
}
BENCHMARK(BM_RestoreOnMainThread400k)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_Save400k(benchmark::State& state)
{
    runLarge(state, "save");
}
BENCHMARK(BM_Save400k)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_SaveOnMainThread400k(benchmark::State& state)
{
    runLarge(state, "save-main");
}
BENCHMARK(BM_SaveOnMainThread400k)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_Decode400k(benchmark::State& state)
{
    runLarge(state, "decode");
}
BENCHMARK(BM_Decode400k)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--make-large") == 0)
        return makeLargeProject(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && std::strcmp(argv[1], "--measure") == 0)
        return measureLarge(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
