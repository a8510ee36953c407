/*
 * Checks how a stretch of sound is cut into chunks, written to numbered WAV files, recognised one
 * by one and joined into words timed on the file's own clock. Most tests go through a fixture with
 * an in-memory sound and a queue of replies, one taken for each chunk that is recognised; two pass
 * their own reader or real files to see how lost sound is reported. The chunk files live in a
 * folder below the fixture's temporary directory, which has to be empty again after every outcome,
 * whether success, failure or stop. The remaining tests cover the sweep of left-over folders and
 * the helpers for cutting, word timing and choice of language.
 */
#include "support/test_support.h"
#include "tools/captions/fake_recognizer.h"
#include "tools/captions/long_speech.h"
#include "tools/captions/transcriber.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace tx::test {
namespace {

using Transcriber::Language;

// Holds everything one transcription touches. The reply queue, the recorded calls and the stop
// flag carry over from one run to the next within a test, so tests with several runs clear what
// they count.
class TranscriberTest : public ::testing::Test {
protected:
    Transcriber::Outcome run(double start, double duration, std::vector<double>* progress = nullptr)
    {
        // The sound has to be stored under "clip" before this is called, as a path that FakeSounds
        // doesn't hold is reported as a failed read.
        return Transcriber::transcribe(
            recognizer, "clip", start, duration, "en-US",
            [progress](double f) {
                if (progress)
                    progress->push_back(f);
            },
            cancelled, sounds.reader(), dir->path());
    }
    // Nothing of the chunk folders is left behind.
    bool folderEmpty() const
    {
        return QDir(dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty();
    }

    std::unique_ptr<QTemporaryDir> dir = makeTempDir();
    FakeRecognizer recognizer;
    FakeSounds sounds;
    // Nothing sets this back to false, so within a test a run that stops has to be the last one.
    std::atomic<bool> cancelled {false};
};

TEST_F(TranscriberTest, ChunksCutAtTheQuietestPointAfterThirtyEightSeconds)
{
    std::vector<float> sound = tone(140);
    // A quiet 20 ms at 52.000 s of the file: 42 s into the first chunk (from 10 s).
    std::fill(sound.begin() + 52 * 16000, sound.begin() + 52 * 16000 + 320, 0.0f);
    sounds.files["clip"] = sound;
    std::vector<double> progress;
    const Transcriber::Outcome outcome = run(10, 120, &progress);
    EXPECT_FALSE(outcome.failure);
    ASSERT_EQ(recognizer.calls.size(), 3u);
    // The cut falls in the middle of the quiet 20 ms window: 42 s are 672000 samples, and half of
    // the 320-sample window adds 160.
    EXPECT_EQ(recognizer.calls[0].samples, std::size_t(42 * 16000 + 160));
    EXPECT_EQ(recognizer.calls[0].file, QStringLiteral("part0.wav"));
    EXPECT_EQ(recognizer.calls[2].file, QStringLiteral("part2.wav"));
    // One report per chunk, never going back, with the last at the whole stretch.
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_NEAR(progress.back(), 1.0, 1e-6);
    EXPECT_TRUE(folderEmpty());
}

TEST_F(TranscriberTest, QuietChunksAreSkippedButCounted)
{
    // The first 60 s are silent, so every window is equally quiet and the first cut comes at 38.01
    // s. That chunk is skipped; the next one runs into the tone and is heard.
    std::vector<float> sound(60 * 16000, 0.0f);
    const std::vector<float> loud = tone(20);
    sound.insert(sound.end(), loud.begin(), loud.end());
    sounds.files["clip"] = sound;
    run(0, 80);
    ASSERT_EQ(recognizer.calls.size(), 1u);
    // The skipped chunk has used up its number, so the first file the recogniser sees is part1,
    // not part0.
    EXPECT_EQ(recognizer.calls[0].file, QStringLiteral("part1.wav"));
}

TEST_F(TranscriberTest, SilenceThresholdIsInclusive)
{
    // A constant level of exactly -55 dB is skipped; -54.9 dB is listened to.
    for (const auto& [db, calls] : {std::pair {-55.0, 0u}, std::pair {-54.9, 1u}}) {
        recognizer.calls.clear();
        float level = float(std::pow(10.0, db / 20));
        // Rounding to float can leave the level a hair above the wanted loudness, which would turn
        // the inclusive case into a louder one. Stepping down to the next smaller float stops at
        // the first level that is not above it.
        while (Transcriber::loudness(std::vector<float>(16000, level)) > db)
            level = std::nextafter(level, 0.0f);
        // Makes sure the stepping has stayed next to the threshold, so the two cases really lie on
        // either side of it.
        ASSERT_NEAR(Transcriber::loudness(std::vector<float>(16000, level)), db, 1e-5);
        sounds.files["clip"] = std::vector<float>(16000, level);
        run(0, 1);
        EXPECT_EQ(recognizer.calls.size(), calls) << db;
    }
}

TEST_F(TranscriberTest, TinyStretchesReadNothingYetCleanUp)
{
    sounds.files["clip"] = tone(1);
    std::vector<double> progress;
    // 0.05 s is too short to make a chunk: there is no recognition and no progress report, yet the
    // folder still has to go.
    const Transcriber::Outcome outcome = run(0, 0.05, &progress);
    EXPECT_TRUE(outcome.words.isEmpty());
    EXPECT_TRUE(progress.empty());
    EXPECT_TRUE(recognizer.calls.empty());
    EXPECT_TRUE(folderEmpty());
}

TEST_F(TranscriberTest, WordsAreShiftedByTheChunkStartAndNoSpeechGoesOn)
{
    std::vector<float> sound = tone(60);
    sounds.files["clip"] = sound;
    // Replies are taken in chunk order: the first chunk holds no speech, which is not a failure,
    // and the second brings two words in one segment.
    recognizer.replies.push_back({{}, SpeechError::noSpeech()});
    recognizer.replies.push_back({{{"hello there", 1.0, 0.7}}, std::nullopt});
    const Transcriber::Outcome outcome = run(5, 55);
    ASSERT_EQ(outcome.words.size(), 2);
    // The start of the second chunk is taken from the length really handed over, so this test
    // doesn't depend on where the cut fell. The 5 is the start of the stretch in the file.
    const double second = 5 + double(recognizer.calls[0].samples) / 16000;
    EXPECT_NEAR(outcome.words[0].start, second + 1.0, 1e-9);
    EXPECT_NEAR(outcome.words[1].end, second + 1.7, 1e-9);
}

TEST_F(TranscriberTest, TheRecognizersNoticesComeOnceWithTheWords)
{
    sounds.files["clip"] = tone(100);
    const QString replaced
        = QStringLiteral("The speech model in \u201C/models/en-US\u201D could not be loaded.");
    // Both replies bring the same notice and the outcome must list it once. Any further chunk
    // finds the queue empty and gets a reply without words or notices.
    recognizer.replies.push_back({{}, SpeechError::noSpeech(), {replaced}});
    recognizer.replies.push_back({{{"hello", 1.0, 0.5}}, std::nullopt, {replaced}});
    const Transcriber::Outcome outcome = run(0, 100);
    EXPECT_FALSE(outcome.failure);
    EXPECT_EQ(outcome.words.size(), 1);
    EXPECT_EQ(outcome.notices, QStringList {replaced});
}

TEST_F(TranscriberTest, FailuresDropEverythingAndStopEndsAtTheNextChunk)
{
    sounds.files["clip"] = tone(120);
    recognizer.replies.push_back({{{"kept", 0, 1}}, std::nullopt});
    recognizer.replies.push_back({{}, SpeechError {"other", 5, "it broke"}});
    Transcriber::Outcome outcome = run(0, 120);
    // The first chunk's word was recognised without trouble, but a failure in a later chunk
    // discards it too.
    EXPECT_TRUE(outcome.words.isEmpty());
    EXPECT_EQ(outcome.failure, QStringLiteral("The speech recognizer stopped: it broke"));
    EXPECT_TRUE(folderEmpty());

    recognizer.calls.clear();
    // The stop arrives while the first chunk is being recognised; that call still returns, and no
    // second one may follow.
    recognizer.during = [this](const std::atomic<bool>&) { cancelled = true; };
    outcome = run(0, 120);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(recognizer.calls.size(), 1u);
    EXPECT_TRUE(folderEmpty());
}

TEST_F(TranscriberTest, TheChunkFolderIsPrivateAndGoesWithoutFollowingLinks)
{
    sounds.files["clip"] = tone(2);
    const auto outside = makeTempDir();
    const QString kept = QDir(outside->path()).filePath("keep.txt");
    QFile keep(kept);
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    QFileDevice::Permissions permissions;
    // The folder exists only while the transcription runs, so its permissions have to be read from
    // inside a recognition.
    recognizer.during = [&](const std::atomic<bool>&) {
        const QStringList made = QDir(dir->path()).entryList({"TavrixCaptions-*"}, QDir::Dirs);
        ASSERT_EQ(made.size(), 1);
        const QString folder = QDir(dir->path()).filePath(made.front());
        permissions = QFileInfo(folder).permissions();
        // A link inside the chunk folder to a directory outside it. Clean-up must remove the link
        // and leave its target; keep.txt shows whether the removal went through it.
        QFile::link(outside->path(), QDir(folder).filePath("elsewhere"));
    };
    run(0, 2);
    EXPECT_EQ(permissions
            & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                | QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther),
        QFileDevice::Permissions());
    // This also proves that the callback got as far as reading the permissions: they start out
    // empty, and empty ones would pass the check above.
    EXPECT_TRUE(permissions & QFileDevice::WriteOwner);
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_TRUE(folderEmpty());
}

TEST_F(TranscriberTest, LanguageProblemsAreRefusedBeforeAnyWork)
{
    sounds.files["clip"] = tone(2);
    recognizer.needsDownload = {"en-US"};
    Transcriber::Outcome outcome = run(0, 2);
    ASSERT_TRUE(outcome.failure);
    EXPECT_TRUE(outcome.failure->startsWith(QStringLiteral("This computer can't turn English")));
    // The language still counts as needing a download here, yet the message is that it isn't
    // known, so that question is settled before the on-device one.
    recognizer.locales.clear();
    outcome = run(0, 2);
    EXPECT_TRUE(
        outcome.failure->startsWith(QStringLiteral("This computer's speech recognizer doesn't know")));
    recognizer.locales = {"en-US"};
    recognizer.needsDownload.clear();
    recognizer.available = false;
    outcome = run(0, 2);
    EXPECT_TRUE(outcome.failure->contains(QStringLiteral("isn't available right now")));
    // Counted over all three runs: none of them got as far as a recognition.
    EXPECT_TRUE(recognizer.calls.empty());
    EXPECT_TRUE(folderEmpty());
}

// Sound that stops where the file says there is more, or a file that cannot be read, ends the
// transcription there: the words heard before are kept and the outcome says from where on nothing
// was heard. Sound that ends where the file says it does, within the slack, or a stretch beyond
// it, is no loss.
TEST_F(TranscriberTest, SoundThatStopsShortIsToldApartFromTheEnd)
{
    struct Case {
        const char* what;
        std::function<Transcriber::Sound(double start, double duration)> read; // at 16 kHz
        std::optional<double> unreadFrom;
        std::size_t recognitions;
    };
    // Imitates reading a file that claims to end at `soundEnd` but really gives out at `stops`.
    // With stops at 70, a read of 40 s from 38 s returns 32 s of tone. The failure flag is set
    // only on a read that goes past the stop, so earlier chunks come through as good ones.
    auto stretch = [](double start, double duration, double soundEnd, double stops, bool failed) {
        Transcriber::Sound sound;
        sound.end = soundEnd;
        const double to = std::min({start + duration, soundEnd, stops});
        if (to > start)
            sound.samples = tone(to - start);
        sound.failed = failed && start + duration > stops;
        return sound;
    };
    const Case cases[] = {
        {"a file that cannot be read at all",
            [](double, double) {
                return Transcriber::Sound {{}, true};
            },
            0.0, 0},
        {"sound stopping at 70 s of 200", [&](double s, double d) { return stretch(s, d, 200, 70, false); },
            70.0, 2},
        {"a read failing at 70 s", [&](double s, double d) { return stretch(s, d, 200, 70, true); }, 70.0, 2},
        {"sound ending 0.2 s before the file says",
            [&](double s, double d) { return stretch(s, d, 120, 119.8, false); }, std::nullopt, 3},
        {"a stretch running past the sound's end",
            [&](double s, double d) { return stretch(s, d, 90, 1e9, false); }, std::nullopt, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recognizer.calls.clear();
        // Three replies cover the longest case, and each holds one word, so the number of words
        // must equal the number of recognitions.
        for (int i = 0; i < 3; ++i)
            recognizer.replies.push_back({{{"word", 1.0, 0.5}}, std::nullopt});
        const Transcriber::Outcome outcome = Transcriber::transcribe(
            recognizer, "clip", 0, 120, "en-US", {}, cancelled,
            [&](const QString&, double start, double duration, double) { return c.read(start, duration); },
            dir->path());
        // Cases that stop early leave replies behind, and the next case would start with them.
        recognizer.replies.clear();
        EXPECT_FALSE(outcome.failure);
        EXPECT_EQ(recognizer.calls.size(), c.recognitions);
        EXPECT_EQ(outcome.words.size(), qsizetype(c.recognitions));
        ASSERT_EQ(outcome.unreadFrom.has_value(), c.unreadFrom.has_value());
        if (c.unreadFrom) {
            EXPECT_NEAR(*outcome.unreadFrom, *c.unreadFrom, 1e-3);
        }
        EXPECT_TRUE(folderEmpty());
    }
}

// Minutes of real speech read from a real file that is removed or cut short while it is heard
// (during the second chunk's recognition): the words of the first two chunks stay, nothing more is
// listened to, and the outcome says the sound could not be read from the end of the second chunk.
// A file that is empty or not a sound file is unread from its start.
TEST_F(TranscriberTest, AFileThatGoesAwayWhileItIsHeardIsUnreadFromThere)
{
    const QString speech = test::longSpeech();
    ASSERT_FALSE(speech.isEmpty());
    const struct {
        const char* what;
        const char* file;
        std::function<bool(const QString&)> damage;
    } cases[] = {
        {"a WAV file removed", "speech.wav", [](const QString& p) { return QFile::remove(p); }},
        {"a WAV file cut to its first minute", "speech.wav",
            [](const QString& p) { return QFile(p).resize(44 + 60 * 32000); }},
        {"an MP4 file removed", "speech.m4a", [](const QString& p) { return QFile::remove(p); }},
        {"an MP4 file cut to half", "speech.m4a",
            [](const QString& p) { return QFile(p).resize(QFileInfo(p).size() / 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = QDir(dir->path()).filePath(QString::fromLatin1(c.file));
        // QFile::copy() refuses to overwrite, and the cases share two file names.
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(QDir(speech).filePath(QString::fromLatin1(c.file)), file));
        // Asks for far more than the file holds, just to learn from `end` where the sound says it
        // stops.
        const double length = Transcriber::readSound(file, 0, 1e6, 16000).end;
        ASSERT_GT(length, 150);
        recognizer.calls.clear();
        // More replies than the two expected recognitions, so a third chunk heard by mistake would
        // add a word and be noticed.
        for (int i = 0; i < 5; ++i)
            recognizer.replies.push_back({{{"heard", 1.0, 0.5}}, std::nullopt});
        bool damaged = false;
        recognizer.during = [&](const std::atomic<bool>&) {
            // The fake records a call before it runs this hook, so a size of 2 means the second
            // chunk is being recognised. Its sound has already been read by then, which is why its
            // word survives the damage.
            if (recognizer.calls.size() == 2)
                damaged = c.damage(file);
        };
        const Transcriber::Outcome outcome
            = Transcriber::transcribe(recognizer, file, 0, length, "en-US", {}, cancelled, {}, dir->path());
        // The hook refers to locals of this loop, so it is taken out before they go.
        recognizer.during = nullptr;
        recognizer.replies.clear();
        ASSERT_TRUE(damaged);
        EXPECT_FALSE(outcome.failure);
        ASSERT_EQ(recognizer.calls.size(), 2u);
        EXPECT_EQ(outcome.words.size(), 2);
        ASSERT_TRUE(outcome.unreadFrom);
        const double heard = double(recognizer.calls[0].samples + recognizer.calls[1].samples) / 16000;
        EXPECT_NEAR(*outcome.unreadFrom, heard, 0.01);
        // At least 30 s were still to come, so the reported point can't just be the end of the
        // file.
        EXPECT_LT(*outcome.unreadFrom, length - 30);
    }

    for (const char* what : {"empty", "text"}) {
        SCOPED_TRACE(what);
        const QString file = QDir(dir->path()).filePath(QString::fromLatin1(what) + ".wav");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        if (QByteArray(what) == "text")
            f.write("not a sound at all\n");
        f.close();
        recognizer.calls.clear();
        const Transcriber::Outcome outcome
            = Transcriber::transcribe(recognizer, file, 0, 60, "en-US", {}, cancelled, {}, dir->path());
        EXPECT_FALSE(outcome.failure);
        EXPECT_TRUE(outcome.words.isEmpty());
        // A file that can't be read is not a failure of the transcription: the outcome is unread
        // from 0 s and the recogniser is never asked.
        EXPECT_EQ(outcome.unreadFrom, 0.0);
        EXPECT_TRUE(recognizer.calls.empty());
    }
}

// A chunk folder left by a process that has ended is removed at the next sweep; the folder of a
// process of this user that still runs is kept, as are a folder of the older name without its
// process and a link of the same form.
TEST_F(TranscriberTest, LeftChunkFoldersAreSweptAndLiveOnesKept)
{
    // Made while this process runs: its own, live.
    std::optional<QString> live;
    // Takes the folder's name from a real run, so the test uses the form that the transcriber
    // itself gives its folders.
    recognizer.during = [&](const std::atomic<bool>&) {
        const QStringList made = QDir(dir->path()).entryList({"TavrixCaptions-*"}, QDir::Dirs);
        if (made.size() == 1)
            live = made.front();
    };
    sounds.files["clip"] = tone(2);
    run(0, 2);
    recognizer.during = nullptr;
    ASSERT_TRUE(live);
    ASSERT_TRUE(live->startsWith(QStringLiteral("TavrixCaptions-%1.").arg(::getpid())));
    // The run has removed its folder, so it is made again under the same name to stand for one in
    // use.
    ASSERT_TRUE(QDir(dir->path()).mkdir(*live));

    // A process that has ended: its identifier and start as such a folder would carry them.
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForFinished(10000));
    const QString gone
        = QStringLiteral("TavrixCaptions-%1.123-0D9F1C2E-0000-4000-8000-000000000001").arg(ended.processId());
    // This process, with another start: the identifier given again to another process.
    const QString reused
        = QStringLiteral("TavrixCaptions-%1.1-0D9F1C2E-0000-4000-8000-000000000002").arg(::getpid());
    const QString older = QStringLiteral("TavrixCaptions-0D9F1C2E-0000-4000-8000-000000000003");
    for (const QString& name : {gone, reused, older}) {
        // Each folder gets a subfolder and a chunk file, so a sweep that can only remove empty
        // folders would fail here.
        ASSERT_TRUE(QDir(dir->path()).mkpath(name + QStringLiteral("/inside")));
        QFile chunk(QDir(dir->path()).filePath(name + QStringLiteral("/part0.wav")));
        ASSERT_TRUE(chunk.open(QIODevice::WriteOnly));
    }
    const auto outside = makeTempDir();
    const QString link
        = QStringLiteral("TavrixCaptions-%1.123-0D9F1C2E-0000-4000-8000-000000000004").arg(ended.processId());
    ASSERT_TRUE(QFile::link(outside->path(), QDir(dir->path()).filePath(link)));

    // The two removed are `gone` and `reused`. The second carries this process's identifier, so
    // the identifier alone isn't enough to keep a folder; the start has to match as well.
    EXPECT_EQ(Transcriber::sweepChunkFolders(dir->path()), 2);
    const QStringList left
        = QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    EXPECT_EQ(QSet<QString>(left.begin(), left.end()), (QSet<QString> {*live, older, link}));
    EXPECT_TRUE(QFileInfo::exists(outside->path()));
}

TEST(TranscriberQuietest, WindowsOnATenMillisecondGrid)
{
    std::vector<float> samples(16000 * 50, 0.5f);
    // The first window begins at 38 s, sample 608000, and the answer is its middle, 160 samples
    // on.
    EXPECT_EQ(Transcriber::quietestPoint(samples, 16000, 38), 38 * 16000 + 160); // all equal: the first
    // Only 10 ms follow the 38 s mark, too little for a 20 ms window, so the answer is the full
    // length and nothing is cut.
    EXPECT_EQ(Transcriber::quietestPoint(std::vector<float>(int(38.01 * 16000), 0.5f), 16000, 38),
        int(38.01 * 16000)); // no window fits
    // Even an empty input gives 1 and not 0, so a caller that steps on by the result always moves.
    EXPECT_EQ(Transcriber::quietestPoint({}, 16000, 38), 1);
    // Silence has no finite level in decibels; -120 stands in for it.
    EXPECT_EQ(Transcriber::loudness({}), -120);
}

TEST(TranscriberWords, SegmentsSplitByCharactersAndPunctuationJoinsTheWordBefore)
{
    const QList<Captions::Word> words
        = Transcriber::words({{"Hello", 1.0, 0.5}, {",", 1.5, 0.1}, {"New York", 2.0, 0.7}, {"  ", 3, 1}});
    ASSERT_EQ(words.size(), 3);
    // The comma joins the word before it but doesn't lengthen it: the end stays at 1.5 s, not 1.6
    // s. The blank segment gives no word at all.
    EXPECT_EQ(words[0], (Captions::Word {"Hello,", 1.0, 1.5}));
    EXPECT_EQ(words[1].text, QStringLiteral("New"));
    // The 0.7 s are shared out over the 7 letters without the space, 0.1 s each: "New" takes 2.0
    // to 2.3 s and "York" 2.3 to 2.7 s.
    EXPECT_NEAR(words[1].end, 2.3, 1e-9);
    EXPECT_NEAR(words[2].start, 2.3, 1e-9);
    EXPECT_NEAR(words[2].end, 2.7, 1e-9);
    const QList<Captions::Word> first
        = Transcriber::words({{",", 0, 0.1}, {"a bcdefghijklmnopqrstuvwxyz", 1, 0.1}});
    // With no word before it, the comma has nothing to join and stays a word of its own.
    EXPECT_EQ(first[0].text, QStringLiteral(","));
    // "a" is one letter of 26, so its share of 0.1 s is under 0.004 s and is raised to 0.02 s. The
    // next word still starts after the true share, so the two overlap a little.
    EXPECT_NEAR(first[1].end - first[1].start, 0.02, 1e-12); // at least 0.02 s
    EXPECT_NEAR(first[2].start, 1 + 0.1 / 26, 1e-12); // after the unrounded share
}

TEST(TranscriberNoSpeech, OnlyTheAssistantCodesMeanSilence)
{
    EXPECT_TRUE(Transcriber::isNoSpeech({"kAFAssistantErrorDomain", 1110, {}}));
    EXPECT_TRUE(Transcriber::isNoSpeech({"kAFAssistantErrorDomain", 203, {}}));
    EXPECT_FALSE(Transcriber::isNoSpeech({"kAFAssistantErrorDomain", 1, {}}));
    // The domain has to match as well as the code: 1110 from elsewhere is an ordinary failure.
    EXPECT_FALSE(Transcriber::isNoSpeech({"other", 1110, {}}));
}

TEST(TranscriberLanguages, DefaultFollowsTheUserLocale)
{
    auto list = [](std::initializer_list<std::pair<const char*, bool>> ids) {
        QList<Language> out;
        for (const auto& [id, on] : ids)
            out.append({QString::fromLatin1(id), QString::fromLatin1(id), on});
        return out;
    };
    // The cases fix the order of choice: the user's language and region, then the same language
    // from another region, then en-US, then the first entry. "de_CH" matches "de-CH" although the
    // separators differ, and the answer keeps the list's own spelling.
    EXPECT_EQ(
        Transcriber::defaultLanguage(list({{"de-DE", true}, {"de-CH", true}, {"en-US", true}}), "de_CH"),
        QStringLiteral("de-CH"));
    EXPECT_EQ(Transcriber::defaultLanguage(list({{"de_DE", true}, {"en-US", true}}), "de_CH"),
        QStringLiteral("de_DE"));
    EXPECT_EQ(Transcriber::defaultLanguage(list({{"fr-FR", true}, {"it-IT", true}}), "de_CH"),
        QStringLiteral("fr-FR"));
    // An empty list still gives en-US, so callers always get an identifier.
    EXPECT_EQ(Transcriber::defaultLanguage({}, "de_CH"), QStringLiteral("en-US"));
    // de-AT comes first and has the right language, but it doesn't work on the device, so it is
    // passed over.
    EXPECT_EQ(Transcriber::defaultLanguage(list({{"de-AT", false}, {"de-LU", true}}), "de_CH"),
        QStringLiteral("de-LU"));
    EXPECT_EQ(Transcriber::defaultLanguage(list({{"fr-FR", true}, {"en-US", true}}), "de_CH"),
        QStringLiteral("en-US"));
}

TEST(TranscriberLanguages, ListedWithNamesAndTheOnDeviceFlag)
{
    FakeRecognizer recognizer;
    recognizer.locales = {"fr-FR", "en-US"};
    recognizer.needsDownload = {"fr-FR"};
    const QList<Language> list = Transcriber::languages(recognizer);
    ASSERT_EQ(list.size(), 2);
    // The recogniser names French first and the list puts English first, so the order is the
    // list's own. A language that can't run on the device is still listed, with its flag off.
    EXPECT_EQ(list[0].id, QStringLiteral("en-US"));
    EXPECT_TRUE(list[0].onDevice);
    EXPECT_FALSE(list[1].onDevice);
    EXPECT_EQ(list[0].name, QStringLiteral("English (United States)"));
}

} // namespace
} // namespace tx::test
