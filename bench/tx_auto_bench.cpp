// Beat analysis of a 4-minute song (WAV at the analysis rate, decoding included) and scene
// detection of a 1080p clip, reported as seconds of footage per second of analysis.
#include "bench_support.h"

#include "bench_main.h"
#include "tools/auto/media_analysis.h"
#include "tools/auto/signals.h"
#include "tools/auto/wav_file.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace tx;

void BM_BeatsOfAFourMinuteSong(benchmark::State& state)
{
    const QString path = bench::mediaDir().filePath(QStringLiteral("song.wav"));
    if (!QFile::exists(path))
        test::writeMonoWav(path, test::clickTrack(120, 240, beatRate), int(beatRate));
    for (auto _ : state) {
        auto beats = MediaAnalysis::beats(path);
        benchmark::DoNotOptimize(beats);
    }
}
BENCHMARK(BM_BeatsOfAFourMinuteSong)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 60-second 1080p clip stands in for a 10-minute one: the analysis is one small frame every
// quarter second, linear in the length, so the speed over footage is the same.
void BM_SceneChangesOf1080p(benchmark::State& state)
{
    constexpr double seconds = 60;
    const QString path = bench::mediaDir().filePath(QStringLiteral("clip1080.mp4"));
    if (!QFile::exists(path))
        bench::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=60", "-c:v",
                             "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path},
            600000);
    for (auto _ : state) {
        auto changes = MediaAnalysis::sceneChanges(path, 0, seconds);
        benchmark::DoNotOptimize(changes);
    }
    state.counters["x_realtime"]
        = benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SceneChangesOf1080p)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return tx::bench::runInApplication<QCoreApplication>(argc, argv);
}
