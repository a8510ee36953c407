/*
 * Drives a recogniser that hands sound to a separate speech program, and checks both the words it
 * returns and how it behaves when that program or its model fails. The fixture gives each test a
 * temporary folder, a clock the test controls and a recogniser built on both; tests then use the
 * real program, or a shell script that speaks the same line protocol badly or slowly. Many tests
 * finish by looking for child processes, because a failed or stopped recognition must leave none
 * running. The last tests need no program: they check the protocol's parsing, the cleaning of
 * words and the sound files directly.
 */
#include "platform/speech/on_device_recognizer.h"
#include "platform/speech/speech_fixtures.h"
#include "platform/speech/speech_protocol.h"
#include "platform/speech/wav_file.h"
#include "platform/sys/clock.h"
#include "support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <thread>

namespace tx {
namespace {

using test::makeTempDir;
using test::runProgram;

// Set by the build through a macro. Besides being the program that is run, this path is what the
// tests look up child processes by.
const QString program = QStringLiteral(TX_SPEECH_PROGRAM);

// Speech made by the espeak-ng program and resampled to 16 kHz mono by ffmpeg.
bool speak(const QString& text, const QString& out, const QString& work)
{
    // The name is fixed, so each call with the same work folder replaces the raw sound of the call
    // before.
    const QString raw = QDir(work).filePath(QStringLiteral("espeak.wav"));
    // ffmpeg runs only if espeak-ng ended with 0, and -y lets it replace an existing output
    // instead of asking.
    return runProgram(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), raw, text}) == 0
        && runProgram(QStringLiteral("ffmpeg"),
               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"),
                   raw, QStringLiteral("-ar"), QStringLiteral("16000"), QStringLiteral("-ac"),
                   QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), out})
        == 0;
}

// The clock the recogniser times a model's loading on. Each reading first runs `onRead` (on the
// recognising thread) and then moves the time on by `step` seconds, so a test lets the loading
// limit pass, or stops the recognition while it loads, without waiting for anything.
class SteppingClock : public Clock {
public:
    // Gives the time before the step is added: with a step of 1 the readings are 1000, 1001, 1002.
    // With the default step of 0 time stands still, so no limit measured on this clock can pass.
    double now() const override
    {
        // Calling an empty std::function throws, and most tests set none.
        if (onRead)
            onRead();
        // One atomic operation reads and advances the time, so two threads can't be given the same
        // reading while the step is above 0.
        return time_.fetch_add(step.load());
    }
    WallTime wallNow() const override { return {}; }

    // Atomic because a recognition may read it on another thread. The hook below is a plain
    // object, so it may be changed only while no recognition is running.
    std::atomic<double> step {0};
    std::function<void()> onRead;

private:
    // Mutable because reading the time is a const operation that nevertheless moves it on.
    mutable std::atomic<double> time_ {1000};
};

// Shared ground for the recogniser tests. GoogleTest builds a new fixture for each test, so the
// folder, the clock and the recogniser carry nothing over from one test to the next.
class OnDeviceRecognizerTest : public ::testing::Test {
protected:
    // Only names the folder; tests that need a model create the folders below it themselves.
    QString models() const { return QDir(dir->path()).filePath(QStringLiteral("Speech Models")); }
    QString file(const QString& name) const { return QDir(dir->path()).filePath(name); }
    // The last value is taken from the real program even when a script is passed in, so a fake
    // program is still paired with the real built-in model.
    OnDeviceRecognizer::Options options(const QString& speechProgram = program)
    {
        return {models(), speechProgram, &clock, OnDeviceRecognizer::runtimeOf(program)};
    }
    // A short phrase of speech at 16 kHz.
    QString phrase()
    {
        const QString path = file(QStringLiteral("phrase.wav"));
        // The speech is made at the first call in a test and reused by later ones, since the
        // folder lives as long as the fixture.
        if (!QFileInfo::exists(path)) {
            EXPECT_TRUE(speak(QStringLiteral("hello world this is a test"), path, dir->path()));
        }
        return path;
    }
    // A program of the test's own in place of the speech program: a shell script with this body.
    QString fakeProgram(const QString& body)
    {
        // The number goes up before use, giving fake1.sh, fake2.sh and so on. Distinct paths let a
        // test look for the processes of one script without finding another's.
        const QString path = file(QStringLiteral("fake%1.sh").arg(++fakes_));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body.toUtf8() + '\n');
        // Closing writes out the buffered text, and Linux refuses to execute a file that is still
        // open for writing.
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    // The order of these members matters: the recogniser's options use the folder's path and the
    // clock's address, so both must be built before it. Destruction runs the other way, so the
    // recogniser goes while they still exist.
    std::unique_ptr<QTemporaryDir> dir = makeTempDir();
    SteppingClock clock;
    OnDeviceRecognizer recognizer {options()};
    std::atomic<bool> cancelled {false};

private:
    int fakes_ = 0;
};

TEST_F(OnDeviceRecognizerTest, OffersExactlyEnglishFromTheBuiltInModel)
{
    // No user model exists here, so the list holds the built-in locale alone. Lookups accept the
    // underscore spelling as well as the hyphen.
    EXPECT_EQ(recognizer.supportedLocales(), QStringList {QStringLiteral("en-US")});
    EXPECT_TRUE(recognizer.knows(QStringLiteral("en-US")));
    EXPECT_TRUE(recognizer.knows(QStringLiteral("en_US")));
    EXPECT_TRUE(recognizer.supportsOnDevice(QStringLiteral("en-US")));
    EXPECT_FALSE(recognizer.knows(QStringLiteral("fr-FR")));
}

TEST_F(OnDeviceRecognizerTest, FindsAModelTheUserInstalled)
{
    // The local variable hides the method of the same name, even within its own initialiser, hence
    // the this->.
    const QDir models(this->models());
    ASSERT_TRUE(models.mkpath(QStringLiteral("fr-fr/acoustic")));
    // Empty files are enough: listing the locales depends on the files being there, not on what
    // they hold. The recogniser was built before they were made, so it has to find them
    // afterwards.
    for (const char* name : {"fr-fr/acoustic/mdef", "fr-fr/fr.lm.bin", "fr-fr/fr.dict"}) {
        QFile f(models.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(models.mkpath(QStringLiteral("de-de"))); // incomplete: no model
    // The folder fr-fr is listed as fr-FR, with the region in capitals, and de-de is absent
    // because it holds no files.
    EXPECT_EQ(
        recognizer.supportedLocales(), (QStringList {QStringLiteral("en-US"), QStringLiteral("fr-FR")}));
}

TEST_F(OnDeviceRecognizerTest, SilenceGivesNoWords)
{
    const QString path = file(QStringLiteral("silence.wav"));
    // 3 * 16000 zero samples at 16 kHz make three seconds of silence.
    ASSERT_TRUE(WavFile::write(std::vector<float>(3 * 16000, 0.0f), 16000, path));
    const SpeechRecognizer::Result result = recognizer.recognize(QStringLiteral("en-US"), path, cancelled);
    EXPECT_TRUE(result.segments.isEmpty());
    // Hearing nothing is reported as an error with its own code, so a caller can tell it from a
    // recognition that failed.
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, SpeechError::noSpeechCode);
}

TEST_F(OnDeviceRecognizerTest, SpokenWordsComeBackInOrderInsideTheSound)
{
    const QString path = phrase();
    const std::optional<WavFile::Sound> sound = WavFile::read(path);
    ASSERT_TRUE(sound);
    // Samples divided by the rate give seconds; this holds because the phrase was resampled to 16
    // kHz with one channel.
    const double length = double(sound->samples.size()) / 16000;
    const SpeechRecognizer::Result result = recognizer.recognize(QStringLiteral("en-US"), path, cancelled);
    EXPECT_FALSE(result.error);
    ASSERT_GE(result.segments.size(), 2);
    // Below any valid start, so a first word at 0 passes the order check. Equal starts are allowed
    // too.
    double last = -1;
    for (const SpeechSegment& s : result.segments) {
        EXPECT_GE(s.start, last);
        EXPECT_GE(s.start, 0);
        EXPECT_LE(s.start + s.length, length + 1e-9);
        // An opening bracket would be left over from an alternate such as read(2); a leading < or
        // [ would mean a filler such as <sil> or [NOISE] got through as a word.
        EXPECT_FALSE(s.text.contains(u'(')) << s.text.toStdString();
        EXPECT_FALSE(s.text.startsWith(u'<') || s.text.startsWith(u'[')) << s.text.toStdString();
        last = s.start;
    }
}

// Long continuous speech, recognised after another recognition by the same program (whose
// decoder numbers its frames on from the earlier utterance): every sentence's first word starts
// where the sentence does, and nothing lies past the end of the sound.
TEST_F(OnDeviceRecognizerTest, ContinuousSpeechKeepsItsTimesAfterAnEarlierRecognition)
{
    QStringList sentences;
    for (const QString& s : test::spokenSentences)
        if (sentences.size() < 12)
            sentences.append(s);
    const std::optional<test::Spoken> spoken
        = test::speakSentences(sentences, 0.2, file(QStringLiteral("continuous.wav")));
    ASSERT_TRUE(spoken);
    // Guards the test itself: with a short sound, drifting times could stay within the tolerance
    // below.
    ASSERT_GE(spoken->length, 45.0);

    // This recognition comes first so that the program has already decoded one utterance when the
    // long sound arrives.
    EXPECT_FALSE(recognizer.recognize(QStringLiteral("en-US"), phrase(), cancelled).error);
    const SpeechRecognizer::Result result
        = recognizer.recognize(QStringLiteral("en-US"), spoken->path, cancelled);
    ASSERT_FALSE(result.error) << result.error->description.toStdString();
    for (const SpeechSegment& s : result.segments)
        EXPECT_LE(s.start + s.length, spoken->length + 1e-9) << s.text.toStdString() << " at " << s.start;
    for (int i = 0; i < spoken->starts.size(); ++i) {
        const double truth = spoken->starts[i];
        // Takes the first word that starts no more than 0.3 s before the sentence. For a sentence
        // at 5.0 s the search begins at 4.7, and the check below then accepts a start up to 5.3.
        const auto first = std::find_if(result.segments.begin(), result.segments.end(),
            [&](const SpeechSegment& s) { return s.start >= truth - 0.3; });
        // Must end the test on failure, since the next line reads through the iterator.
        ASSERT_NE(first, result.segments.end()) << "nothing heard of sentence " << i;
        EXPECT_NEAR(first->start, truth, 0.3)
            << "sentence " << i << " heard as " << first->text.toStdString();
    }
}

TEST_F(OnDeviceRecognizerTest, AStopEndsTheRecognitionAtOnce)
{
    const QString path = file(QStringLiteral("tone.wav"));
    // Twenty seconds of a steady tone: 0.07 radians a sample at 16000 samples a second is about
    // 178 Hz.
    std::vector<float> sound(20 * 16000);
    for (std::size_t i = 0; i < sound.size(); ++i)
        sound[i] = 0.2f * float(std::sin(double(i) * 0.07));
    ASSERT_TRUE(WavFile::write(sound, 16000, path));
    // Set before the call, so the recognition finds the stop already pressed.
    cancelled = true;
    const SpeechRecognizer::Result result = recognizer.recognize(QStringLiteral("en-US"), path, cancelled);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, OnDeviceRecognizer::cancelledCode);
    EXPECT_TRUE(test::childProcesses(program).isEmpty());
    // The recogniser is still usable afterwards.
    cancelled = false;
    const QString silence = file(QStringLiteral("silence.wav"));
    ASSERT_TRUE(WavFile::write(std::vector<float>(16000, 0.0f), 16000, silence));
    EXPECT_TRUE(recognizer.recognize(QStringLiteral("en-US"), silence, cancelled).segments.isEmpty());
}

// Every way users have found a model damaged: the editor's side sees the program end or the
// loading limit pass, reports that the model could not be loaded, leaves no process behind and
// recognises with a sound model afterwards.
TEST_F(OnDeviceRecognizerTest, ADamagedModelFailsToLoadWithoutHarm)
{
    const QString speech = phrase();
    // Each damage is tried on a new copy of the system model, and the trace names the one that
    // failed.
    for (const auto& [name, damage] : test::kModelDamages) {
        SCOPED_TRACE(name);
        const QString locale = QDir(models()).filePath(QStringLiteral("en-gb"));
        // Removing a folder that doesn't exist counts as success, so the first round passes here
        // too.
        ASSERT_TRUE(QDir(locale).removeRecursively());
        ASSERT_TRUE(test::copySystemModel(locale, damage));
        // The damaged copy must still be offered, otherwise the failure below would come from an
        // unknown locale and not from loading. No built-in model exists for en-GB to take over, so
        // the failure reaches the caller.
        ASSERT_TRUE(recognizer.knows(QStringLiteral("en-GB")));
        // Only a loading that never ends needs the clock: it moves on a second at each look.
        clock.step = damage == test::ModelDamage::hugeFilterBank ? 1.0 : 0.0;
        const SpeechRecognizer::Result failed
            = recognizer.recognize(QStringLiteral("en-GB"), speech, cancelled);
        // Time must stand still again before the next recognition, or its loading could run into
        // the limit.
        clock.step = 0;
        ASSERT_TRUE(failed.error);
        EXPECT_EQ(failed.error->code, OnDeviceRecognizer::failedCode);
        EXPECT_EQ(failed.error->description, OnDeviceRecognizer::notLoaded);
        EXPECT_TRUE(test::childProcesses(program).isEmpty());
        EXPECT_FALSE(recognizer.recognize(QStringLiteral("en-US"), speech, cancelled).segments.isEmpty());
    }
}

TEST_F(OnDeviceRecognizerTest, AStopWhileAModelLoadsEndsTheProgram)
{
    const QString locale = QDir(models()).filePath(QStringLiteral("en-gb"));
    ASSERT_TRUE(test::copySystemModel(locale, test::ModelDamage::hugeFilterBank));
    QList<pid_t> seen;
    int looks = 0;
    // Runs at each reading of the clock, on the thread that calls recognize below, which is the
    // test's own. The list and the counter therefore need no locking.
    clock.onRead = [&] {
        // The process is recorded once, when first seen, and looks are counted from that reading
        // on; the fifth presses stop. The step stays 0, so the stop and not the loading limit ends
        // the program.
        if (seen.isEmpty())
            seen = test::childProcesses(program);
        // Stop is pressed while the program is seen loading, well before the limit.
        if (!seen.isEmpty() && ++looks == 5)
            cancelled = true;
    };
    const SpeechRecognizer::Result result
        = recognizer.recognize(QStringLiteral("en-GB"), phrase(), cancelled);
    // The lambda refers to locals of this test, while the clock belongs to the fixture and
    // outlives them.
    clock.onRead = nullptr;
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, OnDeviceRecognizer::cancelledCode);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(test::processGone(seen.front()));
}

// A damaged model crashes the library inside the speech program: the program runs with core files
// off, so the crash leaves none in the folder the editor was started from.
TEST_F(OnDeviceRecognizerTest, TheSpeechProgramMakesNoCoreFiles)
{
    // The program would otherwise inherit the test's limit, raised here as far as it may go.
    rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_CORE, &before), 0);
    // Only the soft limit is raised, up to the hard one, which needs no privileges.
    rlimit raised = before;
    raised.rlim_cur = before.rlim_max;
    ASSERT_EQ(::setrlimit(RLIMIT_CORE, &raised), 0);
    // The outcome is kept and checked later, so the limit, which applies to the whole test
    // process, is put back before an assertion can end the test.
    const bool heard = !recognizer.recognize(QStringLiteral("en-US"), phrase(), cancelled).error;
    ::setrlimit(RLIMIT_CORE, &before);
    EXPECT_TRUE(heard);
    // After a successful recognition the program stays alive for the next one, so its limits can
    // still be read from /proc.
    const QList<pid_t> running = test::childProcesses(program);
    ASSERT_EQ(running.size(), 1);
    QFile limits(QStringLiteral("/proc/%1/limits").arg(running.front()));
    ASSERT_TRUE(limits.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = limits.readAll().split('\n');
    const auto core = std::find_if(
        lines.begin(), lines.end(), [](const QByteArray& l) { return l.startsWith("Max core file size"); });
    ASSERT_NE(core, lines.end());
    // simplified() reduces the column padding to single spaces. The two zeros are the soft and the
    // hard limit, so the program can't raise its own limit again without privileges.
    EXPECT_EQ(core->simplified(), QByteArray("Max core file size 0 0 bytes"));
}

// A stop pressed on another thread while the program is busy with the sound ends the program, and
// the recogniser starts a new one for the next recognition.
TEST_F(OnDeviceRecognizerTest, AStopFromAnotherThreadEndsABusyProgram)
{
    const QString sound = file(QStringLiteral("second.wav"));
    ASSERT_TRUE(WavFile::write(std::vector<float>(16000, 0.1f), 16000, sound));
    // The script says it is ready, then swallows the sound and never answers, so the recognition
    // can't finish by itself.
    const QString busy = fakeProgram(QStringLiteral("echo ready\ncat > /dev/null"));
    OnDeviceRecognizer fake(options(busy));
    SpeechRecognizer::Result result;
    // The result is written on this thread and read only after join, which makes the write visible
    // to the test.
    std::thread worker([&] { result = fake.recognize(QStringLiteral("en-US"), sound, cancelled); });
    QList<pid_t> running;
    QElapsedTimer waited;
    waited.start();
    // Waits on real time, since the fixture's clock stands still, and gives up after ten seconds.
    while ((running = test::childProcesses(busy)).isEmpty() && waited.elapsed() < 10000)
        std::this_thread::yield();
    // The stop and the join come before the assertions: leaving the test with the thread still
    // joinable would end the whole test program.
    cancelled = true;
    worker.join();
    ASSERT_EQ(running.size(), 1);
    EXPECT_TRUE(test::processGone(running.front()));
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, OnDeviceRecognizer::cancelledCode);
}

// A user's model that fails gives way to the built-in model of its locale, with a notice naming
// its folder; while it stays as it is, later recognitions go straight to the built-in model.
TEST_F(OnDeviceRecognizerTest, AFailingUserModelGivesWayToTheBuiltInModel)
{
    // A user's folder for en-US is tried ahead of the built-in model of the same locale.
    const QString locale = QDir(models()).filePath(QStringLiteral("en-us"));
    ASSERT_TRUE(test::copySystemModel(locale, test::ModelDamage::cutMdef));
    const QString calls = file(QStringLiteral("calls.txt"));
    // The script notes its fourth argument, which shows the model in use, then becomes the real
    // program through exec, passing all arguments on. Passing both paths to one arg call keeps a %
    // sign inside the first from being taken for a placeholder.
    OnDeviceRecognizer counted(
        options(fakeProgram(QStringLiteral("echo \"$4\" >> '%1'\nexec '%2' \"$@\"").arg(calls, program))));
    for (int round = 0; round < 2; ++round) {
        const SpeechRecognizer::Result result
            = counted.recognize(QStringLiteral("en-US"), phrase(), cancelled);
        EXPECT_FALSE(result.error);
        EXPECT_FALSE(result.segments.isEmpty());
        ASSERT_EQ(result.notices.size(), 1);
        EXPECT_TRUE(result.notices.front().contains(QDir::toNativeSeparators(locale))) << round;
        // Lets go of the running program, so the second round has to start one and leave a line in
        // the file.
        counted.release();
    }
    QFile f(calls);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> started = f.readAll().trimmed().split('\n');
    // Two starts in the first round, the user's model and then the built-in one, and a single
    // start in the second, which skips the failed model.
    ASSERT_EQ(started.size(), 3);
    EXPECT_TRUE(started[0].startsWith(QFile::encodeName(locale)));
    const QByteArray runtime = QFile::encodeName(OnDeviceRecognizer::runtimeOf(program));
    EXPECT_EQ(started[1], runtime);
    EXPECT_EQ(started[2], runtime);
}

// Programs that break the conversation in every way the editor's side must survive.
TEST_F(OnDeviceRecognizerTest, AMisbehavingProgramIsEndedAndReported)
{
    const QString sound = file(QStringLiteral("second.wav"));
    ASSERT_TRUE(WavFile::write(std::vector<float>(16000, 0.1f), 16000, sound));
    // Keeps the program alive and taking in sound, so the bad answer itself and not an early exit
    // is what gets reported.
    const QString keepReading = QStringLiteral("exec cat > /dev/null");
    // An empty body stands for a program file that doesn't exist. The step is above 0 only where
    // the loading limit has to pass.
    struct Case {
        const char* name;
        QString body;
        QString description;
        double step = 0;
    };
    // Trouble before "ready" is expected as a failure to load, and an unacceptable answer after it
    // as unreadable. A program that sends an error line has its own text passed on in either
    // phase. The bytes \377\376 are not valid UTF-8, and 500 words are too many for one second of
    // sound.
    const Case cases[] = {
        {"missing", {}, OnDeviceRecognizer::notStarted},
        {"never ready", QStringLiteral("exec cat > /dev/null"), OnDeviceRecognizer::notLoaded, 1.0},
        {"exits at once", QStringLiteral("exit 1"), OnDeviceRecognizer::notLoaded},
        {"says something else", QStringLiteral("echo hello\n") + keepReading, OnDeviceRecognizer::notLoaded},
        {"quits after ready", QStringLiteral("echo ready\nhead -c 5 > /dev/null"), OnDeviceRecognizer::quit},
        {"a time that is not a number", QStringLiteral("echo ready\necho 'word nan 1 x'\n") + keepReading,
            OnDeviceRecognizer::unreadable},
        {"an endless line", QStringLiteral("echo ready\nyes | tr -d '\\n'\n"),
            OnDeviceRecognizer::unreadable},
        {"more words than frames",
            QStringLiteral("echo ready\nyes 'word 0.1 0.2 la' | head -n 500\n") + keepReading,
            OnDeviceRecognizer::unreadable},
        {"not text", QStringLiteral("echo ready\nprintf 'word 0.1 0.2 \\377\\376\\n'\n") + keepReading,
            OnDeviceRecognizer::unreadable},
        {"an error of its own", QStringLiteral("echo ready\necho 'error Out of memory.'\n") + keepReading,
            QStringLiteral("Out of memory.")},
        {"says why it cannot load", QStringLiteral("echo 'error The model is missing.'"),
            QStringLiteral("The model is missing.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.body.isEmpty() ? file(QStringLiteral("missing")) : fakeProgram(c.body);
        // Each case has its own recogniser, so no program or remembered failure passes from one to
        // the next.
        OnDeviceRecognizer fake(options(path));
        clock.step = c.step;
        const SpeechRecognizer::Result result = fake.recognize(QStringLiteral("en-US"), sound, cancelled);
        clock.step = 0;
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->code, OnDeviceRecognizer::failedCode);
        EXPECT_EQ(result.error->description, c.description);
        // Nothing heard before the fault is handed out; the case with 500 well-formed words would
        // otherwise return some.
        EXPECT_TRUE(result.segments.isEmpty());
        EXPECT_TRUE(test::childProcesses(path).isEmpty());
    }
}

TEST_F(OnDeviceRecognizerTest, WordsOutsideTheSoundAreLeftOutOrCut)
{
    const QString sound = file(QStringLiteral("second.wav"));
    ASSERT_TRUE(WavFile::write(std::vector<float>(16000, 0.1f), 16000, sound));
    // The sound lasts one second. hello(2) loses its suffix, <sil> is dropped as a filler, world
    // runs from 0.9 to 1.3 and is cut at 1.0, and beyond starts exactly at the end, so it is left
    // out.
    OnDeviceRecognizer fake(options(fakeProgram(QStringLiteral(
        "echo ready\necho 'word 0.100 0.400 hello(2)'\necho 'word 0.500 0.600 <sil>'\necho 'word 0.900 "
        "1.300 world'\necho 'word 1.000 1.100 beyond'\necho end\nexec cat > /dev/null"))));
    const SpeechRecognizer::Result result = fake.recognize(QStringLiteral("en-US"), sound, cancelled);
    ASSERT_FALSE(result.error);
    ASSERT_EQ(result.segments.size(), 2);
    EXPECT_EQ(result.segments[0].text, QStringLiteral("hello"));
    EXPECT_NEAR(result.segments[0].start, 0.1, 1e-9);
    EXPECT_NEAR(result.segments[0].length, 0.3, 1e-9);
    EXPECT_EQ(result.segments[1].text, QStringLiteral("world"));
    EXPECT_NEAR(result.segments[1].start, 0.9, 1e-9);
    EXPECT_NEAR(result.segments[1].length, 0.1, 1e-9); // cut at the end of the sound
}

TEST(SpeechProtocol, AnswersAreReadStrictly)
{
    using Kind = SpeechProtocol::Reply::Kind;
    // One character over the longest token allowed.
    const std::string longToken(SpeechProtocol::maxToken + 1, 'a');
    // A word needs two finite times in order, with a point for decimals, and one token without
    // blanks. Equal times pass, as in "word 0 0 a", while even a trailing space after "ready" is
    // refused.
    const std::pair<std::string, Kind> cases[] = {{"ready", Kind::ready}, {"end", Kind::end},
        {"error Out of memory.", Kind::error}, {"word 0.250 1.000 hello", Kind::word},
        {"word 0 0 a", Kind::word}, {"ready ", Kind::invalid}, {"word 1 0.5 backwards", Kind::invalid},
        {"word -0.1 0.2 early", Kind::invalid}, {"word nan 1 x", Kind::invalid},
        {"word inf inf x", Kind::invalid}, {"word 0,5 1 comma", Kind::invalid},
        {"word 0.1 0.2", Kind::invalid}, {"word 0.1 0.2 ", Kind::invalid},
        {"word 0.1 0.2 two words", Kind::invalid}, {"word 0.1 0.2 tab\tbed", Kind::invalid},
        {"word 0.1 99999999 late", Kind::invalid}, {"word 0.1 0.2 " + longToken, Kind::invalid},
        {"WORD 0.1 0.2 x", Kind::invalid}, {"", Kind::invalid}, {std::string(600, 'x'), Kind::invalid}};
    for (const auto& [line, kind] : cases)
        EXPECT_EQ(SpeechProtocol::parse(line).kind, kind) << line;
    // Writing and reading a word must agree. The suffix (2) survives this step, as the protocol
    // carries raw tokens and cleanWord strips them later.
    const SpeechProtocol::Reply word = SpeechProtocol::parse(SpeechProtocol::wordLine(0.25, 1.5, "read(2)"));
    EXPECT_EQ(word.kind, Kind::word);
    EXPECT_DOUBLE_EQ(word.start, 0.25);
    EXPECT_DOUBLE_EQ(word.end, 1.5);
    EXPECT_EQ(word.text, "read(2)");
}

TEST(SpeechProtocol, HeadersCarryTheirCountAndRefuseTooMuch)
{
    const auto sound = SpeechProtocol::readHeader(SpeechProtocol::header('S', 32000));
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->kind, 'S');
    EXPECT_EQ(sound->count, 32000u);
    // An E header is accepted with a count of zero and refused with one, while an S header may
    // carry samples up to maxSamples.
    EXPECT_TRUE(SpeechProtocol::readHeader(SpeechProtocol::header('E', 0)));
    EXPECT_FALSE(SpeechProtocol::readHeader(SpeechProtocol::header('S', SpeechProtocol::maxSamples + 1)));
    EXPECT_FALSE(SpeechProtocol::readHeader(SpeechProtocol::header('E', 1)));
    EXPECT_FALSE(SpeechProtocol::readHeader(SpeechProtocol::header('X', 0)));
    // The largest 32-bit count must be refused before anyone sets aside memory for it.
    EXPECT_FALSE(SpeechProtocol::readHeader(SpeechProtocol::header('S', 0xffffffffu)));
}

TEST(PocketSphinxWords, FillersAreDroppedAndAlternatesLoseTheirSuffix)
{
    // An empty result marks a token that is no word. Only the bracketed number of an alternate is
    // cut off, so read(2) becomes read.
    const std::pair<const char*, const char*> cases[] = {{"<s>", ""}, {"</s>", ""}, {"<sil>", ""},
        {"[NOISE]", ""}, {"++um++", ""}, {"read(2)", "read"}, {"hello", "hello"}, {"", ""}};
    for (const auto& [token, word] : cases)
        EXPECT_EQ(OnDeviceRecognizer::cleanWord(QString::fromLatin1(token)), QString::fromLatin1(word))
            << token;
}

TEST(WavFiles, RoundTripAndRefuseToOverwrite)
{
    const auto dir = makeTempDir();
    const QString path = QDir(dir->path()).filePath(QStringLiteral("a.wav"));
    // The last value lies outside the range from -1 to 1, to show that it is clipped and doesn't
    // wrap around.
    ASSERT_TRUE(WavFile::write({0.0f, 0.5f, -1.0f, 2.0f}, 16000, path));
    const std::optional<WavFile::Sound> sound = WavFile::read(path);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->rate, 16000);
    // Samples are scaled by 32767 and rounded: 0.5 gives 16383.5 and so 16384, -1 gives -32767,
    // and 2.0 is held at 32767.
    EXPECT_EQ(sound->samples, (std::vector<short> {0, 16384, -32767, 32767}));
    EXPECT_FALSE(WavFile::write({0.0f}, 16000, path)); // the chunk files are always new
    EXPECT_FALSE(WavFile::read(QDir(dir->path()).filePath(QStringLiteral("missing.wav"))));
}

} // namespace
} // namespace tx
