// The hidden partial files of movie exports: a claimed name is locked and cleaned up, and the sweep
// removes only the partial files of the pattern that no running export holds.
#include "render/partial_file.h"

#include "other_process_lock.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tx {

namespace {

// Creates the file, or empties an existing one, and leaves a few bytes in it; the QFile closes as
// it goes out of scope. A failed ASSERT_TRUE returns from this helper only, so the calling test
// would run on.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("partial movie");
}

// Partial and lock names begin with a dot, so without QDir::Hidden a leftover would go unseen and
// the checks for an empty folder would pass wrongly. Sorting by name lets two listings be compared
// directly.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(PartialFileTest, AClaimedNameIsHiddenLockedAndGoneWithItsClaim)
{
    const auto dir = test::makeTempDir();
    const QString destination = dir->filePath("movie.mp4");
    QString path;
    {
        // Two claims for one destination are alive together, so the token in the name has to tell
        // them apart.
        const std::unique_ptr<PartialFile> first = PartialFile::claim(destination);
        const std::unique_ptr<PartialFile> second = PartialFile::claim(destination);
        ASSERT_TRUE(first && second);
        path = first->path();
        EXPECT_EQ(QFileInfo(path).absolutePath(), dir->path());
        // The expected name is a dot, the destination's file name, eight lowercase hex digits and
        // .part, such as .movie.mp4.ef31ddd1.part.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\.movie\\.mp4\\.[0-9a-f]{8}\\.part$"))
                        .match(QFileInfo(path).fileName())
                        .hasMatch())
            << path.toStdString();
        EXPECT_NE(second->path(), path);
        touch(path); // as the export session writes it

        // While claimed, no sweep takes it.
        EXPECT_TRUE(PartialFile::removeStale(dir->path()).isEmpty());
        EXPECT_TRUE(QFile::exists(path));
    }
    // Both claims ended with the block above, so an empty folder means that neither a partial file
    // nor a lock file outlived them.
    EXPECT_TRUE(entries(dir->path()).isEmpty());
}

TEST(PartialFileTest, ACommitReplacesTheDestinationAndLeavesNothingElse)
{
    const auto dir = test::makeTempDir();
    const QString destination = dir->filePath("movie.mp4");
    touch(destination); // an older export of the same name
    {
        const std::unique_ptr<PartialFile> partial = PartialFile::claim(destination);
        ASSERT_TRUE(partial);
        QFile f(partial->path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("new movie");
        // QFile buffers what it writes; closing flushes it, so the bytes are in the partial file
        // before the commit moves it into place.
        f.close();
        ASSERT_TRUE(partial->commit(destination));
    }
    // Listed after the claim is destroyed, so a lock file left behind by the commit or the
    // destructor would show up here.
    EXPECT_EQ(entries(dir->path()), QStringList {"movie.mp4"});
    QFile written(destination);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "new movie");
}

TEST(PartialFileTest, ACommitThatCannotRenameSaysWhyAndCleansUp)
{
    const auto dir = test::makeTempDir();
    QString why;
    {
        const std::unique_ptr<PartialFile> partial = PartialFile::claim(dir->filePath("movie.mp4"));
        ASSERT_TRUE(partial);
        touch(partial->path());
        // The claim succeeded because its own folder exists; only the commit names a missing
        // folder, which makes the rename fail.
        EXPECT_FALSE(partial->commit(dir->filePath("gone/movie.mp4"), &why));
    }
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(entries(dir->path()).isEmpty());
}

TEST(PartialFileTest, NothingCanBeClaimedInAMissingFolder)
{
    const auto dir = test::makeTempDir();
    QString why;
    EXPECT_FALSE(PartialFile::claim(dir->filePath("gone/movie.mp4"), &why));
    EXPECT_FALSE(why.isEmpty());
}

struct SweepCase {
    const char* name;
    const char* file; // made in the folder
    // With none no companion is made, with free it exists unlocked, and with heldElsewhere a child
    // process creates and locks it.
    enum Lock { none, free, heldElsewhere } lock; // of the companion lock file, for partial names
    bool removed;
};

class PartialFileSweepTest : public testing::TestWithParam<SweepCase> { };

TEST_P(PartialFileSweepTest, RemovesOnlyPartialFilesNoExportHolds)
{
    const SweepCase& k = GetParam();
    const auto dir = test::makeTempDir();
    const QString file = dir->filePath(QString::fromUtf8(k.file));
    touch(file);
    // Swaps the five characters of .part for .lock: .movie.mp4.ef31ddd1.part gives
    // .movie.mp4.ef31ddd1.lock. Other names give an empty path, so their cases must use none.
    const QString lock = file.endsWith(".part") ? file.chopped(5) + ".lock" : QString();
    // Declared outside the if so that the child keeps its lock during the sweep, and after dir so
    // that it ends before the folder is deleted.
    std::unique_ptr<test::OtherProcessLock> holder;
    if (k.lock == SweepCase::free)
        touch(lock);
    if (k.lock == SweepCase::heldElsewhere) {
        holder = std::make_unique<test::OtherProcessLock>(lock);
        ASSERT_TRUE(holder->locked());
    }
    // Taken once the lock file exists, so a refused sweep must leave that file in place too.
    const QStringList before = entries(dir->path());

    const QStringList removed = PartialFile::removeStale(dir->path());
    if (k.removed) {
        // Asks only that the partial file is reported, whether or not the list also names its
        // lock; the empty folder below shows that both are gone.
        EXPECT_TRUE(removed.contains(QFileInfo(file).fileName()));
        EXPECT_TRUE(entries(dir->path()).isEmpty()) << entries(dir->path()).join(' ').toStdString();
    } else {
        EXPECT_TRUE(removed.isEmpty());
        EXPECT_EQ(entries(dir->path()), before);
    }
}

// The names become test name suffixes, so they must be unique and hold only letters, digits or
// underscores. Most refused files differ from .movie.mp4.ef31ddd1.part in a single detail, so a
// failure points at the part of the pattern that was matched too loosely.
INSTANTIATE_TEST_SUITE_P(Cases, PartialFileSweepTest,
    testing::Values(
        // Left by an export that was killed: no lock file, or one nobody holds.
        SweepCase {"withoutLock", ".movie.mp4.ef31ddd1.part", SweepCase::none, true},
        SweepCase {"freeLock", ".movie.mp4.ef31ddd1.part", SweepCase::free, true},
        SweepCase {"otherName", ".Holiday cut.mov.0123abcd.part", SweepCase::none, true},
        SweepCase {"orphanLock", ".movie.mp4.ef31ddd1.lock", SweepCase::none, true},
        // An export running in another process.
        SweepCase {"heldElsewhere", ".movie.mp4.ef31ddd1.part", SweepCase::heldElsewhere, false},
        // Not of the pattern.
        SweepCase {"theMovie", "movie.mp4", SweepCase::none, false},
        SweepCase {"notHidden", "movie.mp4.ef31ddd1.part", SweepCase::none, false},
        SweepCase {"noToken", ".movie.mp4.part", SweepCase::none, false},
        SweepCase {"shortToken", ".movie.mp4.ef31dd.part", SweepCase::none, false},
        SweepCase {"upperCaseToken", ".movie.mp4.EF31DDD1.part", SweepCase::none, false},
        SweepCase {"notHex", ".movie.mp4.ef31ddg1.part", SweepCase::none, false},
        SweepCase {"longerSuffix", ".movie.mp4.ef31ddd1.part.bak", SweepCase::none, false}),
    [](const testing::TestParamInfo<SweepCase>& info) { return std::string(info.param.name); });

// These names fit the pattern and nobody holds a lock on them, so only their being a folder or a
// link can keep them from removal.
TEST(PartialFileTest, TheSweepLeavesFoldersAndLinksOfThePatternAlone)
{
    const auto dir = test::makeTempDir();
    const QString target = dir->filePath("target.mp4");
    touch(target);
    ASSERT_TRUE(QDir(dir->path()).mkdir(".folder.mp4.01234567.part"));
    ASSERT_TRUE(QFile::link(target, dir->filePath(".link.mp4.01234567.part")));
    // A different token from the .part link, so this one is tried as a lock without a partial
    // file.
    ASSERT_TRUE(QFile::link(target, dir->filePath(".link.mp4.89abcdef.lock")));
    const QStringList before = entries(dir->path());
    EXPECT_TRUE(PartialFile::removeStale(dir->path()).isEmpty());
    EXPECT_EQ(entries(dir->path()), before);
    // The links point here, so this also catches a sweep that follows a link and deletes its
    // target.
    EXPECT_TRUE(QFileInfo(target).isFile());
}

} // namespace

} // namespace tx
