// The cover maker in the composed program, offscreen: a generated movie dropped on the timeline,
// the sheet opened from the File menu, the best frame taken from the candidate grid, a title typed
// into the design column and every size exported into a folder chosen through the cover maker's
// folder seam. The files carry the catalogue's names and decode at its sizes. The offscreen
// platform behaves as a display server would for these widgets: nothing here depends on one.
#include "app_driver.h"

#include "tools/cover/cover_design.h"
#include "ui/collage/look_tools_b_menu.h"
#include "ui/cover/cover_maker_sheet.h"

#include <QImageReader>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tx::test {

namespace {

class AppCover : public AppDriver {
protected:
    static void SetUpTestSuite()
    {
        sources = makeTempDir().release();
        ASSERT_TRUE(makeMedia(sources->filePath(QStringLiteral("beach.mp4")),
            {"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30:duration=4", "-c:v", "libx264", "-preset",
                "ultrafast", "-pix_fmt", "yuv420p"}));
    }
    static void TearDownTestSuite()
    {
        delete sources;
        sources = nullptr;
    }

    void SetUp() override
    {
        AppDriver::SetUp();
        // The same App with the cover maker's folder chooser and file manager answered here.
        App::Options options = appOptions();
        options.cover.chooseFolder = [this](const QString& prompt, const QString&) {
            folderPrompts.append(prompt);
            return folderReply;
        };
        options.cover.reveal = [this](const QList<QUrl>& urls) { revealed = urls; };
        rebuildApp(options);
    }

    CoverMakerSheet* sheet() const { return app->window().findChild<CoverMakerSheet*>(); }

    static inline QTemporaryDir* sources = nullptr;
    std::optional<QUrl> folderReply;
    QStringList folderPrompts;
    QList<QUrl> revealed;
};

TEST_F(AppCover, PickTheBestFrameTypeATitleAndSaveEverySize)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const int track = videoTrack();
    dropFiles(pointAt(track, 0.05), {QUrl::fromLocalFile(sources->filePath(QStringLiteral("beach.mp4")))});
    ASSERT_TRUE(waitUntil([&] { return clips(track).size() == 1; }, importWait))
        << model().status().toStdString();

    QAction* entry = toolsAction(LookToolsBMenu::coverTitle);
    ASSERT_TRUE(entry);
    entry->trigger();
    CoverMakerSheet* cover = sheet();
    ASSERT_TRUE(cover);
    ASSERT_TRUE(cover->isVisible());
    auto* scan = cover->findChild<QPushButton*>(QStringLiteral("coverScan"));
    ASSERT_TRUE(scan);

    // The first scan starts by itself and fills the grid.
    ASSERT_TRUE(waitUntil([&] { return !cover->tiles().isEmpty() && scan->isEnabled(); }, importWait))
        << cover->coverModel().note().toStdString();
    EXPECT_EQ(scan->text(), QStringLiteral("Find the Best Frames"));
    CandidateTile* best = cover->tiles().front();
    click(best, QPointF(best->width() / 2.0, best->height() / 2.0));
    EXPECT_TRUE(best->chosen());
    EXPECT_EQ(cover->coverModel().chosen(), best->candidate().id);

    auto* title = cover->findChild<QPlainTextEdit*>(QStringLiteral("coverTitle"));
    ASSERT_TRUE(title);
    title->setFocus();
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Sunny day"));
    EXPECT_EQ(cover->coverModel().design().title, QStringLiteral("Sunny day"));

    auto out = makeTempDir();
    folderReply = QUrl::fromLocalFile(out->path());
    auto* exportAll = cover->findChild<QPushButton*>(QStringLiteral("coverExportAll"));
    ASSERT_TRUE(exportAll);
    exportAll->click();
    ASSERT_EQ(folderPrompts, QStringList {QStringLiteral("Save Here")});
    ASSERT_TRUE(waitUntil([&] { return revealed.size() == 6; }, exportWait))
        << cover->coverModel().note().toStdString();
    EXPECT_EQ(cover->coverModel().note(),
        QStringLiteral("Saved 6 covers in ") + QDir(out->path()).dirName() + u'.');
    EXPECT_TRUE(exportAll->isEnabled());

    const QDir folder(out->path());
    for (const CoverSize& size : CoverSizes::all()) {
        const QString name = QStringLiteral("Sunny day - ") + size.file + QStringLiteral(".png");
        ASSERT_TRUE(folder.exists(name)) << name.toStdString();
        EXPECT_EQ(QImageReader(folder.filePath(name)).size(), QSize(size.width, size.height))
            << name.toStdString();
    }
    EXPECT_EQ(folder.entryList(QDir::Files).size(), 6);

    // Escape closes the sheet.
    QTest::keyClick(cover, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return sheet() == nullptr; }, 5000));
}

TEST_F(AppCover, TheFramesOfAPortraitAreScoredWithItsFace)
{
    const QString portrait = sources->filePath(QStringLiteral("portrait.mp4"));
    ASSERT_TRUE(makeMedia(portrait,
        {"-loop", "1", "-i", QStringLiteral(TX_FACE_PICTURE), "-t", "2", "-r", "30", "-c:v", "libx264",
            "-preset", "ultrafast", "-pix_fmt", "yuv420p"}))
        << "run scripts/install-deps for " << TX_FACE_PICTURE;
    ASSERT_NO_FATAL_FAILURE(start());
    const int track = videoTrack();
    dropFiles(pointAt(track, 0.05), {QUrl::fromLocalFile(portrait)});
    ASSERT_TRUE(waitUntil([&] { return clips(track).size() == 1; }, importWait))
        << model().status().toStdString();

    QAction* entry = toolsAction(LookToolsBMenu::coverTitle);
    ASSERT_TRUE(entry);
    entry->trigger();
    CoverMakerSheet* cover = sheet();
    ASSERT_TRUE(cover);
    auto* scan = cover->findChild<QPushButton*>(QStringLiteral("coverScan"));
    ASSERT_TRUE(scan);
    ASSERT_TRUE(waitUntil([&] { return !cover->tiles().isEmpty() && scan->isEnabled(); }, importWait))
        << cover->coverModel().note().toStdString();

    // Every frame shows the astronaut: each tile's frame has the face, in its upper half (y up),
    // and its notes say so.
    for (CandidateTile* tile : cover->tiles()) {
        const CoverCandidate& c = tile->candidate();
        ASSERT_FALSE(c.faces.isEmpty()) << c.time;
        EXPECT_TRUE(std::any_of(c.faces.begin(), c.faces.end(), [](const QRectF& f) {
            return f.center().y() > 0.6;
        })) << c.time;
        EXPECT_TRUE(c.notes.contains(QStringLiteral("Face")) || c.notes.contains(QStringLiteral(" faces")))
            << c.notes.toStdString();
    }
}

} // namespace

} // namespace tx::test
