// The speed section in the composed program: a clip dropped on the timeline, selected, and set to
// 2× with the section's preset button; its block and its linked sound halve, and the export is
// half as long as the footage (read back with ffprobe). Runs offscreen.
#include "app_driver.h"

#include "ui/inspector/speed_section.h"
#include "ui/timeline/clip_menu.h"

#include "model/speed_ramps.h"

#include <QLabel>
#include <QPushButton>

namespace tx::test {

namespace {

// Changes a clip's speed by two routes, the clip menu's actions and the section's preset button,
// and compares the model after each with the clip as it was dropped. The suite makes one
// four-second movie with picture and tone, and each test drops it on the bottom video track. The
// clips are copies, so each check fetches them again from the model after a change. The menu test
// reads only the model, while the section test also follows the change to the block's width, the
// read-out and the exported file.
class AppSpeed : public AppDriver {
protected:
    static void SetUpTestSuite()
    {
        // The static pointer takes ownership here, because the folder must outlive the single
        // fixtures; TearDownTestSuite deletes it, which also removes the folder from disk.
        sources = makeTempDir().release();
        ASSERT_TRUE(makeMedia(sources->filePath(QStringLiteral("walk.mp4")),
            {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=4", "-f", "lavfi", "-i",
                "sine=frequency=440:sample_rate=48000:duration=4", "-c:v", "libx264", "-preset", "ultrafast",
                "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"}));
    }
    static void TearDownTestSuite()
    {
        delete sources;
        sources = nullptr;
    }

    // Gives null while no section is on show, so callers poll it with waitUntil and call it again
    // rather than assume that one is there.
    SpeedSection* section() const
    {
        for (SpeedSection* s : app->window().findChildren<SpeedSection*>())
            if (s->isVisible())
                return s;
        return nullptr;
    }

    // Drops the movie on the bottom video track and waits for its clip.
    Clip dropMovie()
    {
        const int track = videoTrack();
        dropFiles(pointAt(track, 0.05), {QUrl::fromLocalFile(sources->filePath(QStringLiteral("walk.mp4")))});
        // EXPECT and not ASSERT, which can't be used in a function that returns a value. After a
        // failed drop, value(0) gives a default Clip where an index would run past the end.
        EXPECT_TRUE(waitUntil([&] { return clips(track).size() == 1; }, importWait))
            << model().status().toStdString();
        return clips(track).value(0);
    }

    static inline QTemporaryDir* sources = nullptr;
};

TEST_F(AppSpeed, TheClipMenusSpeedItemsReachTheOperations)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const Clip placed = dropMovie();
    const int track = videoTrack();
    // Builds the menu anew for each choice, from the clip as it stands then, and runs the entry's
    // action directly without opening a menu. An ASSERT in here leaves only the lambda, not the
    // test.
    auto choose = [&](const QString& title) {
        const QList<MenuItem> items = ClipMenu::build(
            model(), lanes()->services(), clips(track)[0], model().project().tracks[track], false);
        for (const MenuItem& item : items)
            if (item.title == u"Speed")
                for (const MenuItem& entry : item.submenu)
                    if (entry.title == title) {
                        ASSERT_TRUE(entry.enabled) << title.toStdString();
                        entry.action();
                        return;
                    }
        ADD_FAILURE() << "no speed item " << title.toStdString();
    };
    choose(QStringLiteral("0.5\u00D7"));
    EXPECT_DOUBLE_EQ(clips(track)[0].speed, 0.5);
    // Half the speed takes twice the time: 4 s of footage fills 8 s.
    EXPECT_NEAR(clips(track)[0].duration, placed.duration * 2, 1e-9);
    choose(QStringLiteral("Ramp: Hero"));
    EXPECT_EQ(clips(track)[0].speedCurve, SpeedRamps::presets()[1].points);
    EXPECT_TRUE(model().status().startsWith(QStringLiteral("Hero: the clip is now ")))
        << model().status().toStdString();
    choose(QStringLiteral("Remove Ramp"));
    EXPECT_EQ(model().status(), QStringLiteral("Speed ramp removed."));
    // Each change gives whole frames: the ramp and back cost at most a frame of footage.
    EXPECT_NEAR(
        clips(track)[0].duration, placed.duration * 2, 1.0 / double(model().project().settings.fps) + 1e-9);
}

TEST_F(AppSpeed, TwiceTheSpeedFromTheSectionHalvesTheBlockAndTheExport)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const int track = videoTrack();
    ASSERT_NO_FATAL_FAILURE(dropFiles(
        pointAt(track, 0.05), {QUrl::fromLocalFile(sources->filePath(QStringLiteral("walk.mp4")))}));
    ASSERT_TRUE(waitUntil([&] { return clips(track).size() == 1; }, importWait))
        << model().status().toStdString();
    const Clip placed = clips(track)[0];
    // The footage's length is settled first, since the later checks only compare with this value.
    ASSERT_NEAR(placed.duration, 4, 0.05);
    // A block's width is its seconds times the points per second: at 50 points a second, 4 s is
    // 200 points and must become 100.
    const double blockBefore = placed.duration * model().viewport().pps();

    // Selecting the block shows its adjustments, the speed section among them.
    click(lanes(), pointAt(track, placed.duration / 2));
    ASSERT_EQ(model().selection().clipID(), placed.id);
    ASSERT_TRUE(waitUntil([&] { return section() != nullptr; }, 5000)) << "no speed section shown";
    SpeedSection* speed = section();
    EXPECT_EQ(speed->readout()->text(), QStringLiteral("1\u00D7"));
    QPushButton* twice = nullptr;
    for (QPushButton* b : speed->presetButtons())
        if (b->text() == QStringLiteral("2\u00D7"))
            twice = b;
    ASSERT_NE(twice, nullptr);
    QTest::mouseClick(twice, Qt::LeftButton);

    // Read straight after the click with no wait, so the button has to change the model before
    // mouseClick returns.
    const Clip fast = clips(track)[0];
    EXPECT_DOUBLE_EQ(fast.speed, 2);
    EXPECT_NEAR(fast.duration, placed.duration / 2, 1e-9);
    EXPECT_NEAR(fast.duration * model().viewport().pps(), blockBefore / 2, 1e-6) << "the block did not halve";
    EXPECT_EQ(model().status(),
        QStringLiteral("Speed 2\u00D7: the clip is now %1 s long.")
            .arg(QString::asprintf("%.1f", fast.duration)));
    // The linked sound follows.
    for (const Track& t : model().project().tracks)
        for (const Clip& c : t.clips)
            if (c.id != fast.id && c.linkID == fast.linkID) {
                // The id test above leaves out the clip already checked; what shares its linkID
                // must match it in speed and length, or sound and picture would drift apart.
                EXPECT_DOUBLE_EQ(c.speed, 2);
                EXPECT_NEAR(c.duration, fast.duration, 1e-9);
            }
    // The section shows the new speed.
    ASSERT_TRUE(waitUntil(
        [&] { return section() && section()->readout()->text() == QStringLiteral("2\u00D7"); }, 5000));

    const QString movie = out(QStringLiteral("fast.mp4"));
    ASSERT_TRUE(exportMovie(movie));
    const double fps = double(model().project().settings.fps);
    // The video stream may be off by a frame and a half, 0.05 s at 30 frames a second. The whole
    // file gets 0.1 s, as its sound comes in packets that need not end with the last picture.
    EXPECT_NEAR(probedDuration(movie, QStringLiteral("v:0")), placed.duration / 2, 1.5 / fps);
    EXPECT_NEAR(probedDuration(movie, QStringLiteral("format")), placed.duration / 2, 0.1);
}

} // namespace

} // namespace tx::test
