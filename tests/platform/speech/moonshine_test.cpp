// The built-in English recogniser: Moonshine base through sherpa-onnx's C API in the speech
// program. The declared structures against the library itself, the words and times it gives on
// espeak-ng speech (sentences and a dialogue of two voices), the program's check of its runtime,
// a stop in the middle of a recognition, the cutting into utterances and the --transcribe mode.
#include "platform/speech/on_device_recognizer.h"
#include "platform/speech/sherpa_onnx_api.h"
#include "platform/speech/speech_fixtures.h"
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

// A speech runtime with a file missing, damaged or of another kind: the recognition fails with one
// sentence naming the file and the install command, leaves no program behind, and a whole runtime
// recognises again afterwards.
TEST_F(MoonshineTest, ABrokenRuntimeIsNamedWithTheInstallCommand)
{
    const QStringList files = {QStringLiteral("libsherpa-onnx-c-api.so"), QStringLiteral("libonnxruntime.so"),
        QStringLiteral("encoder_model.onnx"), QStringLiteral("decoder_model_merged.onnx"),
        QStringLiteral("tokens.txt")};
    auto randomBytes = [](qint64 size) {
        std::mt19937 bits(20240611);
        QByteArray bytes(size, Qt::Uninitialized);
        for (char& c : bytes)
            c = char(bits() & 0xff);
        return bytes;
    };
    const struct {
        const char* what;
        QString file; // the file named in the sentence
        std::function<bool(const QString& path)> damage; // given the file's path in the copy
    } cases[] = {
        {"no API library", files[0], [](const QString& p) { return QFile::remove(p); }},
        {"no ONNX Runtime", files[1], [](const QString& p) { return QFile::remove(p); }},
        {"no encoder", files[2], [](const QString& p) { return QFile::remove(p); }},
        {"no token table", files[4], [](const QString& p) { return QFile::remove(p); }},
        {"an encoder cut short", files[2],
            [](const QString& p) {
                QFile f(p);
                return f.resize(1000000);
            }},
        {"the tiny decoder in place of the base one", files[3],
            [&](const QString& p) {
                QFile f(p);
                return f.open(QIODevice::WriteOnly | QIODevice::Truncate)
                    && f.write(randomBytes(20243286)) > 0;
            }},
        {"a plain token table", files[4],
            [](const QString& p) {
                QFile f(p);
                if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    return false;
                for (int i = 0; i < 32000; ++i)
                    f.write(QByteArray::number(i) + " token\n");
                return true;
            }},
        {"an API library that is not one", files[0],
            [&](const QString& p) {
                QFile f(p);
                return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(randomBytes(100000)) > 0;
            }},
        {"a decoder of the right size with damaged bytes", QStringLiteral("damaged"),
            [&](const QString& p) {
                QFile f(p);
                return f.open(QIODevice::WriteOnly | QIODevice::Truncate)
                    && f.write(randomBytes(42498870)) > 0;
            }},
    };
    const Fixture phrase = fixture("phrase");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The runtime's files linked into a folder of the test's own, the damaged one a file of its own.
        const QString copy = file(QStringLiteral("runtime ") + QString::fromLatin1(c.what));
        ASSERT_TRUE(QDir().mkpath(copy));
        const QString broken = c.file == QStringLiteral("damaged") ? files[3] : c.file;
        for (const QString& name : files) {
            if (name != broken) {
                ASSERT_TRUE(QFile::link(QDir(runtime).filePath(name), QDir(copy).filePath(name)));
            }
        }
        ASSERT_TRUE(QFile::copy(QDir(runtime).filePath(broken), QDir(copy).filePath(broken)));
        ASSERT_TRUE(c.damage(QDir(copy).filePath(broken)));
        OnDeviceRecognizer recognizer(options(copy));
        const SpeechRecognizer::Result result
            = recognizer.recognize(OnDeviceRecognizer::english, phrase.path, cancelled);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->code, OnDeviceRecognizer::failedCode);
        const QString& text = result.error->description;
        EXPECT_TRUE(text.contains(QStringLiteral("scripts/install-deps"))) << text.toStdString();
        EXPECT_TRUE(text.contains(copy)) << text.toStdString();
        if (c.file != QStringLiteral("damaged")) {
            EXPECT_TRUE(text.contains(c.file)) << text.toStdString();
        }
        EXPECT_TRUE(result.segments.isEmpty());
        EXPECT_TRUE(test::childProcesses(moonshineProgram).isEmpty());
    }
    OnDeviceRecognizer whole(options());
    EXPECT_FALSE(whole.recognize(OnDeviceRecognizer::english, phrase.path, cancelled).segments.isEmpty());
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
