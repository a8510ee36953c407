// Transcription speed: a 60 s clip of synthetic speech (espeak-ng, then ffmpeg to AAC at 48 kHz)
// transcribed as a caption job does it, on two cores (the process is pinned to the first two it
// may use), the speech program started and its model loaded for each job. Reported: seconds of
// sound per second of work ("realtime"; the target is at least 5) and the speech program's CPU
// seconds per job ("program_cpu_s").
// Run: build/bench/tx_captions_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include "bench_support.h"
#include "platform/speech/pocketsphinx_recognizer.h"
#include "tools/captions/transcriber.h"

#include <QCoreApplication>
#include <QDir>
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>

namespace {

using namespace tx;

constexpr double clipSeconds = 60;

// Read aloud in a loop until the clip is full.
const char* script = "The weather today is mild with a light wind from the west. "
                     "We walked along the river and talked about the new project. "
                     "Please remember to send the report before the meeting on Friday. "
                     "This is a short test of the captions made on this computer.";

QString speechClip()
{
    static const QString path = [] {
        const QString wav = QDir(bench::mediaDir().path()).filePath(QStringLiteral("script.wav"));
        QProcess espeak;
        espeak.start(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), wav, QString::fromLatin1(script)});
        if (!espeak.waitForFinished(60000) || espeak.exitCode() != 0)
            return QString();
        const QString clip = QDir(bench::mediaDir().path()).filePath(QStringLiteral("speech60.m4a"));
        if (!bench::runFfmpeg(
                {QStringLiteral("-stream_loop"), QStringLiteral("-1"), QStringLiteral("-i"), wav,
                    QStringLiteral("-t"), QString::number(clipSeconds), QStringLiteral("-ar"),
                    QStringLiteral("48000"), QStringLiteral("-c:a"), QStringLiteral("aac"), clip},
                120000))
            return QString();
        return clip;
    }();
    return path;
}

void pinToTwoCores()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    cpu_set_t two;
    CPU_ZERO(&two);
    int taken = 0;
    for (int c = 0; c < CPU_SETSIZE && taken < 2; ++c)
        if (CPU_ISSET(c, &allowed)) {
            CPU_SET(c, &two);
            ++taken;
        }
    sched_setaffinity(0, sizeof two, &two);
}

// CPU seconds of the child processes that have ended: the speech program of each job.
double childrenCPU()
{
    rusage use {};
    getrusage(RUSAGE_CHILDREN, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec)
        + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

void BM_TranscribeSixtySeconds(benchmark::State& state)
{
    const QString clip = speechClip();
    if (clip.isEmpty()) {
        state.SkipWithError("could not make the speech clip");
        return;
    }
    PocketSphinxRecognizer recognizer({{}, QStringLiteral(TX_SPEECH_PROGRAM), nullptr});
    std::atomic<bool> cancelled {false};
    // One untimed job first, so that the model's files are read from the cache as usual.
    Transcriber::transcribe(recognizer, clip, 0, 2, QStringLiteral("en-US"), {}, cancelled);
    recognizer.release();
    std::size_t words = 0;
    const double cpuBefore = childrenCPU();
    for (auto _ : state) {
        // A whole job: the speech program starts and loads its model, and goes at the end.
        const Transcriber::Outcome outcome = Transcriber::transcribe(
            recognizer, clip, 0, clipSeconds, QStringLiteral("en-US"), {}, cancelled);
        recognizer.release();
        words = std::size_t(outcome.words.size());
        benchmark::DoNotOptimize(words);
    }
    state.counters["realtime"]
        = benchmark::Counter(clipSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["words"] = double(words);
    state.counters["program_cpu_s"] = (childrenCPU() - cpuBefore) / double(state.iterations());
}
BENCHMARK(BM_TranscribeSixtySeconds)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    pinToTwoCores();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
