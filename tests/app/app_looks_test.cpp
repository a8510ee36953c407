// The look tools in the composed program, offscreen: a phone-shaped movie on the wide timeline,
// "Fill the Black Bars" from the timeline's TOOLS menu, and an export whose picture has no black
// columns left. The movie is generated at 180×320; the export is read back with the ffmpeg program.
#include "app_driver.h"

#include "platform/vision/rt_face_cache.h"
#include "ui/timeline/timeline_toolbar.h"

#include <QToolButton>

namespace tx::test {

namespace {

class AppLooks : public AppDriver {
protected:
    static void SetUpTestSuite()
    {
        sources = makeTempDir().release();
        ASSERT_TRUE(makeMedia(sources->filePath(QStringLiteral("phone.mp4")),
            {"-f", "lavfi", "-i", "testsrc2=size=180x320:rate=30:duration=2", "-c:v", "libx264", "-preset",
                "ultrafast", "-pix_fmt", "yuv420p"}));
    }
    static void TearDownTestSuite()
    {
        delete sources;
        sources = nullptr;
    }

    // Opens the timeline's TOOLS menu (built as it shows) and returns the action at the end of path.
    QAction* tools(const QStringList& path)
    {
        QToolButton* button = nullptr;
        for (QToolButton* b : app->view().compact()->timeline()->toolbar()->findChildren<QToolButton*>())
            if (b->text() == QStringLiteral("TOOLS") && b->isVisible() && b->menu())
                button = b;
        if (!button)
            return nullptr;
        QMenu* menu = button->menu();
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        QAction* found = nullptr;
        for (const QString& title : path) {
            found = nullptr;
            for (QAction* a : menu ? menu->actions() : QList<QAction*> {})
                if (a->text() == title)
                    found = a;
            if (!found)
                break;
            menu = found->menu();
        }
        button->menu()->hide();
        return found;
    }

    static inline QTemporaryDir* sources = nullptr;
};

TEST_F(AppLooks, FillingTheBlackBarsLeavesNoBlackColumnInTheExport)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const int track = videoTrack();
    ASSERT_GE(track, 0);
    ASSERT_NO_FATAL_FAILURE(dropFiles(
        pointAt(track, 0.05), {QUrl::fromLocalFile(sources->filePath(QStringLiteral("phone.mp4")))}));
    ASSERT_TRUE(waitUntil([&] { return clips(track).size() == 1; }, importWait))
        << "the movie never reached the timeline; status: " << model().status().toStdString();
    ASSERT_EQ(model().project().settings.width, 1920);
    ASSERT_EQ(model().project().settings.height, 1080);

    // The block lists the retouch presets, the reframe entries and the fill.
    QAction* natural = tools({QStringLiteral("Retouch Faces"), QStringLiteral("Natural")});
    EXPECT_TRUE(natural && natural->isEnabled());
    // The reframe entries reach their command.
    QAction* reframe
        = tools({QStringLiteral("Auto Reframe (follow the person)"), QStringLiteral("Reframe This Clip")});
    ASSERT_TRUE(reframe);
    // The dropped clip is selected, so the command starts its analysis and says so.
    const QString before = model().status();
    reframe->trigger();
    EXPECT_NE(model().status(), before);

    QAction* fill
        = tools({QStringLiteral("Fill the Black Bars"), QStringLiteral("Fill the Bars on Every Clip")});
    ASSERT_TRUE(fill) << "no Fill the Black Bars > Fill the Bars on Every Clip in the TOOLS menu";
    fill->trigger();
    EXPECT_EQ(model().status(),
        QStringLiteral(
            "Filled the black bars on 1 clip. Change the blur or darkness in the clip's effects."));
    const QList<EffectInstance> effects = clips(track)[0].effects;
    ASSERT_EQ(effects.size(), 1);
    EXPECT_EQ(effects[0].engine, QStringLiteral("blurfill"));
    EXPECT_EQ(effects[0].presetID, QStringLiteral("frame.blur-fill"));

    const QString movie = out(QStringLiteral("filled.mp4"));
    ASSERT_TRUE(exportMovie(movie));
    const QImage picture = frame(movie, 30, QSize(192, 108));
    ASSERT_FALSE(picture.isNull()) << "the export cannot be decoded";
    // Every column, the bars' included, holds picture: no column is black from top to bottom.
    int blackColumns = 0;
    for (int x = 0; x < picture.width(); ++x) {
        int brightest = 0;
        for (int y = 0; y < picture.height(); ++y) {
            const QRgb c = picture.pixel(x, y);
            brightest = std::max({brightest, qRed(c), qGreen(c), qBlue(c)});
        }
        blackColumns += brightest < 24;
    }
    EXPECT_EQ(blackColumns, 0);
    // The bars are darker than the picture they are made from, yet not black.
    const QRgb bar = picture.pixel(10, 54), middle = picture.pixel(96, 54);
    EXPECT_GT(qRed(bar) + qGreen(bar) + qBlue(bar), 30);
    EXPECT_NE(bar, middle);

    // Taking the fill off again is one more step and says so.
    QAction* remove
        = tools({QStringLiteral("Fill the Black Bars"), QStringLiteral("Remove the Fill from Every Clip")});
    ASSERT_TRUE(remove);
    remove->trigger();
    EXPECT_EQ(model().status(), QStringLiteral("Removed the fill from 1 clip."));
    EXPECT_TRUE(clips(track)[0].effects.isEmpty());
}

} // namespace

namespace {

// A relinked file keeps its media identifier but shows other pictures: the faces found in it go.
TEST_F(AppLooks, RelinkingAFileForgetsItsFaces)
{
    MediaItem item;
    item.name = QStringLiteral("face");
    item.url = QUrl::fromLocalFile(QStringLiteral("/tmp/face-a.mov"));
    item.hasVideo = true;
    Project project = model().project();
    project.media.append(item);
    (void)model().edit(QStringLiteral("Add media"), wholeDocument(), [&](Project& q) { q = project; });

    RTFaceCache& cache = RTFaceCache::shared();
    cache.clear();
    const Image flat = Image::color({0.5, 0.5, 0.5, 1}).cropped({0, 0, 64, 64});
    cache.faces(flat, item.id, 0);
    cache.faces(flat, QUuid::createUuid(), 0);
    ASSERT_EQ(cache.size(), 2u);

    project.media.last().name = QStringLiteral("renamed"); // not a relink
    (void)model().edit(QStringLiteral("Rename media"), wholeDocument(), [&](Project& q) { q = project; });
    EXPECT_EQ(cache.size(), 2u);
    project.media.last().url = QUrl::fromLocalFile(QStringLiteral("/tmp/face-b.mov"));
    (void)model().edit(QStringLiteral("Relink media"), wholeDocument(), [&](Project& q) { q = project; });
    EXPECT_EQ(cache.size(), 1u);
    cache.clear();
}

} // namespace

} // namespace tx::test
