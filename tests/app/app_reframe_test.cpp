// Auto Reframe in the composed program, offscreen: a two-shot edit made vertical from the Auto
// Reframe sheet plays and exports at 1080×1920, and a bright square crossing a wide picture stays
// in the vertical export because the keyed Position follows it. The clips are generated at
// 1920×1080; the exports are read back with the ffmpeg program.
#include "app_driver.h"

#include "tools/looks/reframe_commands.h"
#include "ui/looks/reframe_sheet.h"

#include <QComboBox>
#include <QPushButton>
#include <QThreadPool>

namespace tx::test {
namespace {

class AppReframe : public AppDriver {
protected:
    void TearDown() override
    {
        reframeJobPool().waitForDone();
        AppDriver::TearDown();
    }

    // A white square of `side` pixels on black, its left edge at `x` (an ffmpeg expression of t).
    static bool squareClip(const QString& path, const QString& x, int side, double seconds)
    {
        return makeMedia(path,
            {"-f", "lavfi", "-i", QStringLiteral("color=c=black:s=1920x1080:r=30:d=%1").arg(seconds), "-f",
                "lavfi", "-i", QStringLiteral("color=c=white:s=%1x%1:r=30:d=%2").arg(side).arg(seconds),
                "-filter_complex", QStringLiteral("[0][1]overlay=x='%1':y=(H-h)/2").arg(x), "-c:v", "libx264",
                "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
    }

    // Drops the files at the start of the bottom video track and waits for their clips.
    void placeOnTimeline(const QList<QUrl>& files)
    {
        start();
        const int track = videoTrack();
        ASSERT_GE(track, 0);
        ASSERT_NO_FATAL_FAILURE(dropFiles(pointAt(track, 0.05), files));
        ASSERT_TRUE(waitUntil([&] { return clips(track).size() == files.size(); }, importWait))
            << "the clips never reached the timeline; status: " << model().status().toStdString();
    }

    ReframeSheet* sheet() const
    {
        for (ReframeSheet* s : app->window().findChildren<ReframeSheet*>())
            if (s->isVisible())
                return s;
        return nullptr;
    }

    QAction* reframeEntry(const QString& title)
    {
        QAction* block = toolsAction(QStringLiteral("Auto Reframe (follow the person)"));
        if (!block || !block->menu())
            return nullptr;
        for (QAction* a : block->menu()->actions())
            if (a->text() == title)
                return a;
        return nullptr;
    }

    bool reframed() const { return model().status().contains(QStringLiteral("camera keyframes")); }

    // Width and height of the first video stream, as ffprobe reads them.
    static QSize probedSize(const QString& path)
    {
        QByteArray text;
        if (runProgram(QStringLiteral("ffprobe"),
                {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height", "-of",
                    "csv=p=0:s=x", path},
                &text)
            != 0)
            return {};
        const QList<QByteArray> parts = text.trimmed().split('x');
        return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
    }

    // Every frame of a movie, scaled to `size` by pixel area, as the ffmpeg program decodes them.
    static QList<QImage> allFrames(const QString& path, QSize size)
    {
        QByteArray rgb;
        if (runProgram(QStringLiteral("ffmpeg"),
                {"-v", "error", "-i", path, "-vf",
                    QStringLiteral("scale=%1:%2:flags=area").arg(size.width()).arg(size.height()), "-f",
                    "rawvideo", "-pix_fmt", "rgb24", "-"},
                &rgb)
            != 0)
            return {};
        const qsizetype bytes = qsizetype(size.width()) * size.height() * 3;
        QList<QImage> out;
        for (qsizetype at = 0; at + bytes <= rgb.size(); at += bytes)
            out.append(QImage(reinterpret_cast<const uchar*>(rgb.constData() + at), size.width(),
                size.height(), size.width() * 3, QImage::Format_RGB888)
                           .copy());
        return out;
    }
};

TEST_F(AppReframe, ATwoShotEditBecomesAVerticalVersionThatPlaysAndExports)
{
    const auto sources = makeTempDir();
    const QString left = sources->filePath(QStringLiteral("left.mp4"));
    const QString right = sources->filePath(QStringLiteral("right.mp4"));
    ASSERT_TRUE(squareClip(left, QStringLiteral("300"), 240, 2));
    ASSERT_TRUE(squareClip(right, QStringLiteral("1400"), 240, 2));
    ASSERT_NO_FATAL_FAILURE(placeOnTimeline({QUrl::fromLocalFile(left), QUrl::fromLocalFile(right)}));
    const QList<Track> before = model().project().tracks;

    QAction* options = reframeEntry(QStringLiteral("Auto Reframe Options\u2026"));
    ASSERT_TRUE(options) << "no Auto Reframe Options… in the TOOLS menu";
    options->trigger();
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }, 5000));
    ReframeSheet* s = sheet();
    EXPECT_EQ(s->target(), ReframeSheet::Target::newVersion);
    EXPECT_EQ(s->shapePicker()->currentText(),
        QStringLiteral("Vertical 9:16 \u00b7 1080\u00d71920 \u00b7 TikTok, Reels, Shorts, Stories"));
    QTest::mouseClick(s->reframeButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return sheet() == nullptr; }, 5000));

    ASSERT_TRUE(waitUntil([&] { return reframed(); }, importWait)) << model().status().toStdString();
    EXPECT_TRUE(model().status().startsWith(
        QStringLiteral("Made \"Main cut (Vertical 9:16)\" as 1080\u00d71920. Reframed 2 clips (")))
        << model().status().toStdString();
    EXPECT_EQ(model().sequenceNames().first().second, QStringLiteral("Main cut (Vertical 9:16)"));
    EXPECT_EQ(model().project().settings.width, 1080);
    EXPECT_EQ(model().project().settings.height, 1920);
    ASSERT_TRUE(model().project().otherSequences);
    EXPECT_EQ(model().project().otherSequences->first().tracks, before);
    // Each shot is enlarged to cover the tall frame and moved towards its own square.
    const QList<Clip> shots = clips(videoTrack());
    ASSERT_EQ(shots.size(), 2);
    EXPECT_NEAR(shots[0].transform.scale.value, 3.1605, 1e-3);
    EXPECT_GT(shots[0].transform.x.value, 300);
    EXPECT_LT(shots[1].transform.x.value, -300);

    // The new tab plays.
    const std::shared_ptr<Player>& player = app->player();
    const Player::Stats startStats = player->stats();
    key(Qt::Key_Space);
    ASSERT_TRUE(model().playing());
    EXPECT_TRUE(
        waitUntil([&] { return player->stats().framesPresented - startStats.framesPresented > 10; }, 20000))
        << "the player presented hardly any pictures of the new tab";
    key(Qt::Key_Space);
    EXPECT_FALSE(player->error());

    // And exports at the vertical size, each shot's square in the picture.
    const QString movie = out(QStringLiteral("vertical.mp4"));
    ASSERT_TRUE(exportMovie(movie));
    EXPECT_EQ(probedSize(movie), QSize(1080, 1920));
    for (const int n : {15, 45}) {
        const QImage picture = frame(movie, n, QSize(108, 192));
        ASSERT_FALSE(picture.isNull());
        EXPECT_GT(qGray(picture.pixel(54, 96)), 200) << "frame " << n;
    }
}

// The acceptance's moving subject: a square crossing the wide picture from left to right stays
// inside the vertical frame throughout, because the keyed Position follows it.
TEST_F(AppReframe, TheKeyedPositionFollowsASquareAcrossTheFrame)
{
    const auto sources = makeTempDir();
    const QString path = sources->filePath(QStringLiteral("crossing.mp4"));
    ASSERT_TRUE(squareClip(path, QStringLiteral("100+t*300"), 160, 5));
    ASSERT_NO_FATAL_FAILURE(placeOnTimeline({QUrl::fromLocalFile(path)}));

    QAction* make = reframeEntry(QStringLiteral("Make a Vertical 9:16 Version (new tab)"));
    ASSERT_TRUE(make);
    make->trigger();
    ASSERT_TRUE(waitUntil([&] { return reframed(); }, importWait)) << model().status().toStdString();
    const Clip clip = clips(videoTrack()).first();
    ASSERT_GE(clip.transform.x.keys.size(), 2) << model().status().toStdString();
    EXPECT_GT(clip.transform.x.keys.first().v, clip.transform.x.keys.last().v);

    const QString movie = out(QStringLiteral("crossing-vertical.mp4"));
    ASSERT_TRUE(exportMovie(movie));
    const QList<QImage> frames = allFrames(movie, QSize(108, 192));
    ASSERT_GE(frames.size(), 140);
    for (int n = 0; n < frames.size(); ++n) {
        const QImage& f = frames[n];
        // The square's columns: brighter than mid grey somewhere down the middle row band.
        int first = -1, last = -1;
        for (int x = 0; x < f.width(); ++x) {
            bool lit = false;
            for (int y = 80; y < 112 && !lit; ++y)
                lit = qGray(f.pixel(x, y)) > 128;
            if (lit) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        ASSERT_GE(first, 0) << "the square left the picture in frame " << n;
        const double centre = (first + last) / 2.0;
        EXPECT_GT(centre, 0) << "frame " << n;
        EXPECT_LT(centre, f.width() - 1) << "frame " << n;
        // Part of the square is seen whole; its centre is not clipped at an edge.
        EXPECT_TRUE(first > 0 || last < f.width() - 1) << "frame " << n;
    }
}

} // namespace
} // namespace tx::test
