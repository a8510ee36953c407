/*
 * Checks how a list of URLs becomes a flat list of files, and the text order used inside a folder.
 * The fixture creates real files under a temporary directory, expandFolders turns the URLs into
 * files, and names() reduces the result to file names so that the order can be compared. The files
 * are empty, so only their names and places decide the outcome.
 */
#include "media/folder_expansion.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tx {
namespace {

class FolderExpansion : public testing::Test {
protected:
    std::unique_ptr<QTemporaryDir> dir = test::makeTempDir();

    QString make(const QString& relative)
    {
        const QString path = dir->path() + "/" + relative;
        // Opening for writing creates the file but not its folders, so "f/nested/inner.mov" needs
        // "f/nested" to be made first.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
    QString folder(const QString& relative)
    {
        const QString path = dir->path() + "/" + relative;
        QDir().mkpath(path);
        return path;
    }
    static QStringList names(const QList<QUrl>& urls)
    {
        QStringList out;
        for (const QUrl& u : urls)
            out << u.fileName();
        return out;
    }
};

TEST_F(FolderExpansion, FolderGivesVisibleFilesInNaturalCaseInsensitiveOrder)
{
    // Clip02b comes after clip2 because 02 counts as 2 and "." sorts before "b"; both precede
    // clip10 because 2 is less than 10.
    for (const char* name : {"b.mov", "a.mov", "clip10.mov", "clip2.mov", ".x.mov", "B2.mov", "Clip02b.mov"})
        make(QString("f/") + name);
    folder("f/nested");
    make("f/nested/inner.mov");
    EXPECT_EQ(names(expandFolders({QUrl::fromLocalFile(dir->path() + "/f")})),
        (QStringList {"a.mov", "b.mov", "B2.mov", "clip2.mov", "Clip02b.mov", "clip10.mov"}));
}

TEST_F(FolderExpansion, DiscFolderGivesOnlyTitleVideosWhateverTheCase)
{
    for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "video_ts.vob", "VTS_01_0.IFO", "VTS_01_0.BUP",
             "vts_01_0.vob", "VTS_01_1.VOB", "VTS_01_2.VOB"})
        make(QString("DISC/VIDEO_TS/") + name);
    EXPECT_EQ(names(expandFolders({QUrl::fromLocalFile(dir->path() + "/DISC/VIDEO_TS")})),
        (QStringList {"VTS_01_1.VOB", "VTS_01_2.VOB"}));
    // The disc's parent holds only the VIDEO_TS folder, which is not opened.
    EXPECT_TRUE(expandFolders({QUrl::fromLocalFile(dir->path() + "/DISC")}).isEmpty());
    EXPECT_TRUE(expandFolders({QUrl::fromLocalFile(folder("empty"))}).isEmpty());
}

TEST_F(FolderExpansion, FilesAndMissingPathsKeepTheirPlace)
{
    const QUrl z = QUrl::fromLocalFile(make("z.mov"));
    const QUrl missing = QUrl::fromLocalFile(dir->path() + "/nothing.mov");
    make("g/b.mov");
    make("g/a.mov");
    // The folder is replaced on the spot by its sorted files, and the missing path is passed on
    // rather than dropped.
    const QList<QUrl> out = expandFolders({z, QUrl::fromLocalFile(dir->path() + "/g"), missing});
    EXPECT_EQ(names(out), (QStringList {"z.mov", "a.mov", "b.mov", "nothing.mov"}));
    EXPECT_EQ(out.front(), z);
    EXPECT_EQ(out.back(), missing);
}

TEST(NaturalOrder, DigitRunsCompareAsNumbers)
{
    // The last pair has more than twenty digits a side, too many for a 64-bit integer.
    const std::tuple<const char*, const char*, int> cases[] = {
        {"clip2", "clip10", -1},
        {"clip010", "clip10", 0},
        {"a", "B", -1},
        {"A", "a", 0},
        {"x9y", "x10", -1},
        {"abc", "ab", 1},
        {"99999999999999999999999", "100000000000000000000000", -1},
    };
    for (const auto& [a, b, sign] : cases) {
        EXPECT_EQ(compareNatural(a, b), sign) << a << " vs " << b;
        // Swapping the arguments must flip the sign, as a sort needs.
        EXPECT_EQ(compareNatural(b, a), -sign) << b << " vs " << a;
    }
}

} // namespace
} // namespace tx
