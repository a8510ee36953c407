/*
 * Runs the music tab on a real library that reads a temporary folder, while a rig stands in for
 * what would make the tests slow or uncertain: background jobs, the clock, the previews and the
 * folder chooser. A test writes files, calls open() to build the library and the tab, and calls
 * settle() to let the results arrive before it looks at rows. Checks placed before settle() are
 * there on purpose and look at the state while work is under way. Imports, opened folders and
 * revealed files end up in lists of the fixture.
 */
#include "ui/browser/music_tab.h"

#include "browser/music_test_support.h"
#include "support/editor_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

namespace tx {
namespace {

using test::writeFile;

class MusicTabTest : public test::EditorFixture {
protected:
    void SetUp() override
    {
        music_ = dir->path() + QStringLiteral("/Music");
        QDir().mkpath(music_);
        // Set before make(), as in the browser's fixture. The check inside applies to each import
        // of every test here: music goes into the bin, not onto the timeline.
        hooks.importMedia = [this](EditorModel&, const QList<QUrl>& files, bool place, auto) {
            imported_.append(files);
            EXPECT_FALSE(place);
        };
        make();
    }

    // The tab refers to the library, so it has to go first, and both go while the rig and the
    // model still exist.
    void TearDown() override
    {
        tab_.reset();
        lib_.reset();
    }

    // Without folders it uses the fixture's own. Showing the tab with no songs loaded starts a
    // scan, so files written before this call are found by the next settle().
    void open(QStringList folders = {})
    {
        if (folders.isEmpty())
            folders = {music_};
        lib_ = std::make_unique<MusicLibrary>(rig_.setup(dir->path() + QStringLiteral("/support"), folders));
        tab_ = std::make_unique<MusicTab>(*lib_, *model, Look::studio(),
            MusicTab::Services {[this](const QString& f) { opened_.append(f); },
                [this](const QString& f) { revealed_.append(f); }});
        tab_->resize(300, 500);
        tab_->show();
    }

    // Numbers from 0: songs(3) makes "Song 0" to "Song 2". A later call with a larger count writes
    // the earlier names again and so adds only the difference.
    void songs(int count, const QString& ext = QStringLiteral("mp3"))
    {
        for (int i = 0; i < count; ++i)
            writeFile(music_ + QStringLiteral("/Song %1.").arg(i) + ext);
    }

    // Lets deleted rows go and posted results land.
    void settle()
    {
        // The rig goes first, because results that arrive replace rows, and the old rows are only
        // marked for deletion. Qt does not carry out such deletions without a running event loop
        // unless this event type is asked for by name.
        rig_.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString music_;
    test::MusicRig rig_;
    std::unique_ptr<MusicLibrary> lib_;
    std::unique_ptr<MusicTab> tab_;
    QList<QUrl> imported_;
    QStringList opened_;
    QStringList revealed_;
};

TEST_F(MusicTabTest, HeaderFollowsTheScanAndCountsSongs)
{
    songs(3);
    open();
    // Shown with no songs: a scan starts at once.
    EXPECT_EQ(tab_->headerText(), QStringLiteral("Music · reading the library…"));
    EXPECT_EQ(tab_->emptyText(), QStringLiteral("Reading your library…"));
    settle();
    EXPECT_EQ(tab_->headerText(), QStringLiteral("Music · 3 songs"));
    EXPECT_EQ(tab_->rowCount(), 3);

    QFile::remove(music_ + QStringLiteral("/Song 0.mp3"));
    QFile::remove(music_ + QStringLiteral("/Song 1.mp3"));
    // Removed files stay listed until the library is read again; the tab then follows by itself.
    lib_->rescan();
    settle();
    EXPECT_EQ(tab_->headerText(), QStringLiteral("Music · 1 songs"));
}

TEST_F(MusicTabTest, EmptyTextsAndTheRowLimit)
{
    open();
    settle();
    EXPECT_EQ(tab_->emptyText(), QStringLiteral("No songs found in the library folders."));
    tab_->searchField()->setText(QStringLiteral("x"));
    EXPECT_EQ(tab_->emptyText(), QStringLiteral("No songs match “x”."));
    // Two blanks count as a search text and are shown as typed; only an empty field brings back
    // the other message.
    tab_->searchField()->setText(QStringLiteral("  "));
    EXPECT_EQ(tab_->emptyText(), QStringLiteral("No songs match “  ”."));
    tab_->searchField()->clear();
    EXPECT_EQ(tab_->emptyText(), QStringLiteral("No songs found in the library folders."));

    songs(500);
    lib_->rescan();
    settle();
    EXPECT_EQ(tab_->headerText(), QStringLiteral("Music · 500 songs"));
    // The header counts the whole library, while at most 400 rows are made.
    EXPECT_EQ(tab_->rowCount(), 400);
    EXPECT_EQ(tab_->emptyText(), QString());
    // Looks through all 500 songs without regard to case. The row limit does not get in the way,
    // as it applies to the matches.
    tab_->searchField()->setText(QStringLiteral("song 49"));
    settle();
    EXPECT_EQ(tab_->rowCount(), 15); // 49, 149, 249, 349, 449 and 490 to 499
}

TEST_F(MusicTabTest, SwitchedOffShowsOnlyTheTextAndSwitchingOnScans)
{
    open();
    settle();
    tab_->onSwitch()->click();
    EXPECT_FALSE(lib_->enabled());
    EXPECT_TRUE(tab_->switchedOffTextShown());
    EXPECT_EQ(tab_->rowCount(), 0);
    // The folder menu still works.
    EXPECT_EQ(tab_->folderMenu()->actions().size(), 4);

    // Written while the library is off. Switching it on must start the scan alone, so rescan() is
    // not called here.
    songs(2);
    tab_->onSwitch()->click();
    EXPECT_TRUE(lib_->enabled());
    EXPECT_FALSE(tab_->switchedOffTextShown());
    EXPECT_EQ(tab_->headerText(), QStringLiteral("Music · reading the library…"));
    settle();
    EXPECT_EQ(tab_->rowCount(), 2);
}

TEST_F(MusicTabTest, ListenPlaysOneSongAndHidingStopsIt)
{
    songs(2);
    open();
    settle();
    tab_->listenButton(0)->click();
    settle();
    tab_->listenButton(1)->click();
    settle();
    // Starting the second song ends the first: one preview is left, and the first button is back
    // to its play symbol.
    EXPECT_EQ(lib_->playing(), lib_->songs()[1].path);
    EXPECT_EQ(rig_.previews.alive, 1);
    EXPECT_EQ(tab_->listenButton(0)->accessibleName(), QStringLiteral("play.fill"));
    EXPECT_EQ(tab_->listenButton(1)->accessibleName(), QStringLiteral("stop.fill"));
    EXPECT_EQ(tab_->rowMenu(1)->actions()[1]->text(), QStringLiteral("Stop"));
    tab_->listenButton(1)->click();
    settle();
    EXPECT_FALSE(lib_->playing());
    EXPECT_EQ(tab_->listenButton(1)->accessibleName(), QStringLiteral("play.fill"));

    // The second entry of a row's menu does the same as its listen button, and its text changes
    // with it.
    tab_->rowMenu(0)->actions()[1]->trigger();
    settle();
    EXPECT_EQ(rig_.previews.alive, 1);
    // Hiding must stop the sound at once, so there is no settle() before the checks.
    tab_->hide();
    EXPECT_FALSE(lib_->playing());
    EXPECT_EQ(rig_.previews.alive, 0);
}

TEST_F(MusicTabTest, OfflineRowsCannotBeHeardOrDraggedButCanBeAdded)
{
    // A folder of its own, so that renaming it later makes it disappear as an unplugged drive
    // would, while the cache stays in place.
    const QString drive = dir->path() + QStringLiteral("/Drive");
    writeFile(drive + QStringLiteral("/Plain.wav"));
    writeFile(drive + QStringLiteral("/Cached.qvr"));
    writeFile(drive + QStringLiteral("/Uncached.qvr"));
    open({drive});
    settle();
    ASSERT_EQ(tab_->rowCount(), 3);
    // The copy of Cached is made while the drive is there.
    tab_->dragData(0);
    settle();
    ASSERT_TRUE(QDir().rename(drive, drive + QStringLiteral(".away")));
    lib_->rescan();
    settle();
    ASSERT_EQ(tab_->missingLines(),
        QStringList {QStringLiteral("Not connected: ") + drive
            + QStringLiteral(". Plug in the drive, then Read the Library Again.")});
    // The songs known from before remain listed although their folder is gone.
    ASSERT_EQ(tab_->rowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(tab_->listenButton(i)->isEnabled());
        EXPECT_TRUE(tab_->dragData(i)->urls().isEmpty());
    }

    struct Case {
        int row;
        QString status;
        bool imported;
    };
    // The rows are sorted by name. Cached comes from the copy made above, and Plain needs no copy,
    // so its path is passed on even now. Uncached would first have to be copied from a file that
    // cannot be reached, so nothing is imported and the status says why.
    const Case cases[] = {
        {0, QStringLiteral("Added Cached from your music library to the media bin."), true},
        {1, QStringLiteral("Added Plain from your music library to the media bin."), true},
        {2, QStringLiteral("Couldn't read Uncached. Is the drive plugged in?"), false},
    };
    for (const Case& c : cases) {
        // Emptied in each round, so that the size below is that of this case alone.
        imported_.clear();
        tab_->rowMenu(c.row)->actions()[0]->trigger();
        settle();
        EXPECT_EQ(model->status(), c.status);
        EXPECT_EQ(imported_.size(), c.imported ? 1 : 0) << c.row;
    }
}

TEST_F(MusicTabTest, AddingAndDraggingGiveTheSongsFile)
{
    songs(1, QStringLiteral("m4a"));
    writeFile(music_ + QStringLiteral("/Z.qvr"));
    open();
    settle();
    const QString plain = music_ + QStringLiteral("/Song 0.m4a");
    // An ordinary file is dragged from where it lies; no copy is made.
    EXPECT_EQ(tab_->dragData(0)->urls(), QList<QUrl> {QUrl::fromLocalFile(plain)});
    QTest::mouseDClick(tab_->rowWidget(0), Qt::LeftButton, {}, QPoint(150, 10));
    settle();
    EXPECT_EQ(imported_, QList<QUrl> {QUrl::fromLocalFile(plain)});
    EXPECT_EQ(model->status(), QStringLiteral("Added Song 0 from your music library to the media bin."));

    // A "qvr" song drags its cache copy, made before the drag starts when it is not there yet.
    const auto urls = tab_->dragData(1)->urls();
    ASSERT_EQ(urls.size(), 1);
    // The cache puts a closing bracket before the ending, which shows that this is its copy and
    // not the song's own path.
    EXPECT_TRUE(urls[0].toLocalFile().endsWith(QStringLiteral("].mp3")));
    EXPECT_TRUE(QFileInfo(urls[0].toLocalFile()).isFile());
    EXPECT_FALSE(QApplication::overrideCursor()) << "the busy cursor stayed";
}

TEST_F(MusicTabTest, ASongDraggedWhileItsCopyIsUnderWayCarriesTheCopy)
{
    const QByteArray mp3("ID3 data of the song");
    writeFile(music_ + QStringLiteral("/Z.qvr"), mp3);
    open();
    settle();
    ASSERT_EQ(tab_->rowCount(), 1);
    // The press starts the copy off the main thread; here it is held, not yet run, when the
    // pointer moves far enough to start the drag.
    QTest::mousePress(tab_->rowWidget(0), Qt::LeftButton, {}, QPoint(150, 10));
    // Proves that the press has really queued the copy and that it has not run yet; otherwise the
    // drag would simply find it finished.
    ASSERT_EQ(rig_.held.jobs.size(), 1u);
    // The drag must make the copy itself. Waiting for the held job would never end, since only
    // settle() lets it run.
    const auto urls = tab_->dragData(0)->urls();
    ASSERT_EQ(urls.size(), 1);
    QFile copy(urls[0].toLocalFile());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), mp3);
    copy.close();
    // The copy the press started then finds this one and makes no second one.
    settle();
    const QStringList copies
        = QDir(lib_->cache().folder()).entryList({QStringLiteral("*.mp3*")}, QDir::Files);
    EXPECT_EQ(copies, QStringList {QFileInfo(copy).fileName()});
    // Ends the press from above, so that no button stays down for the tests that follow.
    QTest::mouseRelease(tab_->rowWidget(0), Qt::LeftButton, {}, QPoint(150, 10));
}

TEST_F(MusicTabTest, FolderMenuAddsReadsAndRemovesFolders)
{
    // The same folder is given twice on purpose: the menu lists both, and removing one takes both
    // out of the settings.
    open({music_, QStringLiteral("/dup"), QStringLiteral("/dup")});
    settle();
    QMenu* menu = tab_->folderMenu();
    QStringList texts;
    for (QAction* a : menu->actions())
        texts.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts,
        (QStringList {QStringLiteral("Add a Music Folder…"), QStringLiteral("Read the Library Again"),
            QStringLiteral("-"), music_, QStringLiteral("/dup"), QStringLiteral("/dup")}));
    QMenu* sub = menu->actions()[3]->menu();
    ASSERT_TRUE(sub);
    sub->actions()[0]->trigger();
    EXPECT_EQ(opened_, QStringList {music_});

    // Entry 4 is the first "/dup"; the second entry of its submenu removes the folder.
    menu->actions()[4]->menu()->actions()[1]->trigger();
    EXPECT_EQ(lib_->settings().folders, QStringList {music_});
    EXPECT_TRUE(lib_->scanning());
    settle();

    // The answer the rig gives when the tab asks for a folder. The menu is fetched anew below, as
    // the folders have changed since the last one.
    rig_.chosen = {QStringLiteral("/new")};
    tab_->folderMenu()->actions()[0]->trigger();
    EXPECT_EQ(lib_->settings().folders, (QStringList {music_, QStringLiteral("/new")}));
    settle();
}

TEST_F(MusicTabTest, ShowingRescansOnlyAStaleList)
{
    songs(1);
    open();
    settle();
    tab_->hide();
    rig_.clock.setWall(rig_.clock.wallNow() + std::chrono::seconds(300));
    tab_->show();
    EXPECT_FALSE(lib_->scanning());
    tab_->hide();
    // Counted from the time already moved on: 300 and then 360 seconds make 660 since the scan.
    // The showing in between started no scan, so the age of the list was not reset. The list is
    // thus still fresh at 300 seconds and stale at 660.
    rig_.clock.setWall(rig_.clock.wallNow() + std::chrono::seconds(360));
    tab_->show();
    EXPECT_TRUE(lib_->scanning());
    settle();
}

} // namespace
} // namespace tx
