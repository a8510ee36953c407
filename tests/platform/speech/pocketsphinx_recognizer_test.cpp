/*
 * Checks a recogniser that is given only a models folder and a sound file, from the locales it
 * offers to the words and times it returns. Each fixture test works in its own temporary folder,
 * writes or synthesises a 16 kHz sound there and passes it to the recogniser with a stop flag. Two
 * further tests check the cleaning of decoder tokens and the reading and writing of sound files by
 * themselves.
 */
#include "platform/speech/pocketsphinx_recognizer.h"
#include "platform/speech/wav_file.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace tx {
namespace {

using test::makeTempDir;
using test::runProgram;

// Speech made by the espeak-ng program and resampled to 16 kHz mono by ffmpeg.
bool speak(const QString& text, const QString& out, const QString& work)
{
    // A fixed name inside the caller's folder; ffmpeg reads it back only if espeak-ng ended with
    // 0.
    const QString raw = QDir(work).filePath(QStringLiteral("espeak.wav"));
    return runProgram(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), raw, text}) == 0
        && runProgram(QStringLiteral("ffmpeg"),
               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"),
                   raw, QStringLiteral("-ar"), QStringLiteral("16000"), QStringLiteral("-ac"),
                   QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), out})
        == 0;
}

// Members are built in the order written: the recogniser's path comes from the temporary folder,
// so the folder has to stand first. It is also destroyed last, after the recogniser.
class PocketSphinxTest : public ::testing::Test {
protected:
    std::unique_ptr<QTemporaryDir> dir = makeTempDir();
    PocketSphinxRecognizer recognizer {QDir(dir->path()).filePath(QStringLiteral("Speech Models"))};
    std::atomic<bool> cancelled {false};
};

TEST_F(PocketSphinxTest, OffersExactlyEnglishFromTheSystemModel)
{
    // The models folder hasn't been created at this point, so a missing folder must simply add no
    // locales.
    EXPECT_EQ(recognizer.supportedLocales(), QStringList {QStringLiteral("en-US")});
    EXPECT_TRUE(recognizer.knows(QStringLiteral("en-US")));
    EXPECT_TRUE(recognizer.knows(QStringLiteral("en_US")));
    EXPECT_TRUE(recognizer.supportsOnDevice(QStringLiteral("en-US")));
    EXPECT_FALSE(recognizer.knows(QStringLiteral("fr-FR")));
}

TEST_F(PocketSphinxTest, FindsAModelTheUserInstalled)
{
    const QDir models(QDir(dir->path()).filePath(QStringLiteral("Speech Models")));
    ASSERT_TRUE(models.mkpath(QStringLiteral("fr-fr/acoustic")));
    // Empty files will do, because a model is listed by the presence of its acoustic definition,
    // language model and dictionary.
    for (const char* name : {"fr-fr/acoustic/mdef", "fr-fr/fr.lm.bin", "fr-fr/fr.dict"}) {
        QFile f(models.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(models.mkpath(QStringLiteral("de-de"))); // incomplete: no model
    // The list names fr-fr as fr-FR and leaves out the folder without files.
    EXPECT_EQ(
        recognizer.supportedLocales(), (QStringList {QStringLiteral("en-US"), QStringLiteral("fr-FR")}));
}

TEST_F(PocketSphinxTest, SilenceGivesNoWords)
{
    const QString path = QDir(dir->path()).filePath(QStringLiteral("silence.wav"));
    // Three seconds of zeros at 16 kHz.
    ASSERT_TRUE(WavFile::write(std::vector<float>(3 * 16000, 0.0f), 16000, path));
    const SpeechRecognizer::Result result = recognizer.recognize(QStringLiteral("en-US"), path, cancelled);
    EXPECT_TRUE(result.segments.isEmpty());
    // Silence is not an empty success: it comes back as an error with the code for no speech.
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, SpeechError::noSpeechCode);
}

TEST_F(PocketSphinxTest, SpokenWordsComeBackInOrderInsideTheSound)
{
    const QString path = QDir(dir->path()).filePath(QStringLiteral("speech.wav"));
    ASSERT_TRUE(speak(QStringLiteral("hello world this is a test"), path, dir->path()));
    const std::optional<WavFile::Sound> sound = WavFile::read(path);
    ASSERT_TRUE(sound);
    // Length in seconds, right only because speak resamples to 16000 samples a second in one
    // channel.
    const double length = double(sound->samples.size()) / 16000;
    const SpeechRecognizer::Result result = recognizer.recognize(QStringLiteral("en-US"), path, cancelled);
    EXPECT_FALSE(result.error);
    ASSERT_GE(result.segments.size(), 2);
    // Lower than any valid start, so a word at 0 passes the first comparison.
    double last = -1;
    for (const SpeechSegment& s : result.segments) {
        EXPECT_GE(s.start, last);
        EXPECT_GE(s.start, 0);
        // A word may end up to 11 ms after the last sample, so that times rounded to the decoder's
        // steps still pass.
        EXPECT_LE(s.start + s.length, length + 0.011);
        EXPECT_FALSE(s.text.contains(u'(')) << s.text.toStdString();
        EXPECT_FALSE(s.text.startsWith(u'<') || s.text.startsWith(u'[')) << s.text.toStdString();
        last = s.start;
    }
}

TEST_F(PocketSphinxTest, AStopEndsTheRecognitionAtOnce)
{
    const QString path = QDir(dir->path()).filePath(QStringLiteral("tone.wav"));
    // Twenty seconds of tone at about 178 Hz, from 0.07 radians a sample.
    std::vector<float> sound(20 * 16000);
    for (std::size_t i = 0; i < sound.size(); ++i)
        sound[i] = 0.2f * float(std::sin(double(i) * 0.07));
    ASSERT_TRUE(WavFile::write(sound, 16000, path));
    // The flag is up before the call, so the test doesn't depend on timing.
    cancelled = true;
    const SpeechRecognizer::Result result = recognizer.recognize(QStringLiteral("en-US"), path, cancelled);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, PocketSphinxRecognizer::cancelledCode);
    // The decoder is still usable afterwards.
    cancelled = false;
    const QString silence = QDir(dir->path()).filePath(QStringLiteral("silence.wav"));
    ASSERT_TRUE(WavFile::write(std::vector<float>(16000, 0.0f), 16000, silence));
    // One second of silence, run through the same recogniser with the flag lowered, must again
    // give no words.
    EXPECT_TRUE(recognizer.recognize(QStringLiteral("en-US"), silence, cancelled).segments.isEmpty());
}

TEST(PocketSphinxWords, FillersAreDroppedAndAlternatesLoseTheirSuffix)
{
    // Sentence marks, silence and noises map to an empty string, which means no word; read(2), a
    // second pronunciation, maps to read.
    const std::pair<const char*, const char*> cases[] = {{"<s>", ""}, {"</s>", ""}, {"<sil>", ""},
        {"[NOISE]", ""}, {"++um++", ""}, {"read(2)", "read"}, {"hello", "hello"}, {"", ""}};
    for (const auto& [token, word] : cases)
        EXPECT_EQ(PocketSphinxRecognizer::cleanWord(QString::fromLatin1(token)), QString::fromLatin1(word))
            << token;
}

TEST(WavFiles, RoundTripAndRefuseToOverwrite)
{
    const auto dir = makeTempDir();
    const QString path = QDir(dir->path()).filePath(QStringLiteral("a.wav"));
    // Covers zero, a value that needs rounding, the lower bound and a value beyond the upper one.
    ASSERT_TRUE(WavFile::write({0.0f, 0.5f, -1.0f, 2.0f}, 16000, path));
    const std::optional<WavFile::Sound> sound = WavFile::read(path);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->rate, 16000);
    // With a scale of 32767, 0.5 becomes 16383.5 and is rounded to 16384, while 2.0 is clipped to
    // 32767.
    EXPECT_EQ(sound->samples, (std::vector<short> {0, 16384, -32767, 32767}));
    EXPECT_FALSE(WavFile::write({0.0f}, 16000, path)); // the chunk files are always new
    // A file that doesn't exist gives an empty optional, so callers must test the result before
    // using it.
    EXPECT_FALSE(WavFile::read(QDir(dir->path()).filePath(QStringLiteral("missing.wav"))));
}

} // namespace
} // namespace tx
