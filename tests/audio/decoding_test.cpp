/*
 * Decodes small media files and checks rate, channels, length and error texts, then tests the
 * shared cells and the lock. The files are made once for the suite in a temporary folder, which
 * tests reach through path() and only read.
 */
#include "audio/analysis.h"
#include "audio/audio_io.h"
#include "audio/shared_cell.h"
#include "audio/unfair_lock.h"
#include "audio/wav_header.h"
#include "model/brastock_error.h"
#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace tx {
namespace {

class AudioDecoding : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // release() passes ownership to the static pointer, which TearDownTestSuite deletes.
        dir = test::makeTempDir().release();
        const auto sine = [](int rate, double seconds) {
            return QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds);
        };
        ASSERT_TRUE(test::makeMedia(
            path("s16.wav"), {"-f", "lavfi", "-i", sine(44100, 1), "-ac", "2", "-c:a", "pcm_s16le"}));
        ASSERT_TRUE(
            test::makeMedia(path("f32.wav"), {"-f", "lavfi", "-i", sine(48000, 0.5), "-c:a", "pcm_f32le"}));
        ASSERT_TRUE(test::makeMedia(
            path("six.wav"), {"-f", "lavfi", "-i", sine(48000, 0.25), "-ac", "6", "-c:a", "pcm_s16le"}));
        ASSERT_TRUE(test::makeMedia(path("picture.avi"),
            {"-f", "lavfi", "-i", "testsrc=size=64x36:rate=10:duration=0.5", "-c:v", "mpeg4"}));
        // A WAV file with a header and no samples.
        QFile empty(path("empty.wav"));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        // The header is well formed and announces 0 data bytes, so decoding reports missing audio,
        // not a file it couldn't open.
        empty.write(test::wavHeader(2, 48000, 16, false, 0));
    }
    static void TearDownTestSuite() { delete dir; }
    static QString path(const char* name) { return dir->filePath(QString::fromLatin1(name)); }

    static inline QTemporaryDir* dir = nullptr;
};

TEST_F(AudioDecoding, ResamplesToTheTargetRate)
{
    const auto d = AudioIO::decode(path("s16.wav"), 48000);
    EXPECT_EQ(d->sampleRate(), 48000);
    EXPECT_EQ(d->channelCount(), 2);
    // One second at 44100 Hz becomes about 48000 frames; 64 frames of slack allow for the
    // resampler.
    EXPECT_NEAR(double(d->frameCount()), 44100.0 * 48000 / 44100, 64);
}

TEST_F(AudioDecoding, KeepsARateWithinHalfAHertz)
{
    const auto d = AudioIO::decode(path("f32.wav"), 48000.2);
    EXPECT_EQ(d->sampleRate(), 48000);
    // Exactly 0.5 s at 48000 Hz. No slack is needed because a rate only 0.2 Hz off leaves the
    // samples unresampled.
    EXPECT_EQ(d->frameCount(), 24000);
    EXPECT_EQ(d->channelCount(), 1);
}

TEST_F(AudioDecoding, ExposesTwoOfSixChannels)
{
    const auto d = AudioIO::decode(path("six.wav"), 48000);
    EXPECT_EQ(d->channelCount(), 2);
    EXPECT_EQ(d->sourceChannelCount(), 6);
}

TEST_F(AudioDecoding, FailuresNameTheFile)
{
    struct Case {
        const char* file;
        const char* message;
    };
    for (const Case& c : {Case {"empty.wav", "empty.wav contains no audio."},
             Case {"missing.wav", "Couldn't open missing.wav. The format may not be supported."},
             Case {"picture.avi", "Couldn't open picture.avi. The format may not be supported."}}) {
        // Caught by hand because the text is compared; a decode that returns normally reaches
        // ADD_FAILURE.
        try {
            AudioIO::decode(path(c.file), 48000);
            ADD_FAILURE() << c.file;
        } catch (const BrastockError& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
        }
    }
}

TEST_F(AudioDecoding, AnalysisSamplesAreMonoAtTheAskedRate)
{
    // Here failure is an empty result, where AudioIO::decode throws.
    EXPECT_TRUE(Analysis::samples(path("picture.avi"), 0, std::nullopt).empty());
    EXPECT_TRUE(Analysis::samples(path("missing.wav"), 0, 1.0).empty());
    const auto whole = Analysis::samples(path("s16.wav"), 0.7, std::nullopt);
    // The whole second at the default rate gives 22050 samples; starting at 0.7 would leave about
    // 6615.
    EXPECT_NEAR(double(whole.size()), 22050, 64); // start is ignored without a duration
    const auto part = Analysis::samples(path("s16.wav"), 0.25, 0.5, 8000);
    // 0.5 s at 8000 Hz.
    EXPECT_NEAR(double(part.size()), 4000, 64);
}

TEST(SharedCells, LockAndValues)
{
    SharedDouble d(2.5);
    d.setValue(-1);
    EXPECT_EQ(d.value(), -1);
    EXPECT_EQ(SharedFloat().value(), 0.0f);

    UnfairLock lock;
    EXPECT_THROW(lock.withLock([]() -> int { throw std::runtime_error("x"); }), std::runtime_error);
    EXPECT_TRUE(lock.tryLock()); // released by the throw
    EXPECT_FALSE(lock.tryLock());
    // The successful tryLock still holds the lock, so withLock below would wait forever without
    // this.
    lock.unlock();
    EXPECT_EQ(lock.withLock([] { return 7; }), 7);
}

} // namespace
} // namespace tx
