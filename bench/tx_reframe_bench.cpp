// Auto Reframe's analysis of a 60-second 1080p clip at the default step (180 samples) with the
// standard detectors, counting on two processors as a two-core machine would (one decoder). Run
// with `taskset -c 0,1 … --benchmark_repetitions=3` for the two-core median; target under 20 s.
#include "bench_support.h"

#include "bench_main.h"
#include "platform/vision/standard_subject_detector.h"
#include "tools/looks/reframe_tracking.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace tx;

void BM_ReframeAnalysisOf1080p(benchmark::State& state)
{
    constexpr double seconds = 60;
    const QString path = bench::mediaDir().filePath(QStringLiteral("reframe1080.mp4"));
    // Textured moving pictures with a bright square crossing them: every detector has work to do.
    if (!QFile::exists(path))
        bench::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=60", "-f", "lavfi",
                             "-i", "color=c=white:s=200x200:r=30:d=60", "-filter_complex",
                             "[0][1]overlay=x='100+t*25':y=(H-h)/2", "-c:v", "libx264", "-preset",
                             "ultrafast", "-pix_fmt", "yuv420p", path},
            600000);
    StandardSubjectDetector detector;
    const Reframe::Setup setup {&detector, int(state.range(0)), nullptr};
    for (auto _ : state) {
        auto samples = Reframe::analyze(path, false, 0, seconds, 1.0 / 3, 0.3164, {}, setup);
        benchmark::DoNotOptimize(samples);
    }
    state.counters["x_realtime"]
        = benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReframeAnalysisOf1080p)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return tx::bench::runInApplication<QCoreApplication>(argc, argv);
}
