// Recognition: three minutes of a dialogue of two espeak-ng voices (a fixed script, turns half a
// second apart, then ffmpeg to AAC at 48 kHz), captioned as a caption job does it, on the cores the
// process is given (taskset), the speech program started and its model loaded for each job. The
// built-in English recogniser (Moonshine) and PocketSphinx with Debian's US English model (as a
// user's own model) hear the same sound. Reported: the share of the script's words wrong
// ("words_wrong_pct", substitutions, insertions and deletions over the words spoken), seconds of
// work per minute of speech ("s_per_minute"), the speech program's CPU seconds per job
// ("program_cpu_s") and the cores it ran on ("cores").
// Run: TX_CPU_LEVEL=v3 taskset -c 0,1 build/bench/tx_captions_bench --benchmark_repetitions=3
//        --benchmark_report_aggregates_only=true
#include "bench_support.h"
#include "platform/speech/on_device_recognizer.h"
#include "platform/speech/word_errors.h"
#include "tools/captions/long_speech.h"
#include "tools/captions/transcriber.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>

namespace {

using namespace tx;

// The script, read in turns by a man's and a woman's voice until three minutes are full: an
// interview, then the caption tests' sentences, then its close.
const QStringList script = QStringList {
    QStringLiteral("Good morning, thank you for having me on the show today."),
    QStringLiteral("It is a pleasure. Tell us about your new book."),
    QStringLiteral("The book is about a small town that loses its only bridge."),
    QStringLiteral("What happens to the people who live there?"),
    QStringLiteral("They learn to build boats and cross the river together."),
    QStringLiteral("That sounds like a wonderful story for young readers."),
    QStringLiteral("I hope so. I wrote most of it during the long winter."),
    QStringLiteral("Where can our listeners buy a copy?"),
    QStringLiteral("It will be in every bookshop from the first of May."),
} + test::longSpeechSentences + QStringList {QStringLiteral("Thank you for coming in to talk with us.")};
constexpr double dialogueSeconds = 180;

struct Dialogue {
    QString clip;
    QStringList spoken; // the sentences in the order read
};

// The dialogue as an AAC file: the script's sentences in turn until three minutes are full.
const Dialogue& dialogue()
{
    static const Dialogue made = [] {
        Dialogue d;
        const QDir media(bench::mediaDir().path());
        QStringList parts;
        double length = 0;
        for (int i = 0; length < dialogueSeconds; ++i) {
            const QString sentence = script[i % script.size()];
            const QString wav = media.filePath(QStringLiteral("turn%1.wav").arg(i));
            QProcess espeak;
            espeak.start(QStringLiteral("espeak-ng"),
                {QStringLiteral("-v"), i % 2 ? QStringLiteral("en-us+f2") : QStringLiteral("en-us+m3"),
                    QStringLiteral("-s"), QStringLiteral("160"), QStringLiteral("-w"), wav, sentence});
            if (!espeak.waitForFinished(60000) || espeak.exitCode() != 0)
                return Dialogue {};
            const QString padded = media.filePath(QStringLiteral("turn%1-16k.wav").arg(i));
            if (!bench::runFfmpeg(
                    {QStringLiteral("-i"), wav, QStringLiteral("-af"), QStringLiteral("apad=pad_dur=0.5"),
                        QStringLiteral("-ar"), QStringLiteral("16000"), QStringLiteral("-ac"),
                        QStringLiteral("1"), padded},
                    60000))
                return Dialogue {};
            length += double(QFileInfo(padded).size() - 44) / 32000;
            if (length > dialogueSeconds + 1)
                break;
            parts.append(QStringLiteral("file '%1'").arg(padded));
            d.spoken.append(sentence);
        }
        const QString list = media.filePath(QStringLiteral("turns.txt"));
        QFile f(list);
        if (!f.open(QIODevice::WriteOnly))
            return Dialogue {};
        f.write(parts.join(u'\n').toUtf8() + '\n');
        f.close();
        d.clip = media.filePath(QStringLiteral("dialogue.m4a"));
        if (!bench::runFfmpeg(
                {QStringLiteral("-f"), QStringLiteral("concat"), QStringLiteral("-safe"), QStringLiteral("0"),
                    QStringLiteral("-i"), list, QStringLiteral("-ar"), QStringLiteral("48000"),
                    QStringLiteral("-c:a"), QStringLiteral("aac"), d.clip},
                120000))
            return Dialogue {};
        return d;
    }();
    return made;
}

// The processors this process (and the speech program it starts) may run on.
int cores()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
}

// CPU seconds of the child processes that have ended: the speech program of each job.
double childrenCPU()
{
    rusage use {};
    getrusage(RUSAGE_CHILDREN, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec)
        + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// Debian's PocketSphinx model as a user's model of British English: its folders made, its files
// linked.
QString pocketSphinxModels()
{
    static const QString root = [] {
        const QString models = QDir(bench::mediaDir().path()).filePath(QStringLiteral("Speech Models"));
        const QString from = QStringLiteral("/usr/share/pocketsphinx/model/en-us");
        QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (file.contains(QStringLiteral("phone")))
                continue;
            const QString to
                = QDir(models).filePath(QStringLiteral("en-gb/") + QDir(from).relativeFilePath(file));
            QDir().mkpath(QFileInfo(to).absolutePath());
            QFile::link(file, to);
        }
        return models;
    }();
    return root;
}

void transcribeDialogue(benchmark::State& state, const QString& locale)
{
    const Dialogue& d = dialogue();
    if (d.clip.isEmpty()) {
        state.SkipWithError("could not make the dialogue");
        return;
    }
    OnDeviceRecognizer::Options options {
        pocketSphinxModels(), QStringLiteral(TX_SPEECH_PROGRAM), nullptr, {}};
    // As the editor keeps them: the untimed job reads the runtime's digests, the timed ones find them.
    options.digestCache = QDir(bench::mediaDir().path()).filePath(QStringLiteral("speech-runtime-digests"));
    OnDeviceRecognizer recognizer(options);
    std::atomic<bool> cancelled {false};
    // One untimed job first, so that the model's files are read from the cache as usual.
    Transcriber::transcribe(recognizer, d.clip, 0, 2, locale, {}, cancelled);
    recognizer.release();
    QStringList heard;
    const double cpuBefore = childrenCPU();
    for (auto _ : state) {
        // A whole job: the speech program starts and loads its model, and goes at the end.
        const Transcriber::Outcome outcome
            = Transcriber::transcribe(recognizer, d.clip, 0, dialogueSeconds, locale, {}, cancelled);
        recognizer.release();
        heard.clear();
        for (const Captions::Word& w : outcome.words)
            heard.append(w.text);
    }
    const QStringList spoken = test::plainWords(d.spoken.join(u' '));
    state.counters["words_wrong_pct"]
        = 100.0 * test::wordErrors(heard.join(u' '), d.spoken.join(u' ')) / double(spoken.size());
    state.counters["words_spoken"] = double(spoken.size());
    // Seconds per minute: the time over the minutes of speech heard, each job three of them.
    state.counters["s_per_minute"] = benchmark::Counter(double(state.iterations()) * dialogueSeconds / 60,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["program_cpu_s"] = (childrenCPU() - cpuBefore) / double(state.iterations());
    state.counters["cores"] = cores();
}

void BM_Moonshine(benchmark::State& state)
{
    transcribeDialogue(state, QStringLiteral("en-US"));
}
BENCHMARK(BM_Moonshine)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_PocketSphinx(benchmark::State& state)
{
    transcribeDialogue(state, QStringLiteral("en-GB"));
}
BENCHMARK(BM_PocketSphinx)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
