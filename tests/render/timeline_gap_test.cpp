// A timeline with a gap in its picture, a still after the last video clip and sound running past
// both, split at a time that is no whole frame (5.0125 s at 30 fps): built, exported through the
// program's own export route and played on the real player.
#include "editor/clip_scope.h"
#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "model/error_log.h"
#include "model/project.h"
#include "platform/media/composition.h"
#include "platform/media/player.h"
#include "platform/media/player_item.h"
#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"
#include "render/builder.h"
#include "render/effect_hooks.h"
#include "render/export_queue.h"
#include "render/layer_stack_renderer.h"
#include "render/transition_hook.h"
#include "support/scoped_switch.h"
#include "support/test_support.h"

#include "real_preview.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

namespace tx {

namespace {

constexpr int kGapWidth = 320;
constexpr int kGapHeight = 180;
constexpr double kSplit = 5.0125; // between frames 150 and 151
constexpr double kGapLength = 30;

class TimelineGap : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = test::makeTempDir().release();
        const QStringList h264 {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "15"};
        ASSERT_TRUE(test::makeMedia(dir->filePath("first.mp4"),
            QStringList {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=6"} + h264));
        ASSERT_TRUE(test::makeMedia(dir->filePath("second.mp4"),
            QStringList {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=8"} + h264));
        ASSERT_TRUE(test::makeMedia(dir->filePath("music.m4a"),
            {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=30", "-ac", "2", "-c:a",
                "aac"}));
        QImage still(kGapWidth, kGapHeight, QImage::Format_RGB32);
        still.fill(QColor(255, 0, 0));
        ASSERT_TRUE(still.save(dir->filePath("still.png")));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }

    static MediaItem item(const char* name, double duration, bool video, bool audio, bool image = false)
    {
        MediaItem m;
        m.url = QUrl::fromLocalFile(dir->filePath(QString::fromUtf8(name)));
        m.name = QString::fromUtf8(name);
        m.duration = duration;
        m.hasVideo = video;
        m.hasAudio = audio;
        m.isImage = image;
        m.size = {kGapWidth, kGapHeight};
        return m;
    }
    static Clip clip(const MediaItem& m, double start, double duration, double inPoint = 0)
    {
        Clip c;
        c.mediaID = m.id;
        c.name = m.name;
        c.start = start;
        c.duration = duration;
        c.inPoint = inPoint;
        return c;
    }

    // Video 0–`split`, video 10–18 s, a still 18–23 s; music 0–30 s split at `split`.
    static Project gapTimeline(double split = kSplit)
    {
        const MediaItem first = item("first.mp4", 6, true, false);
        const MediaItem second = item("second.mp4", 8, true, false);
        const MediaItem still = item("still.png", 5, true, false, true);
        const MediaItem music = item("music.m4a", kGapLength, false, true);
        Project p;
        p.settings.width = kGapWidth;
        p.settings.height = kGapHeight;
        p.settings.fps = 30;
        p.media = {first, second, still, music};
        p.tracks[2].clips = {clip(first, 0, split), clip(second, 10, 8), clip(still, 18, 5)};
        p.tracks[3].clips = {clip(music, 0, split), clip(music, split, kGapLength - split, split)};
        return p;
    }

    static inline QTemporaryDir* dir = nullptr;
    std::unique_ptr<QTemporaryDir> caches = test::makeTempDir();
};

// Mean of each colour channel of frame n of a movie, as the ffmpeg program decodes it.
std::array<double, 3> meanColour(const QString& path, int n)
{
    QByteArray rgb;
    EXPECT_EQ(test::runProgram("ffmpeg",
                  {"-v", "error", "-i", path, "-vf", QStringLiteral("select=eq(n\\,%1)").arg(n), "-frames:v",
                      "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
                  &rgb),
        0);
    if (rgb.size() < kGapWidth * kGapHeight * 3)
        return {-1, -1, -1};
    std::array<double, 3> sum {0, 0, 0};
    for (int i = 0; i < kGapWidth * kGapHeight; ++i)
        for (int c = 0; c < 3; ++c)
            sum[c] += quint8(rgb[i * 3 + c]);
    for (double& s : sum)
        s /= kGapWidth * kGapHeight;
    return sum;
}

QString probe(const QString& path, const QStringList& args)
{
    QByteArray out;
    EXPECT_EQ(test::runProgram("ffprobe", QStringList {"-v", "error"} + args + QStringList {path}, &out), 0);
    return QString::fromUtf8(out).trimmed();
}

// The composition of a build never outlasts the timeline by rounding, and its instructions cover
// every frame the composition has, so neither the exporter nor the player asks for a time that no
// instruction covers.
TEST_F(TimelineGap, BuildsCoverEveryFrameOfTheirComposition)
{
    for (const double split : {kSplit, 1.0 / 3.0, 5.0 + 1.0 / 1200.0, 7.00083, 9.99999}) {
        for (const bool exporting : {false, true}) {
            Builder::Options options;
            options.cachesFolder = caches->path();
            QString error;
            const auto built = Builder::build(gapTimeline(split), exporting, options, &error);
            ASSERT_TRUE(built) << error.toStdString();
            const MediaTime duration = built->composition->duration();
            EXPECT_EQ(duration.seconds(), kGapLength) << "split " << split;
            EXPECT_EQ(built->duration, kGapLength);
            const auto& vc = built->videoComposition;
            const std::int64_t frames = std::int64_t(std::ceil(duration.seconds() * 30 - 1e-6));
            for (std::int64_t k = 0; k < frames; ++k)
                ASSERT_TRUE(vc.instructionAt(MediaTime(k, 30))) << "split " << split << " frame " << k;
        }
    }
}

// The export the program runs: its queue, its default export settings and its own compositor with
// the layer stack renderer installed as the process's renderer.
TEST_F(TimelineGap, ExportThroughTheQueueLastsTheTimelineWithBlackInTheGap)
{
    const std::shared_ptr<const FrameRenderer> before = FrameRenderer::current();
    const test::ScopedSwitch renderer(
        [] {
            FrameRenderer::setCurrent(std::make_shared<LayerStackRenderer>(effectHooks(), transitionHook()));
        },
        [before] { FrameRenderer::setCurrent(before); });

    ManualClock clock;
    ManualScheduler scheduler(clock);
    std::unique_ptr<QTemporaryDir> logs = test::makeTempDir();
    ErrorLog log(clock, [&] { return logs->path(); });
    QString status;
    ExportQueue::Options o;
    o.scheduler = &scheduler;
    o.clock = &clock;
    o.log = &log;
    o.settings.build.cachesFolder = caches->path();
    o.settings.encoderSpeed = QStringLiteral("ultrafast");
    o.playSound = [](const QString&) {};
    o.reveal = [](const QUrl&) {};
    o.setStatus = [&](const QString& text) { status = text; };
    ExportQueue queue(std::move(o));
    std::unique_ptr<QTemporaryDir> out = test::makeTempDir();
    const QString path = out->filePath("gap.mp4");
    queue.add(ExportJob(QStringLiteral("gap.mp4"), QUrl::fromLocalFile(path), Exporter::Format::h264,
        gapTimeline(), ExportJob::State::queued()));

    QElapsedTimer guard; // only turns a hang into a failure
    guard.start();
    while (queue.running() && guard.elapsed() < 120000) {
        scheduler.runPending();
        std::this_thread::yield();
    }
    ASSERT_FALSE(queue.running());
    ASSERT_EQ(queue.jobs()[0].state, ExportJob::State::done()) << status.toStdString();

    // 900 frames of 1/30 s and sound to the end: the file lasts the timeline, within AAC's padding.
    EXPECT_EQ(probe(path,
                  {"-count_frames", "-select_streams", "v:0", "-show_entries", "stream=nb_read_frames", "-of",
                      "csv=p=0"}),
        QStringLiteral("900"));
    EXPECT_NEAR(probe(path, {"-select_streams", "v:0", "-show_entries", "stream=duration", "-of", "csv=p=0"})
                    .toDouble(),
        kGapLength, 1e-3);
    EXPECT_NEAR(
        probe(path, {"-show_entries", "format=duration", "-of", "csv=p=0"}).toDouble(), kGapLength, 0.05);

    // Frame 150 is the last of the first clip, 151 and 7.5 s lie in the gap, 20 s in the still.
    for (const int n : {151, 225, 299}) {
        const auto c = meanColour(path, n);
        for (int k = 0; k < 3; ++k)
            EXPECT_LT(c[k], 4) << "frame " << n << " channel " << k;
    }
    const auto picture = meanColour(path, 150);
    EXPECT_GT(picture[0] + picture[1] + picture[2], 100) << "the first clip's last frame";
    const auto still = meanColour(path, 600);
    EXPECT_GT(still[0], 240);
    EXPECT_LT(still[1], 16);
    const auto last = meanColour(path, 899);
    for (int k = 0; k < 3; ++k)
        EXPECT_LT(last[k], 4) << "after the still, channel " << k;
}

class TimelineGapPlayback : public TimelineGap, protected test::RealPreview {
protected:
    // Plays `seconds` of the injected clock in frame steps, giving the render threads time to
    // compose each frame that falls due; fails when the frame due is not shown (a frozen viewer).
    // Each step runs a microsecond past the frame's time, so that the player's tick for it has
    // fired whatever the rounding of the sums. While a frame is awaited the clock runs on at a
    // tenth of the real time: a preview that fell behind (a loaded machine) and asked for frames
    // ahead of it reaches them, as it would at full speed, and one that shows nothing still fails.
    void playFor(double seconds)
    {
        const int steps = int(std::lround(seconds * 30));
        for (int i = 0; i < steps && player->timeControlStatus() == Player::TimeControlStatus::playing; ++i) {
            scheduler.advance(1.0 / 30 + 1e-6);
            const double due = player->currentTime();
            QElapsedTimer waited;
            waited.start();
            qint64 ran = 0; // real microseconds already run on the clock
            ASSERT_TRUE(pumpUntil(
                [&] {
                    const auto f = player->currentFrame();
                    return player->timeControlStatus() != Player::TimeControlStatus::playing
                        || (f && f->time >= due - 0.5 / 30);
                },
                [&] {
                    const qint64 now = waited.nsecsElapsed() / 1000;
                    if (now - ran >= 1000) {
                        scheduler.advance(double(now - ran) * 1e-7);
                        ran = now;
                    }
                }))
                << "no frame near " << due;
        }
    }
};

TEST_F(TimelineGapPlayback, PlaysOverTheGapAndTheOddSplitToTheEnd)
{
    (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = gapTimeline(); });
    ASSERT_TRUE(
        pumpUntil([&] { return player->currentItem() != nullptr; }, [&] { scheduler.advance(0.01); }));
    EXPECT_DOUBLE_EQ(player->currentItem()->duration(), kGapLength);

    // From before the split over the gap into the second clip.
    model->seek(4.5, SeekMode::exact);
    ASSERT_TRUE(pumpUntil([&] { return player->currentFrame() && player->currentFrame()->time > 4.4; }));
    model->togglePlay();
    ASSERT_TRUE(pumpUntil([&] { return player->timeControlStatus() == Player::TimeControlStatus::playing; },
        [&] { scheduler.advance(0.005); }));
    playFor(6.5);
    EXPECT_EQ(player->timeControlStatus(), Player::TimeControlStatus::playing);
    EXPECT_GT(player->currentTime(), 10.5);
    EXPECT_FALSE(player->error());
    model->togglePlay();

    // Over the still's end to the end of the sound: playback stops there, and plays again.
    model->seek(28.5, SeekMode::exact);
    ASSERT_TRUE(pumpUntil([&] { return player->currentFrame() && player->currentFrame()->time > 28.4; }));
    model->togglePlay();
    ASSERT_TRUE(pumpUntil([&] { return player->timeControlStatus() == Player::TimeControlStatus::playing; },
        [&] { scheduler.advance(0.005); }));
    playFor(2.5);
    ASSERT_TRUE(pumpUntil([&] { return !model->playing(); }, [&] { scheduler.advance(1.0 / 30); }));
    EXPECT_FALSE(player->error()) << player->error()->message.toStdString();
    EXPECT_EQ(player->timeControlStatus(), Player::TimeControlStatus::paused);
    EXPECT_GT(player->currentTime(), kGapLength - 0.05);
    // The viewer ends on the frame at the player's time, one of the last two.
    const double end = std::min(std::floor(player->currentTime() * 30 + 1e-6), kGapLength * 30 - 1) / 30;
    EXPECT_TRUE(pumpUntil([&] {
        const auto f = player->currentFrame();
        return f && std::abs(f->time - end) < 1e-9;
    })) << end;

    model->seek(29, SeekMode::exact);
    model->togglePlay();
    ASSERT_TRUE(pumpUntil([&] { return player->timeControlStatus() == Player::TimeControlStatus::playing; },
        [&] { scheduler.advance(0.005); }));
    EXPECT_TRUE(model->playing());
    model->togglePlay();
}

} // namespace

} // namespace tx
