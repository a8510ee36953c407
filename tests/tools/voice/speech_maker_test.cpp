/*
 * Checks how voices are sorted and labelled, how utterances are limited, how recordings are named,
 * and how speech is rendered into a WAV file. The sorting, naming and unit helpers are called
 * directly with fixed input. The Rendering tests run SpeechRenderer on a fake synthesiser, a
 * manual clock and a manual scheduler, so the test decides when buffers arrive and when time
 * passes; calls, result and endedAt record how the rendering ended. The EspeakRendering tests use
 * the real engine and wait in real time with generous limits.
 */
#include "tools/voice/speech_maker.h"
#include "tools/voice/speech_renderer.h"

#include "fake_synth.h"
#include "platform/speech/espeak_synthesizer.h"
#include "platform/speech/wav_file.h"
#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <future>
#include <gtest/gtest.h>
#include <mutex>

namespace tx {
namespace {

using SpeechMaker::Voice;

// The name fills the first two fields and the code goes last, so the order of the fields differs
// from the order of the parameters.
Voice voice(const QString& name, const QString& code, const QString& language, const QString& quality = {})
{
    return {name, name, language, quality, code};
}

QStringList names(const QList<Voice>& list)
{
    QStringList out;
    for (const Voice& v : list)
        out << v.name;
    return out;
}

// With en_GB the exact matches come first, ranked Premium, Enhanced, then no quality: Cy, Bob,
// Ada, ada. The other English voices follow, again Premium first. The rest go by language name
// before voice name, which is why Zed (French) stands ahead of Ana (German).
TEST(SpeechMaker, VoicesSortByExactTagThenPrefixThenLanguageQualityAndName)
{
    QList<Voice> list {voice("Zed", "fr-FR", "French (France)"),
        voice("Uma", "en-US", "English (United States)"), voice("Ada", "en-GB", "English (United Kingdom)"),
        voice("Premium US", "en-US", "English (United States)", "Premium"),
        voice("Bob", "en-GB", "English (United Kingdom)", "Enhanced"),
        voice("Cy", "en-GB", "English (United Kingdom)", "Premium"),
        voice("ada", "en-GB", "English (United Kingdom)"), voice("Ana", "de-DE", "German (Germany)")};
    SpeechMaker::sortVoices(list, QStringLiteral("en_GB"));
    EXPECT_EQ(names(list), (QStringList {"Cy", "Bob", "Ada", "ada", "Premium US", "Uma", "Zed", "Ana"}));

    // No language in the locale: "en" is the prefix.
    list = {voice("Ana", "de-DE", "German (Germany)"), voice("Uma", "en-US", "English (United States)")};
    SpeechMaker::sortVoices(list, QString());
    EXPECT_EQ(names(list), (QStringList {"Uma", "Ana"}));
    // An engine without voices gives an empty list, with no placeholder entry.
    EXPECT_TRUE(SpeechMaker::voices(QList<SynthVoice> {}, QStringLiteral("en_GB")).isEmpty());
}

// The underscore becomes a hyphen and everything from a dot or an at sign on is dropped, so
// en_GB.UTF-8 gives en-GB. C, also in lower case, and POSIX name no language and give an empty
// tag.
TEST(SpeechMaker, LocaleNamesGiveTheLanguageTag)
{
    const struct {
        const char* locale;
        const char* tag;
    } cases[]
        = {{"en_GB", "en-GB"}, {"de-DE", "de-DE"}, {"en_GB.UTF-8", "en-GB"}, {"ca_ES@valencia", "ca-ES"},
            {"pt", "pt"}, {"C", ""}, {"C.UTF-8", ""}, {"c.utf8", ""}, {"POSIX", ""}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(SpeechMaker::languageTag(QString::fromLatin1(c.locale)), QString::fromLatin1(c.tag))
            << c.locale;

    // A fresh system's C locale names no language: English comes first, not the alphabetically
    // first language (eSpeak lists Afrikaans before any English voice).
    for (const char* locale : {"C", "C.UTF-8", "POSIX"}) {
        QList<Voice> list {voice("af", "af", "Afrikaans"), voice("Uma", "en-US", "English (United States)"),
            voice("cs", "cs", "Czech"), voice("Ada", "en-GB", "English (United Kingdom)")};
        SpeechMaker::sortVoices(list, QString::fromLatin1(locale));
        // Without a tag both English voices are mere prefix matches, so the language name decides:
        // United Kingdom sorts before United States and Ada leads Uma. Afrikaans and Czech follow
        // in the same alphabetical way.
        EXPECT_EQ(names(list), (QStringList {"Ada", "Uma", "af", "cs"})) << locale;
    }
}

TEST(SpeechMaker, LabelsAndLanguageNames)
{
    EXPECT_EQ(voice("Ada", "en-GB", "English (United Kingdom)", "Premium").label(),
        QStringLiteral("Ada \u00B7 English (United Kingdom) \u00B7 Premium"));
    // An empty quality also drops its separator, so the label does not end in a dangling dot.
    EXPECT_EQ(voice("Ada", "en-GB", "English (United Kingdom)").label(),
        QStringLiteral("Ada \u00B7 English (United Kingdom)"));
    EXPECT_EQ(SpeechMaker::languageName(QStringLiteral("en-GB")), QStringLiteral("English (United Kingdom)"));
    EXPECT_EQ(SpeechMaker::languageName(QStringLiteral("de")), QStringLiteral("German"));
    // A code that names no known language comes back unchanged, so there is still something to
    // show.
    EXPECT_EQ(SpeechMaker::languageName(QStringLiteral("qqq")), QStringLiteral("qqq"));
    // eSpeak voices carry no quality.
    const auto list = SpeechMaker::voices(
        QList<SynthVoice> {{"gmw/en-GB-x-rp", "English (Received Pronunciation)", "en-GB", 1}}, "en_GB");
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].quality, QString());
}

TEST(SpeechMaker, UtterancesLimitRateAndPitch)
{
    struct Case {
        double rate, pitch, wantRate, wantPitch;
    };
    for (const Case& c : {Case {0.5, 1, 0.5, 1}, Case {-1, 0.1, 0, 0.5}, Case {10, 3, 1, 2.0},
             Case {0.3, 1.3, double(0.3f), double(1.3f)}}) {
        const Utterance u
            = SpeechMaker::utterance(QStringLiteral(" Hi "), QStringLiteral("v"), c.rate, c.pitch);
        EXPECT_EQ(u.rate, c.wantRate);
        EXPECT_EQ(u.pitch, c.wantPitch);
        // The text keeps its outer spaces; trimming is not done at this step.
        EXPECT_EQ(u.text, QStringLiteral(" Hi "));
    }
    // eSpeak's units.
    EXPECT_EQ(EspeakSynthesizer::wordsPerMinute(0.5), 175);
    // The three speeds lie on one line, 80 + 190 * rate: 0.5 gives 80 + 95 = 175.
    EXPECT_EQ(EspeakSynthesizer::wordsPerMinute(0), 80);
    EXPECT_EQ(EspeakSynthesizer::wordsPerMinute(1), 270);
    // Pitch is not linear in this scale: halving the normal pitch takes 50 away and doubling it
    // adds 50, so 1 sits in the middle of 0 to 100.
    EXPECT_EQ(EspeakSynthesizer::espeakPitch(0.5), 0);
    EXPECT_EQ(EspeakSynthesizer::espeakPitch(1), 50);
    EXPECT_EQ(EspeakSynthesizer::espeakPitch(2), 100);
    // Only the region is put in capitals; the private part after x stays in lower case.
    EXPECT_EQ(EspeakSynthesizer::bcp47(QStringLiteral("en-gb-x-rp")), QStringLiteral("en-GB-x-rp"));
}

// A name takes at most six words and at most 40 characters of text. Punctuation around words goes,
// while a hyphen inside a word and letters outside ASCII stay. Tabs and line breaks count as
// spaces between words, and text without a single word leaves just the time stamp, with no
// trailing space.
TEST(SpeechMaker, FileNamesFromTheFirstWords)
{
    const QDateTime at(QDate(2026, 12, 12), QTime(21, 5, 33));
    struct Case {
        QString text, name;
    };
    const std::vector<Case> cases {
        {"Hello, world! This is our new trailer voice over.",
            "Voice 2026-12-12 21.05.33 Hello world This is our new.wav"},
        {"?! ... ,", "Voice 2026-12-12 21.05.33.wav"},
        {"one two three four five six seven eight nine ten",
            "Voice 2026-12-12 21.05.33 one two three four five six.wav"},
        {"Crème brûlée \u65E5\u672C\u8A9E well-known",
            "Voice 2026-12-12 21.05.33 Crème brûlée \u65E5\u672C\u8A9E well-known.wav"},
        {QString(45, QLatin1Char('a')),
            "Voice 2026-12-12 21.05.33 " + QString(40, QLatin1Char('a')) + ".wav"},
        {"\n  spaced\tout  \n", "Voice 2026-12-12 21.05.33 spaced out.wav"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpeechMaker::fileName(c.text, at), c.name) << c.text.toStdString();
}

TEST(SpeechMaker, ATakenNameGetsACounterInsteadOfBeingOverwritten)
{
    auto dir = test::makeTempDir();
    const QDateTime at(QDate(2026, 12, 12), QTime(21, 5, 33));
    const QString first = SpeechMaker::filePath(QStringLiteral("Hello"), at, dir->path());
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("Voice 2026-12-12 21.05.33 Hello.wav"));
    // Opening for writing creates an empty file, and the temporary QFile closes at the end of the
    // statement. That takes the name, so the next call moves on to 2. The counter starts at 2 and
    // stands before the extension.
    QFile(first).open(QIODevice::WriteOnly);
    const QString second = SpeechMaker::filePath(QStringLiteral("Hello"), at, dir->path());
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("Voice 2026-12-12 21.05.33 Hello 2.wav"));
    QFile(second).open(QIODevice::WriteOnly);
    EXPECT_EQ(QFileInfo(SpeechMaker::filePath(QStringLiteral("Hello"), at, dir->path())).fileName(),
        QStringLiteral("Voice 2026-12-12 21.05.33 Hello 3.wav"));
}

// Runs one rendering at a time and records its outcome. Counting the callbacks, instead of setting
// a flag, lets a test notice a rendering that reports its end twice.
class Rendering : public ::testing::Test {
protected:
    // Path is read here, so a test that wants another one must set it before the call. A failing
    // ASSERT leaves only this helper, not the test that called it.
    void start()
    {
        SpeechRenderer::render(synth, scheduler, clock, SpeechMaker::utterance("Hello", "", 0.5, 1), path,
            [this](const SpeechRenderer::Result& r) {
                ++calls;
                result = r;
                endedAt = clock.now();
            });
        // Runs whatever is due without moving the clock. Exactly one job must exist afterwards, so
        // a second start() in the same test needs synth.jobs cleared first.
        scheduler.runPending();
        ASSERT_EQ(synth.jobs.size(), 1u);
    }
    // Needs start() first, since it hands the buffer to the first job. An empty buffer, send({}),
    // marks the end of the speech.
    void send(const PcmBuffer& b) { synth.jobs[0].buffer(b); }
    // Moves time in steps of 0.1 s until the rendering ends or the limit passes.
    void runFor(double seconds)
    {
        // The added half rounds to the nearest step, so a product that lands just below a whole
        // number does not lose one: 19.9 gives 199 steps.
        for (int i = 0; i < int(seconds * 10 + 0.5) && calls == 0; ++i)
            scheduler.advance(0.1);
    }

    // The order of these members matters: path is built from dir, and the scheduler from the
    // clock, so each must come after what it uses.
    std::unique_ptr<QTemporaryDir> dir = test::makeTempDir();
    QString path = dir->filePath(QStringLiteral("v.wav"));
    // The clock does not start at zero, so elapsed times have to be taken as a difference from
    // 1000.
    ManualClock clock {1000};
    ManualScheduler scheduler {clock};
    test::FakeSynth synth;
    int calls = 0;
    SpeechRenderer::Result result;
    double endedAt = 0;
};

TEST_F(Rendering, TheEndBufferFinishesAtOnceWithTheLength)
{
    start();
    send(test::FakeSynth::frames(44100));
    send(test::FakeSynth::frames(22050));
    // Sound alone does not end the rendering, however much has arrived.
    EXPECT_EQ(calls, 0);
    send({});
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(result.seconds, 3.0); // 66,150 frames at 22,050 Hz
    EXPECT_EQ(endedAt, 1000.0);
    // Later reports find the rendering finished.
    synth.jobs[0].finished();
    send(test::FakeSynth::frames(100));
    // Goes well past the limits for a stall and for silence, so a timer left running would show up
    // as a second call.
    scheduler.advance(30);
    EXPECT_EQ(calls, 1);
    const auto sound = WavFile::read(path);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->rate, 22050);
    // One channel means one sample per frame, and the 100 frames sent after the end are not in the
    // file.
    EXPECT_EQ(sound->samples.size(), 66150u);
}

TEST_F(Rendering, AStallAfterSoundEndsTwoToTwoAndAHalfSecondsLater)
{
    start();
    scheduler.advance(1.0);
    send(test::FakeSynth::frames(11025, 22050, 2));
    const double last = clock.now();
    // Five seconds stay far below the twenty allowed for total silence, so only the stall rule can
    // end this rendering.
    runFor(5);
    ASSERT_EQ(calls, 1);
    EXPECT_GE(endedAt - last, 2.0);
    EXPECT_LE(endedAt - last, 2.5);
    // The length counts frames, not samples: 11,025 stereo frames hold 22,050 values but last 0.5
    // s.
    EXPECT_EQ(result.seconds, 0.5);
}

TEST_F(Rendering, NothingAtAllFailsAfterTwentySeconds)
{
    start();
    runFor(19.9);
    EXPECT_EQ(calls, 0);
    runFor(1);
    ASSERT_EQ(calls, 1);
    EXPECT_GE(endedAt - 1000, 20.0);
    EXPECT_LE(endedAt - 1000, 20.5);
    EXPECT_FALSE(result.seconds);
    EXPECT_EQ(result.error, SpeechMaker::silentFailure);
    // A failed rendering leaves no empty file behind.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(Rendering, NoSoundFailsOnTheEndBufferOrThreeTenthsAfterTheFinishCall)
{
    start();
    send({});
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(result.error, SpeechMaker::silentFailure);

    // The second half reuses the fixture: calls must be back at 0 for the checks below, and the
    // old job must go because start() expects exactly one.
    calls = 0;
    synth.jobs.clear();
    start();
    scheduler.advance(1);
    synth.jobs[0].finished();
    // The finish call without sound does not fail at once. After 0.25 s the rendering is still
    // waiting; after 0.35 s the 0.3 s are over.
    scheduler.advance(0.25);
    EXPECT_EQ(calls, 0);
    scheduler.advance(0.1);
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(result.error, SpeechMaker::silentFailure);
}

TEST_F(Rendering, AFileThatCannotBeWrittenFailsAndLeavesNothing)
{
    // The parent folders do not exist, so the file cannot be created.
    path = dir->filePath(QStringLiteral("missing/folder/v.wav"));
    start();
    send(test::FakeSynth::frames(100));
    // The first buffer already reports the failure, without waiting for the end buffer, and with
    // an error other than the one for silence.
    ASSERT_EQ(calls, 1);
    EXPECT_FALSE(result.seconds);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_NE(result.error, SpeechMaker::silentFailure);
}

TEST_F(Rendering, AnOldFileAtThePathIsReplaced)
{
    {
        // The inner scope closes the file before the rendering starts, so the old content is
        // really on disk.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    start();
    // The old file is gone before any sound arrives, so a rendering that fails later cannot leave
    // it looking like the new result.
    EXPECT_FALSE(QFile::exists(path));
    send(test::FakeSynth::frames(2205));
    send({});
    EXPECT_EQ(result.seconds, 0.1);
}

TEST(EspeakRendering, HelloBecomesASixteenBitMonoWav)
{
    auto dir = test::makeTempDir();
    const QString path = dir->filePath(QStringLiteral("hello.wav"));
    EspeakSynthesizer synth;
    const QList<SynthVoice> voices = synth.voices();
    ASSERT_FALSE(voices.isEmpty());
    // Nothing advances this clock, so none of the renderer's time limits can end the rendering;
    // only the engine can.
    ManualClock clock;
    ManualScheduler scheduler(clock);
    // The callback shares ownership of the promise, so it stays valid on the engine thread even if
    // the test returns early.
    auto done = std::make_shared<std::promise<SpeechRenderer::Result>>();
    std::future<SpeechRenderer::Result> finished = done->get_future();
    SpeechRenderer::render(synth, scheduler, clock, SpeechMaker::utterance("Hello", "", 0.5, 1), path,
        [done](const SpeechRenderer::Result& r) { done->set_value(r); });
    // The engine's empty end buffer finishes the rendering on the engine thread.
    ASSERT_EQ(finished.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const std::optional<SpeechRenderer::Result> result = finished.get();
    ASSERT_TRUE(result->seconds) << result->error.toStdString();
    EXPECT_GT(*result->seconds, 0.2);
    const auto sound = WavFile::read(path);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->rate, 22050);
    // Both sides divide the same number of frames by 22,050, so exact equality holds; with one
    // channel, samples and frames are the same count.
    EXPECT_EQ(double(sound->samples.size()) / 22050.0, *result->seconds);
}

TEST(EspeakRendering, RecordingsAskedAtOnceRunOneAfterAnother)
{
    EspeakSynthesizer synth;
    std::mutex lock;
    std::vector<int> order; // which recording each buffer belonged to, in arrival order
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> both = done->get_future();
    for (int n : {1, 2})
        synth.write(
            SpeechMaker::utterance(QStringLiteral("One two three"), {}, 0.5, 1),
            [&, n](const PcmBuffer&) {
                // The buffers arrive on the engine's thread while the test's own thread reads the
                // list at the end.
                std::lock_guard guard(lock);
                order.push_back(n);
            },
            [n, done] {
                // Only the second recording fulfils the promise; setting it twice would throw.
                if (n == 2)
                    done->set_value();
            });
    ASSERT_EQ(both.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    std::lock_guard guard(lock);
    ASSERT_GT(order.size(), 2u);
    // A single buffer of the first recording after one of the second, such as 1, 2, 1, would break
    // the sorted order.
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end())); // never interleaved
    EXPECT_EQ(order.front(), 1);
    EXPECT_EQ(order.back(), 2);
}

TEST(EspeakRendering, APreviewEndsEvenWithoutASoundDevice)
{
    EspeakSynthesizer synth;
    bool ended = false;
    synth.speak(SpeechMaker::utterance(QStringLiteral("Hi"), {}, 0.75, 1), [&] { ended = true; });
    EXPECT_TRUE(synth.isSpeaking());
    // The espeak-ng program either plays the word or gives up for want of a device; both end.
    QDeadlineTimer deadline(30000);
    // The end is reported through the event loop, so the test has to keep processing events; a
    // plain wait would never see it.
    while (!ended && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(synth.isSpeaking());

    // Stop silences at once and reports the end.
    ended = false;
    synth.speak(SpeechMaker::utterance(QStringLiteral("A much longer sentence to be cut off."), {}, 0.5, 1),
        [&] { ended = true; });
    // No events are processed between this call and the checks, so stop() itself must run the
    // callback.
    synth.stop();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(synth.isSpeaking());
}

} // namespace
} // namespace tx
