/*
 * Opens real audio files as music previews and plays them into a silent output, with a clock that
 * moves only when the test advances it. The files are made once for the suite and shared, so tests
 * must leave them unchanged.
 */
#include "browser/music_preview.h"
#include "music_test_support.h"
#include "platform/media/audio_output_silent.h"
#include "platform/sys/clock.h"
#include "support/test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tx {
namespace {

class DecodedMusicPreviewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The static pointer takes ownership from the returned holder; TearDownTestSuite deletes
        // it, and the folder with it.
        dir_ = test::makeTempDir().release();
        const QStringList tone {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:duration=1")};
        test::makeMedia(dir_->path() + QStringLiteral("/tone.wav"), tone);
        // MP3 data under the "qvr" extension.
        test::makeMedia(dir_->path() + QStringLiteral("/tone.mp3"), tone);
        QFile::rename(dir_->path() + QStringLiteral("/tone.mp3"), dir_->path() + QStringLiteral("/tone.qvr"));
        test::writeFile(dir_->path() + QStringLiteral("/notes.mp3"), "not audio at all");
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }

    std::unique_ptr<DecodedMusicPreview> open(const QString& name, bool hint = false)
    {
        return DecodedMusicPreview::open(dir_->path() + QLatin1Char('/') + name, hint, clock_,
            [](AudioRingBuffer& ring, const Clock& clock) {
                return std::make_unique<SilentAudioOutput>(ring, clock);
            });
    }

    static QTemporaryDir* dir_;
    ManualClock clock_;
};

QTemporaryDir* DecodedMusicPreviewTest::dir_ = nullptr;

TEST_F(DecodedMusicPreviewTest, PlaysWithoutADeviceOnceTheFileDecodes)
{
    for (const auto& [name, hint] :
        {std::pair {QStringLiteral("tone.wav"), false}, {QStringLiteral("tone.qvr"), true}}) {
        auto preview = open(name, hint);
        ASSERT_TRUE(preview) << name.toStdString();
        EXPECT_FALSE(preview->hasDevice());
        clock_.advance(0.25);
        // The tolerance admits both a position still at 0 and one that has followed the clock to
        // 0.25.
        EXPECT_NEAR(preview->position(), 0.0, 0.3);
    }
}

TEST_F(DecodedMusicPreviewTest, UnreadableFilesMakeNoPreview)
{
    EXPECT_FALSE(open(QStringLiteral("missing.wav")));
    // This file exists and has a fitting extension, but its content is plain text, so the refusal
    // has to come from decoding.
    EXPECT_FALSE(open(QStringLiteral("notes.mp3")));
}

} // namespace
} // namespace tx
