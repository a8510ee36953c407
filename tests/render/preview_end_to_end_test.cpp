// The editor model on the real builder, compositor and player: edits become frames.
#include "editor/clip_scope.h"
#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "platform/media/player.h"
#include "platform/media/player_item.h"
#include "render/builder.h"
#include "support/test_support.h"

#include "real_preview.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace tx {

namespace {

constexpr int kPreviewWidth = 320;
constexpr int kPreviewHeight = 180;

class PreviewEndToEnd : public ::testing::Test, protected test::RealPreview {
protected:
    static void SetUpTestSuite()
    {
        dir = test::makeTempDir().release();
        mediaPath = dir->path() + "/source.mp4";
        ASSERT_TRUE(test::makeMedia(mediaPath,
            {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=4", "-f", "lavfi", "-i",
                "sine=frequency=440:sample_rate=48000:duration=4", "-ac", "2", "-c:v", "libx264", "-preset",
                "ultrafast", "-pix_fmt", "yuv420p", "-g", "15", "-c:a", "aac", "-shortest"}));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }

    Project twoClips()
    {
        MediaItem m;
        m.url = QUrl::fromLocalFile(mediaPath);
        m.duration = 4;
        m.hasVideo = true;
        m.hasAudio = true;
        m.size = {kPreviewWidth, kPreviewHeight};
        Project p;
        p.settings.width = kPreviewWidth;
        p.settings.height = kPreviewHeight;
        p.media = {m};
        Clip a;
        a.name = "A";
        a.mediaID = m.id;
        a.start = 0;
        a.duration = 2;
        Clip b = a;
        b.id = QUuid::createUuid();
        b.name = "B";
        b.start = 2;
        b.inPoint = 1;
        p.tracks[2].clips = {a, b};
        return p;
    }

    // The source picture at a source time, as the ffmpeg program decodes it (BGRA rows).
    static QByteArray ffmpegFrame(double sourceSeconds)
    {
        QByteArray out;
        const int code = test::runProgram(QStringLiteral("ffmpeg"),
            {"-v", "error", "-ss", QString::number(sourceSeconds, 'f', 4), "-i", mediaPath, "-frames:v", "1",
                "-f", "rawvideo", "-pix_fmt", "bgra", "-"},
            &out);
        EXPECT_EQ(code, 0);
        return out;
    }

    // Mean absolute difference of the colour channels.
    static double difference(const PixelBuffer& frame, const QByteArray& reference)
    {
        if (reference.size() != kPreviewWidth * kPreviewHeight * 4 || frame.width() != kPreviewWidth
            || frame.height() != kPreviewHeight)
            return 255;
        double sum = 0;
        for (int y = 0; y < kPreviewHeight; ++y)
            for (int x = 0; x < kPreviewWidth; ++x)
                for (int c = 0; c < 3; ++c)
                    sum += std::abs(int(frame.row(y)[4 * x + c])
                        - int(std::uint8_t(reference[(y * kPreviewWidth + x) * 4 + c])));
        return sum / (kPreviewWidth * kPreviewHeight * 3.0);
    }

    bool frameShownAt(double t)
    {
        const auto f = player->currentFrame();
        return f && f->buffer && std::abs(f->time - std::floor(t * 30 + 1e-6) / 30) < 1e-6;
    }

    static inline QTemporaryDir* dir = nullptr;
    static inline QString mediaPath;
};

TEST_F(PreviewEndToEnd, EditsBuildSeeksLandOnTheSourceFrameAndUndoRebuilds)
{
    (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = twoClips(); });
    model->seek(1.0, SeekMode::exact);
    (void)model->splitAtPlayhead();
    ASSERT_EQ(model->project().tracks[2].clips.size(), 3);
    scheduler.advance(EditorModel::rebuildDebounce + 0.01);
    ASSERT_TRUE(pumpUntil([&] {
        return player->currentItem() != nullptr
            && model->signature() == Builder::timingSignature(model->project());
    }));
    ASSERT_TRUE(pumpUntil([&] { return player->currentItem()->duration() == 4.0; }));
    EXPECT_EQ(live.project(), model->project());
    EXPECT_EQ(live.routes()->size(), 3);

    // Timeline 3.5 s is clip B (in-point 1) 1.5 s in: source 2.5 s. Timeline 1.5 s is the second
    // half of the split clip A: source 1.5 s.
    for (const auto& seekCase : {std::pair {3.5, 2.5}, std::pair {1.5, 1.5}}) {
        const double timeline = seekCase.first, source = seekCase.second;
        model->seek(timeline, SeekMode::exact);
        ASSERT_TRUE(pumpUntil([&] { return frameShownAt(timeline); })) << timeline;
        const PixelBuffer& shown = *player->currentFrame()->buffer;
        const double right = difference(shown, ffmpegFrame(source));
        const double wrong = difference(shown, ffmpegFrame(source - 1.0));
        EXPECT_LT(right, 3.0) << "at " << timeline;
        EXPECT_LT(right * 3, wrong) << "at " << timeline;
    }

    // Playing moves the player's time on the injected clock and presents frames.
    const double before = player->currentTime();
    model->togglePlay();
    for (int i = 0; i < 60; ++i) {
        // Each step gives the render threads a moment to compose what is due before time moves on.
        scheduler.advance(1.0 / 60);
        for (int k = 0; k < 2000; ++k) {
            scheduler.runPending();
            std::this_thread::yield();
        }
    }
    EXPECT_GT(player->currentTime(), before + 0.5);
    EXPECT_GT(player->stats().framesPresented, 0u);
    model->togglePlay();

    // Undoing the split changes the timing: a new composition replaces the item.
    const auto item = player->currentItem();
    model->undo();
    ASSERT_EQ(model->project().tracks[2].clips.size(), 2);
    scheduler.advance(EditorModel::rebuildDebounce + 0.01);
    ASSERT_TRUE(pumpUntil([&] { return player->currentItem() != item; }));
    ASSERT_TRUE(pumpUntil([&] { return live.routes()->size() == 2; }));
}

// The viewers take their pictures through the model's preview player: a sink there receives each
// frame the media player shows, sharing its pixels, until it is removed.
TEST_F(PreviewEndToEnd, TheModelsPreviewPlayerHandsOnTheFramesShown)
{
    std::vector<PreviewFrame> received;
    const PreviewPlayer::ObserverToken token
        = model->player().addFrameSink([&](const PreviewFrame& frame) { received.push_back(frame); });
    ASSERT_NE(token, 0u);
    (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = twoClips(); });
    scheduler.advance(EditorModel::rebuildDebounce + 0.01);
    ASSERT_TRUE(pumpUntil([&] { return player->currentItem() != nullptr; }));
    model->seek(1.5, SeekMode::exact);
    ASSERT_TRUE(pumpUntil([&] {
        return frameShownAt(1.5) && !received.empty() && received.back().time == player->currentFrame()->time;
    }));
    const PixelBufferRef shown = player->currentFrame()->buffer;
    const PreviewFrame& last = received.back();
    EXPECT_EQ(last.owner.get(), static_cast<const void*>(shown.get()));
    EXPECT_EQ(last.bits, shown->data());
    EXPECT_EQ(last.width, kPreviewWidth);
    EXPECT_EQ(last.height, kPreviewHeight);
    EXPECT_EQ(last.bytesPerRow, shown->bytesPerRow());

    model->player().removeFrameSink(token);
    const std::size_t before = received.size();
    model->seek(3.5, SeekMode::exact);
    ASSERT_TRUE(pumpUntil([&] { return frameShownAt(3.5); }));
    EXPECT_EQ(received.size(), before);
}

} // namespace

} // namespace tx
