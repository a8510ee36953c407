// The file panels of the composed program open in the folder last used for their kind of file,
// remembered across launches in the user defaults ("tx.lastFolder.<kind>"), and in the user's home
// when none was kept or the kept one is gone; never in the program's working folder. (Before, a
// save panel proposed a bare name and every panel opened in the working folder.)
#include "app_driver.h"

#include "platform/sys/defaults.h"
#include "ui/captions/captions_voice_menu_items.h"
#include "ui/cover/cover_maker_sheet.h"
#include "ui/window/file_panel_folders.h"

#include <QAbstractButton>
#include <QPointer>

namespace tx::test {

namespace {

enum class Asked { save, open, media };

struct FilePanel {
    const char* name;
    QStringList menu; // the menu bar's path to the item; empty: the cover's "Save This Size…"
    const char* kind;
    Asked asked;
};

const FilePanel filePanels[] = {
    {"Open Project", {"File", "Open Project…"}, "tavrix", Asked::open},
    {"Save As", {"File", "Save As…"}, "tavrix", Asked::save},
    {"Import Media", {"File", "Import Media…"}, "media", Asked::media},
    {"Export Movie", {"File", "Export Movie", "H.264 (MP4)"}, "export", Asked::save},
    {"Import Subtitles", {"File", CaptionsVoiceMenuItems::importSubtitles}, "srt", Asked::open},
    {"Export Help", {"Help", "Export Help as Web Page…"}, "html", Asked::save},
    {"Cover Save This Size", {}, "export", Asked::save},
};

class AppFilePanels : public AppDriver {
protected:
    void SetUp() override
    {
        forgetFolders();
        AppDriver::SetUp();
        relaunch();
        folders = makeTempDir();
    }
    void TearDown() override
    {
        AppDriver::TearDown();
        forgetFolders();
    }
    static void forgetFolders()
    {
        for (const FilePanel& p : filePanels)
            Defaults::standard().remove(FilePanelFolders::keyPrefix + QString::fromUtf8(p.kind));
    }
    // A new App on the same defaults, as the next launch; the media panel records what it is asked.
    void relaunch()
    {
        App::Options options = appOptions();
        options.openFiles = [this](const FileDialogs::OpenPanel& panel) {
            mediaPanels.push_back(panel);
            return std::exchange(chosenFiles, {});
        };
        rebuildApp(options);
        ASSERT_NO_FATAL_FAILURE(start());
    }
    QString folder(const QString& name) const
    {
        const QString path = folders->filePath(name);
        QDir().mkpath(path);
        return path;
    }
    static QString kept(const FilePanel& p)
    {
        return Defaults::standard()
            .string(FilePanelFolders::keyPrefix + QString::fromUtf8(p.kind))
            .value_or(QString());
    }

    // Asks for the panel as the user does and returns the folder it opened in (and, for a save
    // panel, checks that the name it proposes is in that folder).
    QString openedIn(const FilePanel& p)
    {
        const std::size_t saves = dialogs.savePanels.size();
        const std::size_t opens = dialogs.openPanels.size();
        const std::size_t media = mediaPanels.size();
        if (p.menu.isEmpty()) {
            const QPointer<CoverMakerSheet> sheet = openCover();
            EXPECT_TRUE(sheet);
            if (!sheet)
                return {};
            sheet->findChild<QAbstractButton*>(QStringLiteral("coverSaveOne"))->click();
            QTest::keyClick(sheet, Qt::Key_Escape);
            waitUntil([&] { return !sheet || !sheet->isVisible(); }, 5000);
        } else {
            QAction* item = menuItem(p.menu);
            EXPECT_TRUE(item) << p.menu.join(u'>').toStdString();
            if (!item)
                return {};
            item->trigger();
        }
        switch (p.asked) {
        case Asked::save: {
            EXPECT_EQ(dialogs.savePanels.size(), saves + 1);
            if (dialogs.savePanels.size() != saves + 1)
                return {};
            const FileDialogs::SavePanel& panel = dialogs.savePanels.back();
            EXPECT_FALSE(panel.nameField.isEmpty());
            EXPECT_EQ(QFileInfo(QDir(panel.directory), panel.nameField).absolutePath(), panel.directory)
                << panel.nameField.toStdString();
            return panel.directory;
        }
        case Asked::open:
            EXPECT_EQ(dialogs.openPanels.size(), opens + 1);
            return dialogs.openPanels.size() == opens + 1 ? dialogs.openPanels.back().directory : QString();
        case Asked::media:
            EXPECT_EQ(mediaPanels.size(), media + 1);
            return mediaPanels.size() == media + 1 ? mediaPanels.back().directory : QString();
        }
        return {};
    }

    std::unique_ptr<QTemporaryDir> folders;
    std::vector<FileDialogs::OpenPanel> mediaPanels;
};

TEST_F(AppFilePanels, EachPanelOpensInTheFolderKeptForItsKindElseTheHome)
{
    const QString home = QDir::homePath();
    ASSERT_NE(QDir::cleanPath(QDir::currentPath()), QDir::cleanPath(home));
    for (const FilePanel& p : filePanels) {
        SCOPED_TRACE(p.name);
        const QString key = FilePanelFolders::keyPrefix + QString::fromUtf8(p.kind);
        // None kept: the home, not the working folder.
        Defaults::standard().remove(key);
        EXPECT_EQ(openedIn(p), home);
        // A kept folder.
        const QString there = folder(QStringLiteral("kept-") + QString::fromUtf8(p.kind));
        Defaults::standard().setString(key, there);
        EXPECT_EQ(openedIn(p), there);
        // A kept folder that is gone since.
        const QString gone = folder(QStringLiteral("gone-") + QString::fromUtf8(p.kind));
        Defaults::standard().setString(key, gone);
        ASSERT_TRUE(QDir(gone).removeRecursively());
        EXPECT_EQ(openedIn(p), home);
        Defaults::standard().remove(key);
    }
}

TEST_F(AppFilePanels, AChosenFilesFolderIsKeptForItsKindAcrossLaunches)
{
    const FilePanel& openProject = filePanels[0];
    const FilePanel& saveAs = filePanels[1];
    const FilePanel& importMedia = filePanels[2];
    const FilePanel& subtitles = filePanels[4];
    const QString home = QDir::homePath();

    // A project chosen in one folder: its save and open panels open there, the others do not.
    const QString projects = folder(QStringLiteral("projects"));
    dialogs.openReplies.push_back(QUrl::fromLocalFile(QDir(projects).filePath(QStringLiteral("a.tavrix"))));
    EXPECT_EQ(openedIn(openProject), home);
    EXPECT_EQ(kept(openProject), projects);
    EXPECT_EQ(openedIn(saveAs), projects);
    EXPECT_EQ(openedIn(importMedia), home);
    EXPECT_EQ(openedIn(subtitles), home);

    // Media chosen in another.
    const QString footage = folder(QStringLiteral("footage"));
    chosenFiles = {QUrl::fromLocalFile(QDir(footage).filePath(QStringLiteral("shot.mov")))};
    EXPECT_EQ(openedIn(importMedia), home);
    EXPECT_EQ(openedIn(importMedia), footage);
    EXPECT_EQ(openedIn(openProject), projects);

    // The next launch keeps both; a cancelled panel changes nothing.
    relaunch();
    EXPECT_EQ(openedIn(saveAs), projects);
    EXPECT_EQ(openedIn(importMedia), footage);

    // Once the folder is gone, the home.
    ASSERT_TRUE(QDir(projects).removeRecursively());
    EXPECT_EQ(openedIn(openProject), home);
    EXPECT_EQ(openedIn(importMedia), footage);
}

} // namespace

} // namespace tx::test
