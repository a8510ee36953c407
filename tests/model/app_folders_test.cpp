/*
 * Checks where the program keeps its support files and caches, and when looking a folder up
 * creates it. The fixture points the environment at a temporary home, so lookups land there and
 * not in the user's folders. One group of checks covers the choice between the current and the
 * legacy folder name, the other the override variable and the creation of folders. Expected paths
 * are built from the fixture's data and cache folders, so the variables must be set before a
 * lookup is made.
 */
#include "model/app_folders.h"

#include "support/scoped_settings.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tx {
namespace {

// Points the XDG data and cache folders into a temporary home and restores the environment after.
class AppFoldersTest : public testing::Test {
protected:
    // The folders' variables point into a folder of the test's own; each comes back as it was
    // after the test, with what a test sets in between.
    void SetUp() override
    {
        dir_ = test::makeTempDir();
        data_ = dir_->filePath("data");
        cache_ = dir_->filePath("cache");
        QDir().mkpath(data_);
        QDir().mkpath(cache_);
        dataHome_.emplace("XDG_DATA_HOME", data_.toUtf8());
        cacheHome_.emplace("XDG_CACHE_HOME", cache_.toUtf8());
        // No value means the variable is unset for the test, so an override in the developer's own
        // environment cannot leak in.
        support_.emplace("TX_SUPPORT_DIR", std::nullopt);
    }
    // Undone in the reverse order of SetUp and before the temporary folder goes away. A switch
    // made inside a test body has already ended by now, so nested changes to one variable unwind
    // correctly.
    void TearDown() override
    {
        support_.reset();
        cacheHome_.reset();
        dataHome_.reset();
    }

    // Optional, because a switch takes effect when constructed and the paths exist only once SetUp
    // has made the folder.
    std::optional<test::EnvironmentSwitch> dataHome_, cacheHome_, support_;
    std::unique_ptr<QTemporaryDir> dir_;
    QString data_, cache_;
};

struct ChoiceCase {
    const char* name;
    // currentIsFile counts only together with makeCurrent.
    bool makeCurrent, makeLegacy, currentIsFile;
    const char* expected;
};

TEST_F(AppFoldersTest, NamedPrefersCurrentNameThenLegacyThenCurrent)
{
    // The legacy name wins only when nothing has the current name. Even a plain file there is
    // enough to keep the legacy folder from being chosen.
    const ChoiceCase cases[] = {
        {"neither", false, false, false, "KLMR Tavrix"},
        {"legacy only", false, true, false, "Kalmora Tavrix"},
        {"both", true, true, false, "KLMR Tavrix"},
        {"current only", true, false, false, "KLMR Tavrix"},
        {"plain file with the current name", true, true, true, "KLMR Tavrix"},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh base for each case, removed at the end of the pass, so folders from one case
        // cannot decide the next.
        QTemporaryDir base(dir_->filePath("baseXXXXXX"));
        if (c.makeCurrent) {
            if (c.currentIsFile) {
                QFile f(base.filePath("KLMR Tavrix"));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            } else {
                QDir().mkpath(base.filePath("KLMR Tavrix"));
            }
        }
        if (c.makeLegacy)
            QDir().mkpath(base.filePath("Kalmora Tavrix"));
        EXPECT_EQ(AppFolders::named(base.path()), base.filePath(c.expected));
        // Checked only where the test did not create that entry itself.
        if (!c.makeCurrent) {
            EXPECT_FALSE(QFileInfo::exists(base.filePath("KLMR Tavrix"))) << "named() creates nothing";
        }
    }
}

TEST_F(AppFoldersTest, OverrideReplacesSupportAndPutsCachesInside)
{
    // The parent folder does not exist either, so support() has to create the whole path.
    const QString over = dir_->filePath("elsewhere/support");
    const test::EnvironmentSwitch overridden("TX_SUPPORT_DIR", over.toUtf8());
    EXPECT_EQ(AppFolders::support(), over);
    // The override wins over XDG_CACHE_HOME for caches as well, although that variable is still
    // set.
    EXPECT_EQ(AppFolders::caches(), over + "/Caches");
    EXPECT_TRUE(QFileInfo(over).isDir());
    EXPECT_TRUE(QFileInfo(over + "/Caches").isDir());
    // realSupport() ignores the override. The check after it also shows that the overridden
    // lookups left the usual place untouched.
    EXPECT_EQ(AppFolders::realSupport(), data_ + "/KLMR Tavrix");
    EXPECT_FALSE(QFileInfo::exists(data_ + "/KLMR Tavrix")) << "realSupport() creates nothing";
}

TEST_F(AppFoldersTest, EmptyOverrideIsIgnored)
{
    const test::EnvironmentSwitch empty("TX_SUPPORT_DIR", QByteArray(""));
    // With the override ignored, support and caches each fall back to their own XDG folder and are
    // created there.
    EXPECT_EQ(AppFolders::support(), data_ + "/KLMR Tavrix");
    EXPECT_EQ(AppFolders::caches(), cache_ + "/KLMR Tavrix");
    EXPECT_TRUE(QFileInfo(data_ + "/KLMR Tavrix").isDir());
    EXPECT_TRUE(QFileInfo(cache_ + "/KLMR Tavrix").isDir());
}

TEST_F(AppFoldersTest, LegacySupportFolderIsKeptAndCachesDecidedOnTheirOwn)
{
    QDir().mkpath(data_ + "/Kalmora Tavrix");
    EXPECT_EQ(AppFolders::support(), data_ + "/Kalmora Tavrix");
    // Creating the current folder beside the legacy one would make the next lookup prefer it and
    // lose sight of the existing data.
    EXPECT_FALSE(QFileInfo::exists(data_ + "/KLMR Tavrix"));
    EXPECT_EQ(AppFolders::caches(), cache_ + "/KLMR Tavrix");
}

// support() returns the path even when no folder can be made there, so a caller cannot take the
// result as proof of a usable folder.
TEST_F(AppFoldersTest, FileInTheWayIsReturnedAndLeftAlone)
{
    QFile f(data_ + "/KLMR Tavrix");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(AppFolders::support(), data_ + "/KLMR Tavrix");
    EXPECT_TRUE(QFileInfo(data_ + "/KLMR Tavrix").isFile());
}

// The folder is checked on each call, not just the first. Remembering that it was once created
// would fail here.
TEST_F(AppFoldersTest, DeletedSupportFolderIsMadeAgain)
{
    const QString support = AppFolders::support();
    ASSERT_TRUE(QDir(support).removeRecursively());
    EXPECT_EQ(AppFolders::support(), support);
    EXPECT_TRUE(QFileInfo(support).isDir());
}

} // namespace
} // namespace tx
