/*
 * Checks how a scan turns folders into an ordered list of songs, how that list is searched, and
 * how cached copies are named. The scan tests build small folder trees, with links, a pipe and an
 * undecodable name among them, and compare the songs, missing folders and unnamed files that come
 * back. Ordering and search are then checked on plain values without touching the disk. The order
 * matters throughout: search results keep that of the list they are given.
 */
#include "browser/music_cache.h"
#include "browser/music_scan.h"
#include "music_test_support.h"
#include "support/hostile_files.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tx {
namespace {

using test::writeFile;

TEST(MusicScan, FindsSongsButNotHiddenTextOrPackageContents)
{
    auto dir = test::makeTempDir();
    const QString root = dir->path() + QStringLiteral("/Tunes");
    writeFile(root + QStringLiteral("/Song.MP3"), "12345");
    writeFile(root + QStringLiteral("/notes.txt"));
    writeFile(root + QStringLiteral("/.x.mp3"));
    // A folder named like a package is passed over as a unit, so the song inside it is not found.
    writeFile(root + QStringLiteral("/Pack.bundle/a.flac"));
    writeFile(root + QStringLiteral("/Sub/b.qvr"));
    writeFile(root + QStringLiteral("/.hidden/c.mp3"));

    const auto result = MusicScan::scan({root});
    ASSERT_EQ(result.songs.size(), 2);
    EXPECT_TRUE(result.missing.isEmpty());
    // Titles decide the order, so "b" from the subfolder precedes "Song" from the top, whose
    // folder is the empty string. The extension is reported in lower case although the file is
    // named .MP3.
    const MusicSong& song = result.songs[0];
    EXPECT_EQ(song.title, QStringLiteral("b"));
    EXPECT_EQ(song.folder, QStringLiteral("Sub"));
    EXPECT_EQ(song.ext, QStringLiteral("qvr"));
    EXPECT_EQ(song.library, QStringLiteral("Tunes"));
    EXPECT_EQ(song.path, root + QStringLiteral("/Sub/b.qvr"));
    const MusicSong& other = result.songs[1];
    EXPECT_EQ(other.title, QStringLiteral("Song"));
    EXPECT_EQ(other.folder, QString());
    EXPECT_EQ(other.ext, QStringLiteral("mp3"));
    EXPECT_EQ(other.bytes, 5);
}

TEST(MusicScan, MissingFoldersAreReportedUnchangedAndTheOthersStillScanned)
{
    auto dir = test::makeTempDir();
    writeFile(dir->path() + QStringLiteral("/A/one.wav"));
    writeFile(dir->path() + QStringLiteral("/file.mp3"));
    // The trailing slash is there on purpose: missing entries come back exactly as given, so that
    // they can be matched with the settings. A plain file in the folder list counts as missing
    // too.
    const QString gone = dir->path() + QStringLiteral("/Gone/");
    const QString file = dir->path() + QStringLiteral("/file.mp3");
    const auto result = MusicScan::scan({gone, dir->path() + QStringLiteral("/A"), file});
    EXPECT_EQ(result.missing, (QStringList {gone, file}));
    ASSERT_EQ(result.songs.size(), 1);
    EXPECT_EQ(result.songs[0].title, QStringLiteral("one"));
}

// A link from a folder back to its parent would make a walk that follows links endless.
TEST(MusicScan, SymlinkToParentIsNotFollowed)
{
    auto dir = test::makeTempDir();
    const QString root = dir->path() + QStringLiteral("/Lib");
    writeFile(root + QStringLiteral("/Inner/song.mp3"));
    ASSERT_TRUE(QFile::link(root, root + QStringLiteral("/Inner/up")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/Inner/song.mp3"), root + QStringLiteral("/linked.mp3")));
    QElapsedTimer timer;
    timer.start();
    const auto result = MusicScan::scan({root});
    // A generous bound: it is there to catch a walk that keeps going round through the link, not
    // to measure speed.
    EXPECT_LT(timer.elapsed(), 5000);
    QStringList paths;
    for (const auto& s : result.songs)
        paths.append(s.path);
    paths.sort();
    // The file link counts as a song of its own; the folder link adds nothing.
    EXPECT_EQ(paths,
        (QStringList {root + QStringLiteral("/Inner/song.mp3"), root + QStringLiteral("/linked.mp3")}));
}

// Links count only when they lead inside the music folders; names that are not UTF-8 are
// reported instead of silently missing; a FIFO named like a song is no song.
TEST(MusicScan, LinksOutOfTheLibraryAndUnnamedFilesAreNotSongs)
{
    auto dir = test::makeTempDir();
    const QString root = dir->path() + QStringLiteral("/Lib");
    const QString other = dir->path() + QStringLiteral("/Other");
    writeFile(root + QStringLiteral("/in.mp3"));
    writeFile(other + QStringLiteral("/secret.txt"), "not music");
    writeFile(other + QStringLiteral("/also.mp3"));
    ASSERT_TRUE(QFile::link(other + QStringLiteral("/secret.txt"), root + QStringLiteral("/passwd.mp3")));
    ASSERT_TRUE(QFile::link(other + QStringLiteral("/also.mp3"), root + QStringLiteral("/away.mp3")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/in.mp3"), root + QStringLiteral("/again.mp3")));
    // Opening a pipe for reading can block until something writes to it, so it has to be ruled out
    // by its kind, whatever its extension says.
    ASSERT_TRUE(test::makeHostile(test::Hostile::fifo, root + QStringLiteral("/pipe.mp3")));
    // The lone byte E9 followed by a dot is not valid UTF-8, so the name has no faithful QString.
    // The file is therefore created through the C library from raw bytes.
    const QByteArray raw = QFile::encodeName(root) + "/caf\xe9.mp3"; // Latin-1, not UTF-8
    FILE* made = std::fopen(raw.constData(), "w");
    ASSERT_TRUE(made);
    std::fclose(made);

    const auto result = MusicScan::scan({root});
    QStringList titles;
    for (const auto& s : result.songs)
        titles.append(s.title);
    EXPECT_EQ(titles, (QStringList {QStringLiteral("again"), QStringLiteral("in")}));
    ASSERT_EQ(result.unnamed.size(), 1);
    // Compared just up to the undecodable byte, since what stands in its place is not fixed by
    // this test.
    EXPECT_TRUE(result.unnamed[0].startsWith(root + QStringLiteral("/caf")));

    // With the other folder in the library too, the links lead inside it and count again.
    const auto both = MusicScan::scan({root, other});
    titles.clear();
    for (const auto& s : both.songs)
        titles.append(s.title);
    EXPECT_EQ(titles,
        (QStringList {QStringLiteral("again"), QStringLiteral("also"), QStringLiteral("away"),
            QStringLiteral("in"), QStringLiteral("passwd")}));
    ::unlink(raw.constData()); // a name the temporary folder's own removal cannot spell
}

TEST(MusicScan, NaturalOrder)
{
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    // Runs of digits compare as numbers and letters without regard to case. "same" and "SAME" are
    // equal, hence not less, as sorting requires. The last pair has 20 and 21 digits, beyond 64
    // bits, so the numbers cannot be compared by converting them to integers.
    const Case cases[] = {
        {"track 9", "Track 10", true},
        {"Track 10", "track 9", false},
        {"a2", "a10", true},
        {"a02", "a3", true},
        {"apple", "Banana", true},
        {"Banana", "apple", false},
        {"same", "SAME", false},
        {"x", "x1", true},
        {"99999999999999999999", "100000000000000000000", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MusicScan::naturalLess(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.less)
            << c.a << " < " << c.b;
}

TEST(MusicScan, EqualTitlesKeepDiscoveryOrderAndFoldersKeepSettingsOrder)
{
    auto dir = test::makeTempDir();
    writeFile(dir->path() + QStringLiteral("/B/Track 10.mp3"));
    writeFile(dir->path() + QStringLiteral("/B/x.mp3"));
    writeFile(dir->path() + QStringLiteral("/A/track 9.mp3"));
    writeFile(dir->path() + QStringLiteral("/A/x.wav"));
    // B is listed before A, yet "track 9" from A comes ahead of "Track 10" from B. The folder
    // order settles only the tie between the two songs titled "x".
    const auto result
        = MusicScan::scan({dir->path() + QStringLiteral("/B"), dir->path() + QStringLiteral("/A")});
    ASSERT_EQ(result.songs.size(), 4);
    EXPECT_EQ(result.songs[0].title, QStringLiteral("track 9"));
    EXPECT_EQ(result.songs[1].title, QStringLiteral("Track 10"));
    EXPECT_EQ(result.songs[2].ext, QStringLiteral("mp3")); // B's x first: B comes first in the list
    EXPECT_EQ(result.songs[3].ext, QStringLiteral("wav"));
}

QList<MusicSong> songsNamed(const QList<std::pair<const char*, const char*>>& titleFolder)
{
    QList<MusicSong> out;
    for (const auto& [title, folder] : titleFolder) {
        MusicSong s;
        s.title = QString::fromUtf8(title);
        s.folder = QString::fromUtf8(folder);
        // Path, library and extension contain the words the search test asks for. A search that
        // looked at them would return extra songs.
        s.path = QStringLiteral("/m/blue night/") + s.title + QStringLiteral(".mp3");
        s.library = QStringLiteral("night");
        s.ext = QStringLiteral("mp3");
        out.append(s);
    }
    return out;
}

TEST(MusicScan, SearchMatchesEveryWordInTitleAndFolder)
{
    const auto songs = songsNamed({{"Blue Night", ""}, {"Night Drive", "BLUE"}, {"Blue", "Day"},
        {"Midnight blues", ""}, {"Other", "mp3"}});
    struct Case {
        QString query;
        QStringList titles;
    };
    // A word may match in the title or the folder, in any order and inside a longer word, as in
    // "Midnight blues". Only spaces separate words: with a tab, "blue" and "night" form a single
    // word that matches nothing. A query of spaces has no words and returns the full list.
    const Case cases[] = {
        {QStringLiteral("  Blue   night "), {"Blue Night", "Night Drive", "Midnight blues"}},
        {QStringLiteral("DAY"), {"Blue"}},
        // The path, the library and the extension are not searched.
        {QStringLiteral("mp3"), {"Other"}},
        {QStringLiteral("blue\tnight"), {}},
        {QStringLiteral("   "), {"Blue Night", "Night Drive", "Blue", "Midnight blues", "Other"}},
    };
    for (const Case& c : cases) {
        QStringList titles;
        for (const auto& s : MusicScan::search(songs, c.query))
            titles.append(s.title);
        EXPECT_EQ(titles, c.titles) << c.query.toStdString();
    }
}

TEST(MusicScan, SearchStopsAtTheLimitInLibraryOrder)
{
    QList<MusicSong> songs;
    for (int i = 0; i < 1000; ++i) {
        MusicSong s;
        s.title = QStringLiteral("song %1").arg(i);
        songs.append(s);
    }
    // The default limit of 400 holds for an empty query as well, and the first 400 of the 1000
    // songs are the ones returned.
    for (const QString& query : {QStringLiteral("song"), QString()}) {
        const auto found = MusicScan::search(songs, query);
        ASSERT_EQ(found.size(), 400);
        EXPECT_EQ(found.front().title, QStringLiteral("song 0"));
        EXPECT_EQ(found.back().title, QStringLiteral("song 399"));
    }
    EXPECT_EQ(MusicScan::search(songs, QStringLiteral("song"), 3).size(), 3);
}

// A folder counts as under itself, and a trailing slash makes no difference. "Music2" shares the
// letters but not the component, and an empty folder contains nothing; without that rule it would
// be a prefix of every path.
TEST(MusicScan, UnderComparesWholeComponents)
{
    EXPECT_TRUE(MusicScan::isUnder(QStringLiteral("/media/Music/a.mp3"), QStringLiteral("/media/Music")));
    EXPECT_TRUE(MusicScan::isUnder(QStringLiteral("/media/Music/a.mp3"), QStringLiteral("/media/Music/")));
    EXPECT_TRUE(MusicScan::isUnder(QStringLiteral("/media/Music"), QStringLiteral("/media/Music")));
    EXPECT_FALSE(MusicScan::isUnder(QStringLiteral("/media/Music2/a.mp3"), QStringLiteral("/media/Music")));
    EXPECT_FALSE(MusicScan::isUnder(QStringLiteral("/media/Music/a.mp3"), QString()));
}

TEST(MusicCache, KeyIsFnv1aInBase36)
{
    // FNV-1a starts from the offset basis and, for each byte, applies XOR and then multiplies by
    // the prime. The 64-bit result takes at most 13 digits in base 36, as 36^12 is still below
    // 2^64.
    EXPECT_EQ(MusicCache::key(QStringLiteral("abc")), QStringLiteral("3ij4032qvzk23"));
    // No bytes: the offset basis itself.
    EXPECT_EQ(MusicCache::key(QString()), QString::number(0xcbf29ce484222325ULL, 36));
    MusicSong s;
    s.path = QStringLiteral("abc");
    s.title = QStringLiteral("Song");
    // The bracketed key is that of the path "abc", not of the title, so renaming the title alone
    // leaves the key unchanged.
    EXPECT_EQ(MusicCache::fileName(s), QStringLiteral("Song [3ij4032qvzk23].mp3"));
}

} // namespace
} // namespace tx
