// The built-in English recogniser: Moonshine base through sherpa-onnx's C API in the speech
// program. The declared structures against the library itself, the words and times it gives on
// espeak-ng speech (sentences and a dialogue of two voices), the program's check of its runtime,
// a stop in the middle of a recognition, the cutting into utterances and the --transcribe mode.
#include "platform/speech/on_device_recognizer.h"
#include "platform/speech/sherpa_onnx_api.h"
#include "platform/speech/speech_fixtures.h"
#include "platform/speech/speech_runtime.h"
#include "platform/speech/utterances.h"
#include "platform/speech/wav_file.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace tx {
namespace {

using test::makeTempDir;
using test::runProgram;

const QString moonshineProgram = QStringLiteral(TX_SPEECH_PROGRAM);
const QString runtime = OnDeviceRecognizer::runtimeOf(moonshineProgram);

QString joined(const QList<SpeechSegment>& segments)
{
    QStringList words;
    for (const SpeechSegment& s : segments)
        words.append(s.text);
    return words.join(u' ');
}

// Sentences spoken once per build, shared by the tests of every process.
QString spokenFixtures()
{
    const QByteArray recipe = "moonshine 1\n" + test::spokenSentences.join(u'\n').toUtf8()
        + test::dialogue.join(u'\n').toUtf8() + test::dialogueVoices.join(u' ').toUtf8();
    return test::sharedFixtureDir(QStringLiteral("moonshine"), recipe, [](const QString& dir) {
        QFile starts(QDir(dir).filePath(QStringLiteral("starts.txt")));
        if (!starts.open(QIODevice::WriteOnly))
            return false;
        const struct {
            const char* name;
            QStringList sentences;
            double gap;
            QStringList voices;
        } sets[] = {
            {"phrase", {QStringLiteral("Hello world, this is a test.")}, 0.3, {QStringLiteral("en-us+f2")}},
            {"sentences", test::spokenSentences.mid(0, 12), 0.2, {QStringLiteral("en-us+f2")}},
            {"dialogue", test::dialogue, 0.5, test::dialogueVoices},
        };
        for (const auto& set : sets) {
            const QString work = QDir(dir).filePath(QString::fromLatin1(set.name));
            if (!QDir().mkpath(work))
                return false;
            const std::optional<test::Spoken> spoken = test::speakSentences(set.sentences, set.gap,
                QDir(dir).filePath(QString::fromLatin1(set.name) + ".wav"), set.voices);
            if (!spoken)
                return false;
            QStringList times;
            for (const double t : spoken->starts)
                times.append(QString::number(t, 'f', 4));
            starts.write(QByteArray(set.name) + ' ' + times.join(u' ').toUtf8() + '\n');
        }
        return true;
    });
}

struct Fixture {
    QString path;
    QList<double> starts;
};

Fixture fixture(const char* name)
{
    const QString dir = spokenFixtures();
    Fixture f;
    if (dir.isEmpty())
        return f;
    f.path = QDir(dir).filePath(QString::fromLatin1(name) + ".wav");
    QFile starts(QDir(dir).filePath(QStringLiteral("starts.txt")));
    if (!starts.open(QIODevice::ReadOnly))
        return f;
    for (const QByteArray& line : starts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.value(0) == name)
            for (qsizetype i = 1; i < fields.size(); ++i)
                f.starts.append(fields[i].toDouble());
    }
    return f;
}

// The declared structures are the library's: a recognition through them, in this process, hears
// the words of a short clip.
TEST(SherpaOnnxApi, TheDeclaredStructuresRecogniseThroughTheLibrary)
{
    const Fixture phrase = fixture("phrase");
    ASSERT_FALSE(phrase.path.isEmpty());
    const std::optional<WavFile::Sound> sound = WavFile::read(phrase.path);
    ASSERT_TRUE(sound);
    void* library
        = ::dlopen(QFile::encodeName(QDir(runtime).filePath(QString::fromLatin1(SherpaOnnx::library))),
            RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    auto find = [library](const char* name) { return ::dlsym(library, name); };
    const auto version = reinterpret_cast<SherpaOnnx::GetVersionStr>(find("SherpaOnnxGetVersionStr"));
    const auto create
        = reinterpret_cast<SherpaOnnx::CreateOfflineRecognizer>(find("SherpaOnnxCreateOfflineRecognizer"));
    const auto destroy
        = reinterpret_cast<SherpaOnnx::DestroyOfflineRecognizer>(find("SherpaOnnxDestroyOfflineRecognizer"));
    const auto createStream
        = reinterpret_cast<SherpaOnnx::CreateOfflineStream>(find("SherpaOnnxCreateOfflineStream"));
    const auto destroyStream
        = reinterpret_cast<SherpaOnnx::DestroyOfflineStream>(find("SherpaOnnxDestroyOfflineStream"));
    const auto accept
        = reinterpret_cast<SherpaOnnx::AcceptWaveformOffline>(find("SherpaOnnxAcceptWaveformOffline"));
    const auto decode
        = reinterpret_cast<SherpaOnnx::DecodeOfflineStream>(find("SherpaOnnxDecodeOfflineStream"));
    const auto result
        = reinterpret_cast<SherpaOnnx::GetOfflineStreamResult>(find("SherpaOnnxGetOfflineStreamResult"));
    const auto destroyResult = reinterpret_cast<SherpaOnnx::DestroyOfflineRecognizerResult>(
        find("SherpaOnnxDestroyOfflineRecognizerResult"));
    ASSERT_TRUE(version && create && destroy && createStream && destroyStream && accept && decode && result
        && destroyResult);
    EXPECT_STREQ(version(), SherpaOnnx::version);

    const QByteArray encoder
        = QFile::encodeName(QDir(runtime).filePath(QStringLiteral("encoder_model.onnx")));
    const QByteArray decoder
        = QFile::encodeName(QDir(runtime).filePath(QStringLiteral("decoder_model_merged.onnx")));
    const QByteArray tokens = QFile::encodeName(QDir(runtime).filePath(QStringLiteral("tokens.txt")));
    SherpaOnnx::OfflineRecognizerConfig config;
    std::memset(&config, 0, sizeof config);
    config.feat_config.sample_rate = 16000;
    config.feat_config.feature_dim = 80;
    config.model_config.moonshine.encoder = encoder.constData();
    config.model_config.moonshine.merged_decoder = decoder.constData();
    config.model_config.tokens = tokens.constData();
    config.model_config.num_threads = 1;
    config.model_config.provider = "cpu";
    config.decoding_method = "greedy_search";
    const SherpaOnnx::OfflineRecognizer* recognizer = create(&config);
    ASSERT_NE(recognizer, nullptr);
    std::vector<float> samples;
    for (const short s : sound->samples)
        samples.push_back(float(s) / 32768.0f);
    const SherpaOnnx::OfflineStream* stream = createStream(recognizer);
    accept(stream, 16000, samples.data(), std::int32_t(samples.size()));
    decode(recognizer, stream);
    const SherpaOnnx::OfflineRecognizerResult* heard = result(stream);
    ASSERT_NE(heard, nullptr);
    const QString text = QString::fromUtf8(heard->text);
    // One thread and no level set: the words may differ a little from the speech program's.
    const QStringList words = test::plainWords(text);
    EXPECT_TRUE(words.contains(QStringLiteral("world")) && words.contains(QStringLiteral("test")))
        << text.toStdString();
    // The token list is the text's, piece by piece.
    ASSERT_GT(heard->count, 0);
    QString pieces;
    for (int i = 0; i < heard->count; ++i)
        pieces += QString::fromUtf8(heard->tokens_arr[i]);
    EXPECT_EQ(pieces.trimmed(), text.trimmed());
    destroyResult(heard);
    destroyStream(stream);
    destroy(recognizer);
}

class MoonshineTest : public ::testing::Test {
protected:
    QString file(const QString& name) const { return QDir(dir->path()).filePath(name); }
    OnDeviceRecognizer::Options options(const QString& speechRuntime = runtime)
    {
        return {file(QStringLiteral("Speech Models")), moonshineProgram, nullptr, speechRuntime};
    }

    std::unique_ptr<QTemporaryDir> dir = makeTempDir();
    std::atomic<bool> cancelled {false};
};

// Continuous speech (a fifth of a second between sentences) and a dialogue of two voices: at most
// one word in ten wrong, in the model's own case with its punctuation, and every sentence's first
// word within 0.3 s of its sound.
TEST_F(MoonshineTest, WordsAreRightAndSentencesStartOnTime)
{
    const struct {
        const char* name;
        QStringList sentences;
    } sets[] = {{"sentences", test::spokenSentences.mid(0, 12)}, {"dialogue", test::dialogue}};
    OnDeviceRecognizer recognizer(options());
    for (const auto& set : sets) {
        SCOPED_TRACE(set.name);
        const Fixture spoken = fixture(set.name);
        ASSERT_EQ(spoken.starts.size(), set.sentences.size());
        const SpeechRecognizer::Result result
            = recognizer.recognize(OnDeviceRecognizer::english, spoken.path, cancelled);
        ASSERT_FALSE(result.error) << result.error->description.toStdString();
        const QString heard = joined(result.segments), truth = set.sentences.join(u' ');
        const int errors = test::wordErrors(heard, truth);
        const qsizetype words = test::plainWords(truth).size();
        RecordProperty(std::string(set.name) + "_word_errors", errors);
        EXPECT_LE(errors * 10, words) << errors << " of " << words << " words wrong: " << heard.toStdString();
        EXPECT_TRUE(heard.front().isUpper()) << heard.toStdString();
        EXPECT_TRUE(heard.contains(u'.')) << heard.toStdString();
        for (int i = 0; i < spoken.starts.size(); ++i) {
            const double truthAt = spoken.starts[i];
            const auto first = std::find_if(result.segments.begin(), result.segments.end(),
                [&](const SpeechSegment& s) { return s.start >= truthAt - 0.3; });
            ASSERT_NE(first, result.segments.end()) << "nothing heard of sentence " << i;
            EXPECT_NEAR(first->start, truthAt, 0.3)
                << "sentence " << i << " heard as " << first->text.toStdString();
        }
    }
}

// A speech runtime with a file missing, damaged or of another kind, as users and attackers have
// found them: the recognition fails with one sentence naming the file, the folder and the install
// command, leaves no program behind, and `--transcribe` gives the same sentence on its error
// stream, nothing on its output, and an exit code other than 0. A library that crashes the program
// as it loads (listed in the digest list as it is, as an install gone wrong would list it) is told
// with the file it was loading. A whole runtime recognises again afterwards.
TEST_F(MoonshineTest, ABrokenRuntimeIsNamedWithTheInstallCommand)
{
    const QString api = QString::fromLatin1(SherpaOnnx::library),
                  onnx = QString::fromLatin1(SherpaOnnx::runtimeLibrary),
                  encoder = QString::fromLatin1(SpeechRuntime::encoderFile),
                  decoder = QString::fromLatin1(SpeechRuntime::decoderFile),
                  tokens = QString::fromLatin1(SpeechRuntime::tokensFile),
                  list = QString::fromLatin1(SpeechRuntime::digestList);
    auto randomBytes = [](qint64 size) {
        std::mt19937 bits(20240611);
        QByteArray bytes(size, Qt::Uninitialized);
        for (char& c : bytes)
            c = char(bits() & 0xff);
        return bytes;
    };
    auto rewrite = [](const QString& p, const QByteArray& bytes) {
        QFile f(p);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    };
    // Random bytes over part of a file, its size kept.
    auto scramble = [&](const QString& p, qint64 at, qint64 count) {
        QFile f(p);
        return f.open(QIODevice::ReadWrite) && f.seek(at) && f.write(randomBytes(count)) == count;
    };
    const struct {
        const char* what;
        QString file; // the file named in the sentence
        std::function<bool(const QString& path)> damage; // given the file's path in the copy
        const char* says;
        bool listed = false; // the digest list written afresh after the damage
    } cases[] = {
        {"no API library", api, [](const QString& p) { return QFile::remove(p); }, "is missing"},
        {"no ONNX Runtime", onnx, [](const QString& p) { return QFile::remove(p); }, "is missing"},
        {"no encoder", encoder, [](const QString& p) { return QFile::remove(p); }, "is missing"},
        {"no token table", tokens, [](const QString& p) { return QFile::remove(p); }, "is missing"},
        {"an encoder cut short", encoder, [](const QString& p) { return QFile(p).resize(1000000); },
            "is not the file"},
        {"the tiny decoder in place of the base one", decoder,
            [&](const QString& p) { return rewrite(p, randomBytes(20243286)); }, "is not the file"},
        {"a plain token table", tokens,
            [&](const QString& p) {
                QByteArray table;
                for (int i = 0; i < 32000; ++i)
                    table += QByteArray::number(i) + " token\n";
                return rewrite(p, table);
            },
            "is not the file"},
        {"an API library that is not one", api,
            [&](const QString& p) { return rewrite(p, randomBytes(100000)); }, "is not the file"},
        {"a kilobyte of random bytes in the decoder's middle, its size kept", decoder,
            [&](const QString& p) { return scramble(p, QFileInfo(p).size() / 2, 1024); }, "is not the file"},
        {"a decoder of the right size, all random", decoder,
            [&](const QString& p) { return rewrite(p, randomBytes(QFileInfo(p).size())); },
            "is not the file"},
        {"ONNX Runtime cut short", onnx, [](const QString& p) { return QFile(p).resize(1000000); },
            "is not the file"},
        {"an API library with an ELF start and garbage after", api,
            [&](const QString& p) { return scramble(p, 4096, QFileInfo(p).size() - 4096); },
            "is not the file"},
        {"a token table of 2 GB (a sparse file)", tokens,
            [](const QString& p) { return QFile(p).resize(2LL << 30); }, "far more than"},
        {"no digest list (an older install)", list, [](const QString& p) { return QFile::remove(p); },
            "without its list of digests"},
        {"ONNX Runtime cut short, as listed", onnx, [](const QString& p) { return QFile(p).resize(1000000); },
            "stopped while it was loading", true},
        {"an API library with an ELF start and garbage after, as listed", api,
            [&](const QString& p) { return scramble(p, 4096, QFileInfo(p).size() - 4096); },
            "stopped while it was loading", true},
    };
    const Fixture phrase = fixture("phrase");
    const QString cache = file(QStringLiteral("digests"));
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The runtime's files linked into a folder of the test's own, the damaged one (and the list
        // when it is written afresh) files of its own.
        const QString copy = file(QStringLiteral("runtime %1").arg(++n));
        ASSERT_TRUE(test::copySpeechRuntime(runtime, copy, c.file));
        ASSERT_TRUE(c.damage(QDir(copy).filePath(c.file)));
        if (c.listed) {
            ASSERT_TRUE(QFile::remove(QDir(copy).filePath(list)));
            ASSERT_TRUE(test::listSpeechRuntime(copy));
        }
        OnDeviceRecognizer::Options o = options(copy);
        o.digestCache = cache;
        OnDeviceRecognizer recognizer(o);
        const SpeechRecognizer::Result result
            = recognizer.recognize(OnDeviceRecognizer::english, phrase.path, cancelled);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->code, OnDeviceRecognizer::failedCode);
        const QString& text = result.error->description;
        EXPECT_TRUE(text.contains(u'\u201C' + c.file + u'\u201D')) << text.toStdString();
        EXPECT_TRUE(text.contains(copy)) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.says))) << text.toStdString();
        EXPECT_TRUE(
            text.endsWith(QStringLiteral("Run scripts/install-deps, then build (or install) Tavrix again.")))
            << text.toStdString();
        EXPECT_TRUE(result.segments.isEmpty());
        EXPECT_TRUE(test::childProcesses(moonshineProgram).isEmpty());
        // English is not offered on this machine, for the same reason (a crash is known only once
        // the program has loaded its files).
        if (!c.listed) {
            EXPECT_FALSE(recognizer.supportsOnDevice(OnDeviceRecognizer::english));
            EXPECT_EQ(recognizer.notOnDeviceReason(OnDeviceRecognizer::english), text);
        }

        QByteArray out, err;
        const int code = test::runCapturing(moonshineProgram,
            {QStringLiteral("--transcribe"), phrase.path, QStringLiteral("--moonshine"), copy,
                QStringLiteral("--cache"), cache},
            &out, &err);
        EXPECT_NE(code, 0);
        EXPECT_TRUE(out.isEmpty()) << out.toStdString();
        EXPECT_EQ(QString::fromUtf8(err).trimmed(), text);
    }
    OnDeviceRecognizer whole(options());
    EXPECT_TRUE(whole.supportsOnDevice(OnDeviceRecognizer::english));
    EXPECT_FALSE(whole.recognize(OnDeviceRecognizer::english, phrase.path, cancelled).segments.isEmpty());
}

// A runtime file this account may not read is told as unreadable (not as damaged) by the
// recogniser, the language list and --transcribe. As root, who may read anything, the speech
// program runs as another user, and so does the editor's own check.
TEST_F(MoonshineTest, AnUnreadableRuntimeFileIsCalledUnreadable)
{
    const QString encoder = QString::fromLatin1(SpeechRuntime::encoderFile);
    const QString copy = file(QStringLiteral("unreadable"));
    ASSERT_TRUE(test::copySpeechRuntime(runtime, copy, encoder));
    ASSERT_TRUE(QFile::setPermissions(QDir(copy).filePath(encoder), {}));
    const Fixture phrase = fixture("phrase");
    const bool root = ::geteuid() == 0;
    QString program = moonshineProgram;
    if (root) {
        for (const QString& f : {dir->path(), copy})
            ASSERT_TRUE(QFile::setPermissions(f, QFileDevice::Permissions(0x7755)));
        // The speech program as that user: a script the recogniser starts in its place.
        program = file(QStringLiteral("as-nobody.sh"));
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        const auto [runner, arguments] = test::asNobody(moonshineProgram, {});
        script.write(
            "#!/bin/sh\nexec " + runner.toUtf8() + ' ' + arguments.join(u' ').toUtf8() + " \"$@\"\n");
        script.close();
        ASSERT_TRUE(QFile::setPermissions(program, QFileDevice::Permissions(0x7755)));
    }
    OnDeviceRecognizer recognizer({file(QStringLiteral("Speech Models")), program, nullptr, copy});
    const SpeechRecognizer::Result result
        = recognizer.recognize(OnDeviceRecognizer::english, phrase.path, cancelled);
    ASSERT_TRUE(result.error);
    const QString& text = result.error->description;
    EXPECT_TRUE(text.contains(QStringLiteral("can't read \u201C") + encoder + u'\u201D'))
        << text.toStdString();
    EXPECT_TRUE(text.contains(copy)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("scripts/install-deps"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("damaged"))) << text.toStdString();

    QString reason;
    auto editorCheck = [&] { reason = recognizer.notOnDeviceReason(OnDeviceRecognizer::english); };
    if (root)
        test::withFilesAsNobody(editorCheck);
    else
        editorCheck();
    EXPECT_EQ(reason, text);

    QByteArray out, err;
    const QStringList arguments {
        QStringLiteral("--transcribe"), phrase.path, QStringLiteral("--moonshine"), copy};
    const auto [runner, runnerArguments]
        = root ? test::asNobody(moonshineProgram, arguments) : std::pair {moonshineProgram, arguments};
    EXPECT_NE(test::runCapturing(runner, runnerArguments, &out, &err), 0);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(QString::fromUtf8(err).trimmed(), text);
}

// A stop while the program is deep in a recognition ends it at once.
TEST_F(MoonshineTest, AStopInTheMiddleOfARecognitionEndsTheProgram)
{
    const Fixture spoken = fixture("sentences");
    OnDeviceRecognizer recognizer(options());
    SpeechRecognizer::Result result;
    std::atomic<bool> done {false};
    std::thread worker([&] {
        result = recognizer.recognize(OnDeviceRecognizer::english, spoken.path, cancelled);
        done = true;
    });
    // Busy: the program has read its model and used two seconds of processor time on the sound.
    auto busy = [](pid_t pid) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return fields.size() > 12
            && fields[11].toLongLong() + fields[12].toLongLong() > 2 * ::sysconf(_SC_CLK_TCK);
    };
    QList<pid_t> running;
    while (!done) {
        running = test::childProcesses(moonshineProgram);
        if (!running.isEmpty() && busy(running.front()))
            break;
        std::this_thread::yield();
    }
    cancelled = true;
    worker.join();
    ASSERT_FALSE(running.isEmpty());
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, OnDeviceRecognizer::cancelledCode);
    EXPECT_TRUE(test::processGone(running.front()));
}

// --transcribe prints a line of start, end and text for every utterance of any sound file the
// ffmpeg program reads, and refuses what is not a local regular file or a broken runtime.
TEST_F(MoonshineTest, TranscribePrintsTimedLines)
{
    const Fixture spoken = fixture("dialogue");
    const QString movie = file(QStringLiteral("talk.m4a"));
    ASSERT_TRUE(test::makeMedia(movie,
        {QStringLiteral("-i"), spoken.path, QStringLiteral("-t"), QStringLiteral("12"),
            QStringLiteral("-c:a"), QStringLiteral("aac")}));
    QByteArray out;
    ASSERT_EQ(runProgram(moonshineProgram, {QStringLiteral("--transcribe"), movie}, &out), 0);
    const QList<QByteArray> lines = out.trimmed().split('\n');
    ASSERT_GE(lines.size(), 3) << out.toStdString();
    double last = -1;
    QString text;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split('\t');
        ASSERT_EQ(fields.size(), 3) << line.toStdString();
        bool a = false, b = false;
        const double start = fields[0].toDouble(&a), end = fields[1].toDouble(&b);
        ASSERT_TRUE(a && b) << line.toStdString();
        EXPECT_GE(start, last);
        EXPECT_LT(start, end);
        EXPECT_LE(end, 12.0);
        last = start;
        text += QString::fromUtf8(fields[2]) + u' ';
    }
    EXPECT_NEAR(lines.front().split('\t').front().toDouble(), spoken.starts.front(), 0.3);
    EXPECT_TRUE(text.contains(QStringLiteral("morning"), Qt::CaseInsensitive)) << text.toStdString();

    const QString silence = file(QStringLiteral("silence.wav"));
    ASSERT_TRUE(WavFile::write(std::vector<float>(3 * 16000, 0.0f), 16000, silence));
    const struct {
        const char* what;
        QStringList arguments;
        int exitCode;
        QByteArray printed;
    } cases[] = {
        {"silence", {QStringLiteral("--transcribe"), silence}, 0, {}},
        {"a missing file", {QStringLiteral("--transcribe"), file(QStringLiteral("none.wav"))}, 3, {}},
        {"a folder", {QStringLiteral("--transcribe"), dir->path()}, 3, {}},
        {"a device", {QStringLiteral("--transcribe"), QStringLiteral("/dev/zero")}, 3, {}},
        {"no runtime", {QStringLiteral("--transcribe"), silence, QStringLiteral("--moonshine"), dir->path()},
            1, {}},
        {"no file", {QStringLiteral("--transcribe")}, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray printed;
        EXPECT_EQ(runProgram(moonshineProgram, c.arguments, &printed), c.exitCode);
        EXPECT_EQ(printed, c.printed);
    }
}

TEST(Utterances, WordsAreSpreadOverTheSoundByTheirLength)
{
    const struct {
        std::string text;
        std::vector<std::string> words;
        std::vector<double> starts;
    } cases[] = {
        {"", {}, {}},
        {"   ", {}, {}},
        {"Hi.", {"Hi."}, {1.0}},
        {" Go  home,\tnow ", {"Go", "home,", "now"}, {1.0, 1.2, 1.7}},
        {"caf\u00e9 ok", {"caf\u00e9", "ok"}, {1.0, 1.6667}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<Utterances::Word> words = Utterances::spread(c.text, 1.0, 2.0);
        ASSERT_EQ(words.size(), c.words.size());
        for (std::size_t i = 0; i < words.size(); ++i) {
            EXPECT_EQ(words[i].text, c.words[i]);
            EXPECT_NEAR(words[i].start, c.starts[i], 1e-3);
            EXPECT_GT(words[i].end, words[i].start);
            EXPECT_LE(words[i].end, 2.0 + 1e-9);
        }
    }
}

// Sentences with pauses between them are an utterance each, starting where their sound does;
// silence has none; an utterance never runs past the longest.
TEST(Utterances, SpeechIsCutAtItsPauses)
{
    const Fixture dialogue = fixture("dialogue");
    const std::optional<WavFile::Sound> sound = WavFile::read(dialogue.path);
    ASSERT_TRUE(sound);
    const std::vector<Utterances::Utterance> cut
        = Utterances::cut(sound->samples.data(), sound->samples.size());
    ASSERT_GE(cut.size(), std::size_t(dialogue.starts.size()));
    for (const double start : dialogue.starts)
        EXPECT_TRUE(std::any_of(
            cut.begin(), cut.end(), [&](const auto& u) { return std::abs(u.start - start) < 0.1; }))
            << "no utterance starts at " << start;
    for (std::size_t i = 0; i < cut.size(); ++i) {
        EXPECT_LE(cut[i].end - cut[i].start, Utterances::longestUtterance + 1e-9);
        EXPECT_LE(double(cut[i].first) / 16000, cut[i].start);
        EXPECT_GE(double(cut[i].last) / 16000, cut[i].end);
        if (i > 0) {
            EXPECT_GE(cut[i].first, cut[i - 1].last);
        }
    }
    const std::vector<std::int16_t> silence(5 * 16000, 0);
    EXPECT_TRUE(Utterances::cut(silence.data(), silence.size()).empty());
    // Speech without a pause for longer than the longest utterance: the dialogue's turns close up.
    std::vector<std::int16_t> joined;
    for (std::size_t i = 0; i < sound->samples.size(); ++i)
        if (std::abs(int(sound->samples[i])) > 30)
            joined.push_back(sound->samples[i]);
    for (const Utterances::Utterance& u : Utterances::cut(joined.data(), joined.size()))
        EXPECT_LE(u.end - u.start, Utterances::longestUtterance + 1e-9);
}

} // namespace
} // namespace tx
