// The music library's folder scan over 10,000 small files in nested folders (names only: nothing is
// decoded) and one word search over the songs found; then what the main thread does for a library
// of 2,000 songs (taking a scan in, taking the index in at start-up), each step timed alone with the
// background half (the scan, the index read and write) run outside the timing.
#include "browser/music_library.h"
#include "browser/music_scan.h"
#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <deque>
#include <functional>

namespace {

constexpr int kFiles = 10000;
const char* const kExtensions[] = {"mp3", "wav", "m4a", "flac", "qvr", "txt"};

// 100 artist folders of 100 files; one file in six is not audio.
const QString& library()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        for (int i = 0; i < kFiles; ++i) {
            const QString folder
                = dir.path() + QStringLiteral("/Artist %1/Album %2").arg(i / 100).arg(i / 20 % 5);
            if (i % 20 == 0)
                QDir().mkpath(folder);
            QFile f(folder + QStringLiteral("/Track %1 blue night.").arg(i)
                + QString::fromLatin1(kExtensions[i % 6]));
            f.open(QIODevice::WriteOnly);
            f.write("x");
        }
    }
    static const QString path = dir.path();
    return path;
}

void BM_Scan10000(benchmark::State& state)
{
    const QString root = library();
    for (auto _ : state) {
        const auto result = tx::MusicScan::scan({root});
        benchmark::DoNotOptimize(result.songs.size());
    }
}
BENCHMARK(BM_Scan10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SearchOverScan(benchmark::State& state)
{
    const auto songs = tx::MusicScan::scan({library()}).songs;
    for (auto _ : state) {
        // Two words, matched late in the list, so most of it is walked.
        const auto found = tx::MusicScan::search(songs, QStringLiteral("  night Track 99"));
        benchmark::DoNotOptimize(found.size());
    }
}
BENCHMARK(BM_SearchOverScan)->Unit(benchmark::kMillisecond);

// 2,000 songs in 40 folders, for the main-thread steps.
const QString& library2000()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        for (int i = 0; i < 2000; ++i) {
            const QString folder = dir.path() + QStringLiteral("/Artist %1").arg(i / 50);
            if (i % 50 == 0)
                QDir().mkpath(folder);
            QFile f(folder + QStringLiteral("/Song %1 of a long evening.mp3").arg(i));
            f.open(QIODevice::WriteOnly);
            f.write("x");
        }
    }
    static const QString path = dir.path();
    return path;
}

// A library whose background jobs wait in a queue, so the main-thread steps can be timed alone.
struct Rig {
    tx::ManualClock clock;
    tx::ManualScheduler scheduler {clock};
    std::deque<std::function<void()>> jobs;
    QTemporaryDir support;

    std::unique_ptr<tx::MusicLibrary> make()
    {
        tx::MusicLibrary::Setup s;
        s.folder = support.path();
        s.defaultFolders = {library2000()};
        s.clock = &clock;
        s.scheduler = &scheduler;
        s.background = [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
        return std::make_unique<tx::MusicLibrary>(std::move(s));
    }
    void runJobs()
    {
        while (!jobs.empty()) {
            auto job = std::move(jobs.front());
            jobs.pop_front();
            job();
        }
    }
};

// Main thread: a finished scan of 2,000 songs handed back and taken in (the index is written by
// the next background job, outside the timing).
void BM_MainThreadTakeScan2000(benchmark::State& state)
{
    Rig rig;
    auto lib = rig.make();
    for (auto _ : state) {
        state.PauseTiming();
        lib->rescan();
        rig.runJobs(); // the scan, on the worker
        state.ResumeTiming();
        rig.scheduler.runPending();
        state.PauseTiming();
        rig.runJobs(); // the index write, on the worker
        state.ResumeTiming();
    }
    state.counters["songs"] = double(lib->songs().size());
}
BENCHMARK(BM_MainThreadTakeScan2000)->Unit(benchmark::kMillisecond);

// Main thread at start-up: the library made (settings read, index looked at) and the index's
// 2,000 songs taken in once the worker has read them.
void BM_MainThreadStartWithIndex2000(benchmark::State& state)
{
    Rig rig;
    {
        auto first = rig.make();
        first->rescan();
        rig.runJobs();
        rig.scheduler.runPending();
        rig.runJobs();
    }
    for (auto _ : state) {
        auto lib = rig.make();
        state.PauseTiming();
        rig.runJobs(); // the index read, on the worker
        state.ResumeTiming();
        rig.scheduler.runPending();
        benchmark::DoNotOptimize(lib->songs().size());
        state.PauseTiming();
        lib.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainThreadStartWithIndex2000)->Unit(benchmark::kMillisecond);

// The worker's halves, for scale: reading the index of 2,000 songs, and coding it.
void BM_WorkerIndexRead2000(benchmark::State& state)
{
    Rig rig;
    auto lib = rig.make();
    lib->rescan();
    rig.runJobs();
    rig.scheduler.runPending();
    rig.runJobs();
    const QString path = rig.support.path() + QLatin1Char('/') + tx::MusicLibrary::indexFile;
    for (auto _ : state)
        benchmark::DoNotOptimize(tx::MusicLibrary::readIndex(path, {library2000()}));
}
BENCHMARK(BM_WorkerIndexRead2000)->Unit(benchmark::kMillisecond);

void BM_WorkerIndexText2000(benchmark::State& state)
{
    const auto songs = tx::MusicScan::scan({library2000()}).songs;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            tx::MusicLibrary::indexText({library2000()}, songs, std::chrono::system_clock::now()));
}
BENCHMARK(BM_WorkerIndexText2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
