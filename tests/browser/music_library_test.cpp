/*
 * Checks a music library from first run to saved index, and the cache that keeps playable copies
 * of "qvr" songs, on real files in a temporary folder. Background work is held by the rig: a call
 * such as rescan() queues a job, held.runAll() runs it in the worker's place, and
 * scheduler.runPending() hands the result to the main thread. settle() stands where a test needs
 * that whole chain finished. A second library made on the same storage folder reads what the first
 * one wrote. The cache tests at the end call MusicCache directly, with no worker in between.
 */
#include "browser/music_library.h"
#include "music_test_support.h"
#include "support/scoped_settings.h"
#include "support/test_support.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tx {
namespace {

using test::writeFile;

// SetUp only composes the two paths and creates neither folder, so a test can assert that storage_
// still does not exist. make() may be called again within one test; both libraries then share
// storage_ and the rig.
class MusicLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = test::makeTempDir();
        storage_ = dir_->path() + QStringLiteral("/support");
        music_ = dir_->path() + QStringLiteral("/Music");
    }

    std::unique_ptr<MusicLibrary> make(QStringList defaults = {})
    {
        // An empty list stands for the one folder music_, so make() cannot produce a library whose
        // default list is empty.
        if (defaults.isEmpty())
            defaults = {music_};
        return std::make_unique<MusicLibrary>(rig_.setup(storage_, defaults));
    }

    QString stored(const QString& name) const { return storage_ + QLatin1Char('/') + name; }
    nlohmann::json readJson(const QString& name) const
    {
        // A file that cannot be opened reads as empty text, on which parse() throws; the test then
        // fails instead of comparing against nothing.
        QFile f(stored(name));
        f.open(QIODevice::ReadOnly);
        return nlohmann::json::parse(f.readAll().toStdString());
    }

    std::unique_ptr<QTemporaryDir> dir_;
    QString storage_;
    QString music_;
    // Declared after dir_, so it is destroyed before the temporary folder is removed. Libraries
    // are locals of the test bodies and are gone before either.
    test::MusicRig rig_;
};

// Neither a settings file nor an index exists here, and music_ is not on disk either. Construction
// must not create the storage folder, and without an index file there is no read job to queue.
TEST_F(MusicLibraryTest, FirstRunUsesTheDefaultsAndWritesNothing)
{
    auto lib = make();
    EXPECT_TRUE(lib->enabled());
    EXPECT_EQ(lib->settings().folders, QStringList {music_});
    EXPECT_TRUE(lib->songs().isEmpty());
    EXPECT_FALSE(lib->lastScan());
    EXPECT_FALSE(QFileInfo::exists(storage_));
    EXPECT_TRUE(rig_.held.jobs.empty());
}

TEST_F(MusicLibraryTest, DefaultFolderIsTheXdgMusicFolder)
{
    {
        // The inner block ends this switch before the next one touches the same variable. The
        // trailing slash of the value is expected to be dropped.
        const test::EnvironmentSwitch tunes("XDG_MUSIC_DIR", QByteArray("/srv/tunes/"));
        EXPECT_EQ(MusicLibrary::defaultFolders(), QStringList {QStringLiteral("/srv/tunes")});
    }
    // With the variable unset, the folder falls back to Music under the home directory.
    const test::EnvironmentSwitch none("XDG_MUSIC_DIR", std::nullopt);
    EXPECT_EQ(MusicLibrary::defaultFolders(), QStringList {QDir::homePath() + QStringLiteral("/Music")});
}

TEST_F(MusicLibraryTest, ScanPublishesOnTheMainThreadAndWritesTheIndex)
{
    writeFile(music_ + QStringLiteral("/b.mp3"));
    writeFile(music_ + QStringLiteral("/Sub/a.wav"));
    auto lib = make();
    int changes = 0;
    QObject::connect(lib.get(), &MusicLibrary::changed, [&changes] { ++changes; });
    lib->rescan();
    lib->rescan(); // dropped: a scan runs
    EXPECT_TRUE(lib->scanning());
    // One job for two calls: the second rescan() neither queues a job nor is remembered for later.
    EXPECT_EQ(rig_.held.jobs.size(), 1u);
    rig_.held.runAll();
    EXPECT_TRUE(lib->songs().isEmpty()); // not before the main thread takes it
    rig_.scheduler.runPending();
    EXPECT_FALSE(lib->scanning());
    ASSERT_EQ(lib->songs().size(), 2);
    // The list is ordered by title, not by path: "a" lies in Sub and still precedes the "b" of the
    // top folder.
    EXPECT_EQ(lib->songs()[0].title, QStringLiteral("a"));
    EXPECT_EQ(lib->lastScan(), rig_.clock.wallNow());
    // Counted over the whole cycle, in which scanning() turns true and then false again. The
    // dropped rescan() must not add a third signal.
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(QFileInfo::exists(stored(MusicLibrary::indexFile))); // written off the main thread
    rig_.settle();

    // Compact, with escaped slashes, and read back by the next library.
    QFile f(stored(MusicLibrary::indexFile));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_FALSE(text.contains('\n'));
    EXPECT_TRUE(text.contains("\\/Sub\\/a.wav"));
    const auto index = nlohmann::json::parse(text.toStdString());
    EXPECT_EQ(index["folders"], nlohmann::json::array({music_.toStdString()}));
    EXPECT_EQ(index["songs"][1]["bytes"], 1);
    const double made = index["made"].get<double>();
    // The index stores its time as seconds from a point 978307200 s after the clock's epoch: a
    // wall time of 978307210 s is written as 10. The comparison has a tolerance because the value
    // passes through a double.
    const double expected
        = std::chrono::duration<double>(rig_.clock.wallNow().time_since_epoch()).count() - 978307200.0;
    EXPECT_NEAR(made, expected, 1e-3);

    // The constructor only queues the read of the index, so the new library starts empty and
    // reports loadingIndex() until the result has been delivered.
    auto again = make();
    EXPECT_TRUE(again->loadingIndex());
    EXPECT_TRUE(again->songs().isEmpty()); // read off the main thread
    rig_.settle();
    EXPECT_FALSE(again->loadingIndex());
    EXPECT_EQ(again->songs(), lib->songs());
    ASSERT_TRUE(again->lastScan());
    EXPECT_NEAR(std::chrono::duration<double>(*again->lastScan() - *lib->lastScan()).count(), 0.0, 1e-3);
}

// An index is taken whole or not at all: its folder list must equal the settings in content and
// order, each song must carry its keys, and "made" must be present and convertible to a clock
// time. Otherwise the library starts with no songs and no last scan.
TEST_F(MusicLibraryTest, IndexIsIgnoredUnlessItFitsTheFolderList)
{
    // A complete record whose file does not exist and whose path is not under music_. The first
    // case loads it all the same, so loading checks the folder list and the shape of the records,
    // not the songs against the disk.
    const std::string song
        = R"({"path":"\/m\/a.mp3","title":"a","folder":"","library":"m","bytes":3,"ext":"mp3"})";
    const std::string other = dir_->path().toStdString() + "/Other";
    struct Case {
        const char* name;
        std::string settings;
        std::string index;
        bool loaded;
    };
    const std::string m = music_.toStdString();
    // The same two folders in both orders. Order matters because it decides which of two songs
    // with equal titles comes first in a scan, so an index made with the other order does not fit.
    const std::string both = "[\"" + m + "\",\"" + other + "\"]";
    const std::string swapped = "[\"" + other + "\",\"" + m + "\"]";
    // Empty settings text means that no settings file is written and the default list, music_
    // alone, applies. The last case is 100000 unclosed brackets, which has to end as a refused
    // index like any other broken text.
    const Case cases[] = {
        {"same folders", "", "{\"folders\":[\"" + m + "\"],\"songs\":[" + song + "],\"made\":10.5}", true},
        {"other order", "{\"on\":true,\"folders\":" + both + "}",
            "{\"folders\":" + swapped + ",\"songs\":[" + song + "],\"made\":1}", false},
        {"song lacks a key", "",
            "{\"folders\":[\"" + m + "\"],\"songs\":[{\"path\":\"a\",\"title\":\"a\"}],\"made\":1}", false},
        {"no made", "", "{\"folders\":[\"" + m + "\"],\"songs\":[]}", false},
        {"not json", "", "{", false},
        // A date no clock can hold is refused before it is converted.
        {"made 1e308", "", "{\"folders\":[\"" + m + "\"],\"songs\":[" + song + "],\"made\":1e308}", false},
        {"made -1e300", "", "{\"folders\":[\"" + m + "\"],\"songs\":[" + song + "],\"made\":-1e300}", false},
        {"nested", "", std::string(100000, '['), false},
    };
    for (const Case& c : cases) {
        // Clears the files of the previous case. The settings written for "other order" would
        // otherwise change the folder list that the later cases are compared with.
        QDir(storage_).removeRecursively();
        if (!c.settings.empty())
            writeFile(stored(MusicLibrary::settingsFile), QByteArray::fromStdString(c.settings));
        writeFile(stored(MusicLibrary::indexFile), QByteArray::fromStdString(c.index));
        auto lib = make();
        rig_.settle();
        EXPECT_EQ(lib->songs().size(), c.loaded ? 1 : 0) << c.name;
        // This is the check that decides "no made": its song list is empty whether the index is
        // accepted or not.
        EXPECT_EQ(bool(lib->lastScan()), c.loaded) << c.name;
        if (c.loaded) {
            EXPECT_EQ(lib->songs()[0].path, QStringLiteral("/m/a.mp3")) << c.name;
        }
    }
}

TEST_F(MusicLibraryTest, SettingsFileWithAMissingKeyGivesTheDefaults)
{
    // The file says off but has no folder list. It is rejected as a whole, so enabled() is true
    // from the defaults rather than false from the half that could be read.
    writeFile(stored(MusicLibrary::settingsFile), R"({"on":false})");
    auto lib = make();
    EXPECT_TRUE(lib->enabled());
    EXPECT_EQ(lib->settings().folders, QStringList {music_});
}

// Pins the exact text of both files: the order of the keys, slashes written as \/, characters
// beyond ASCII left as plain UTF-8, and no spaces between tokens. A changed writer that still
// produces equivalent JSON fails here.
TEST_F(MusicLibraryTest, TheSettingsAndIndexTextsAreKeptByteForByte)
{
    auto lib = make();
    lib->setSettings({false, {QStringLiteral("/a/b"), QString::fromUtf8("/M\xC3\xBCsik \"live\"\t")}});
    QFile settings(stored(MusicLibrary::settingsFile));
    // Read straight after setSettings() without settling the rig, so the settings must be on disk
    // by the time that call returns.
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_EQ(settings.readAll().toStdString(), R"({"on":false,"folders":["\/a\/b","\/Müsik \"live\"\t"]})");

    MusicSong big;
    big.path = QString::fromUtf8("/m/Sub/\xF0\x9F\x98\x80 b.qvr");
    big.title = QString::fromUtf8("\xF0\x9F\x98\x80 b");
    big.folder = QStringLiteral("Sub");
    big.library = QStringLiteral("m");
    // This is 2^53 + 1, which a double cannot hold; a size that went through one would come out as
    // 9007199254740992.
    big.bytes = 9007199254740993;
    big.ext = QStringLiteral("qvr");
    // folder and bytes are left at their defaults, and the expected text still has both keys, as
    // "" and 0. The backslash in the name must come out doubled.
    MusicSong plain;
    plain.path = QStringLiteral("/m/a\\b.mp3");
    plain.title = QStringLiteral("a\\b");
    plain.library = QStringLiteral("m");
    plain.ext = QStringLiteral("mp3");
    using namespace std::chrono;
    // Turns seconds from the index's reference point into a wall time, the reverse of what the
    // writer does. The fractions used, .25 and .5, are exact in binary, so the expected text needs
    // no rounding.
    const auto at = [](double fromReference) {
        return MusicLibrary::WallTime(
            duration_cast<system_clock::duration>(duration<double>(978307200.0 + fromReference)));
    };
    // The times cover zero, which must be written as 0.0 and not 0, a fraction, and a moment
    // before the reference point, which stays negative. The folder "/n/" keeps its trailing slash,
    // as the list is written unaltered.
    const struct {
        QStringList folders;
        QList<MusicSong> songs;
        MusicLibrary::WallTime made;
        const char* text;
    } cases[] = {
        {{}, {}, at(0), R"({"folders":[],"songs":[],"made":0.0})"},
        {{QStringLiteral("/m"), QStringLiteral("/n/")}, {big, plain}, at(12.25),
            R"({"folders":["\/m","\/n\/"],"songs":[{"path":"\/m\/Sub\/😀 b.qvr","title":"😀 b","folder":"Sub",)"
            R"("library":"m","bytes":9007199254740993,"ext":"qvr"},{"path":"\/m\/a\\b.mp3","title":"a\\b",)"
            R"("folder":"","library":"m","bytes":0,"ext":"mp3"}],"made":12.25})"},
        {{QStringLiteral("/m")}, {plain}, at(-86400.5),
            R"({"folders":["\/m"],"songs":[{"path":"\/m\/a\\b.mp3","title":"a\\b","folder":"","library":"m",)"
            R"("bytes":0,"ext":"mp3"}],"made":-86400.5})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MusicLibrary::indexText(c.folders, c.songs, c.made).toStdString(), c.text);
}

TEST_F(MusicLibraryTest, SwitchingOnAndOffSavesWithoutScanningAndFolderChangesRescan)
{
    writeFile(music_ + QStringLiteral("/a.mp3"));
    auto lib = make();
    lib->setSettings({false, lib->settings().folders});
    EXPECT_EQ(readJson(MusicLibrary::settingsFile)["on"], false);
    lib->setSettings({true, lib->settings().folders});
    EXPECT_EQ(readJson(MusicLibrary::settingsFile)["on"], true);
    // Both calls passed the folder list unchanged, so they were saved but queued no scan.
    EXPECT_TRUE(rig_.held.jobs.empty());
    EXPECT_FALSE(lib->scanning());

    lib->setSettings({true, {music_, QStringLiteral("/elsewhere")}});
    EXPECT_TRUE(lib->scanning());
    // The new list is saved while the scan is still held, so the settings do not wait for its
    // result.
    EXPECT_EQ(readJson(MusicLibrary::settingsFile)["folders"].size(), 2u);
    // A change during the scan starts no second one; the index records what was scanned.
    lib->setSettings({true, {music_}});
    EXPECT_EQ(rig_.held.jobs.size(), 1u);
    rig_.settle();
    // The held scan was queued with two folders, and the settings have gone back to one since. The
    // index lists two, and /elsewhere is reported missing although it is no longer in the
    // settings.
    EXPECT_EQ(readJson(MusicLibrary::indexFile)["folders"].size(), 2u);
    EXPECT_EQ(lib->missingFolders(), QStringList {QStringLiteral("/elsewhere")});
}

TEST_F(MusicLibraryTest, AddFolderAppendsNewChoicesAndRescans)
{
    auto lib = make();
    // chosen is what the rig answers when the library asks for folders. An empty answer must leave
    // the settings unwritten, so the defaults do not become a saved choice.
    rig_.chosen = {};
    lib->addFolder(); // cancelled
    EXPECT_FALSE(QFileInfo::exists(stored(MusicLibrary::settingsFile)));
    // music_ is already in the list through the defaults, so choosing it again must not enter it
    // twice; the two new folders follow in the order chosen.
    rig_.chosen = {music_, QStringLiteral("/x"), QStringLiteral("/y")};
    lib->addFolder();
    EXPECT_EQ(lib->settings().folders, (QStringList {music_, QStringLiteral("/x"), QStringLiteral("/y")}));
    EXPECT_TRUE(lib->scanning());
}

TEST_F(MusicLibraryTest, UnpluggedFolderKeepsItsSongsOfflineUntilItReturns)
{
    const QString drive = dir_->path() + QStringLiteral("/Drive");
    // Its path begins with the whole text of the other drive's path. A plain prefix comparison
    // would take its songs for songs of the missing drive.
    const QString near = dir_->path() + QStringLiteral("/Drive2");
    writeFile(drive + QStringLiteral("/z.mp3"));
    writeFile(near + QStringLiteral("/a.mp3"));
    writeFile(music_ + QStringLiteral("/m.mp3"));
    auto lib = make({drive, near, music_});
    lib->rescan();
    rig_.settle();
    ASSERT_EQ(lib->songs().size(), 3);

    // Renaming the folder stands for unplugging the drive. The changes made to music_ in the same
    // step show the difference: a file gone from a folder that is present leaves the list, while
    // songs of an absent folder stay.
    ASSERT_TRUE(QDir().rename(drive, drive + QStringLiteral(".away")));
    writeFile(music_ + QStringLiteral("/b.mp3"));
    QFile::remove(music_ + QStringLiteral("/m.mp3"));
    lib->rescan();
    rig_.settle();
    EXPECT_EQ(lib->missingFolders(), QStringList {drive});
    QStringList titles;
    for (const auto& s : lib->songs())
        titles.append(s.title + (lib->isOffline(s) ? QStringLiteral("!") : QString()));
    // The deleted m is gone; z of the missing drive stays, after the new list, offline; the
    // neighbouring Drive2 is not taken for part of it.
    EXPECT_EQ(titles, (QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("z!")}));

    // Once the folder is back, z is found by the scan itself. It has to appear once, without the
    // mark, and not a second time beside the entry that was kept.
    ASSERT_TRUE(QDir().rename(drive + QStringLiteral(".away"), drive));
    lib->rescan();
    rig_.settle();
    EXPECT_TRUE(lib->missingFolders().isEmpty());
    titles.clear();
    for (const auto& s : lib->songs())
        titles.append(s.title + (lib->isOffline(s) ? QStringLiteral("!") : QString()));
    EXPECT_EQ(titles, (QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("z")}));
}

TEST_F(MusicLibraryTest, ResultOfAGoneLibraryIsDropped)
{
    writeFile(music_ + QStringLiteral("/a.mp3"));
    auto lib = make();
    lib->rescan();
    // The scan is still held when the library is destroyed. settle() then runs the job and what it
    // posts, neither of which may reach into the dead object or write an index.
    lib.reset();
    rig_.settle();
    EXPECT_FALSE(QFileInfo::exists(stored(MusicLibrary::indexFile)));
}

TEST_F(MusicLibraryTest, PreviewSwitchesAndTogglesOneSong)
{
    writeFile(music_ + QStringLiteral("/A.mp3"));
    writeFile(music_ + QStringLiteral("/B.qvr"));
    auto lib = make();
    lib->rescan();
    rig_.settle();
    // The scan orders by title, so A.mp3 is the first song and B.qvr the second.
    const auto a = lib->songs()[0];
    const auto b = lib->songs()[1];

    lib->preview(a);
    EXPECT_EQ(lib->playing(), a.path);
    lib->preview(b);
    EXPECT_EQ(lib->playing(), b.path);
    // Starting b has to release the preview of a, so that one is alive and not two.
    EXPECT_EQ(rig_.previews.alive, 1);
    // The song's own file, with the MP3 hint for a "qvr" song.
    EXPECT_EQ(rig_.previews.paths.last(), b.path);
    // One hint per opened preview, in order: false for A.mp3, true for B.qvr.
    EXPECT_EQ(rig_.previews.hints, (QList<bool> {false, true}));
    // The same song again means stop, so this call opens nothing and clears playing().
    lib->preview(b);
    EXPECT_FALSE(lib->playing());
    EXPECT_EQ(rig_.previews.alive, 0);

    lib->preview(a);
    lib->stopPreview();
    EXPECT_FALSE(lib->playing());
    EXPECT_EQ(rig_.previews.alive, 0);

    MusicSong missing = a;
    // The path leads to no file. No preview can be opened, and playing() must stay empty rather
    // than name a song that makes no sound.
    missing.path = music_ + QStringLiteral("/nothing.mp3");
    lib->preview(missing);
    EXPECT_FALSE(lib->playing());
}

TEST_F(MusicLibraryTest, PlayablePathOfAPlainSongIsItsOwnEvenWhenMissing)
{
    auto lib = make();
    MusicSong s;
    s.path = QStringLiteral("/no/such/file.wav");
    s.ext = QStringLiteral("wav");
    // A song that is not "qvr" needs no copy, so its own path is returned without a look at the
    // disk.
    EXPECT_EQ(lib->playablePathNow(s), s.path);
    std::optional<QString> got;
    lib->playablePath(s, [&got](std::optional<QString> p) { got = p; });
    // The callback has run before playablePath() returned; no job is involved, and no storage
    // folder comes into being.
    EXPECT_EQ(got, s.path);
    EXPECT_FALSE(QFileInfo::exists(storage_));
}

TEST_F(MusicLibraryTest, QvrCopiesAreMadeOffTheMainThreadOncePerSong)
{
    writeFile(music_ + QStringLiteral("/One/Same.qvr"), "first");
    writeFile(music_ + QStringLiteral("/Two/Same.qvr"), "second!");
    auto lib = make();
    lib->rescan();
    rig_.settle();
    ASSERT_EQ(lib->songs().size(), 2);
    const auto one = lib->songs()[0];
    const auto two = lib->songs()[1];

    // playablePathNow() reports a copy that is already there and does not make one, so the first
    // answer is empty.
    EXPECT_FALSE(lib->playablePathNow(one));
    std::optional<QString> got;
    lib->playablePath(one, [&got](std::optional<QString> p) { got = p; });
    EXPECT_FALSE(got);
    EXPECT_EQ(rig_.held.jobs.size(), 1u); // the copy waits for the worker
    rig_.settle();
    ASSERT_TRUE(got);
    // The name is the title followed by a key derived from the song's path. Two songs titled
    // "Same" in different folders therefore get different copies.
    EXPECT_TRUE(got->startsWith(stored(MusicLibrary::cacheFolder) + QStringLiteral("/Same [")));
    EXPECT_TRUE(got->endsWith(QStringLiteral("].mp3")));

    std::optional<QString> second;
    lib->playablePath(two, [&second](std::optional<QString> p) { second = p; });
    rig_.settle();
    ASSERT_TRUE(second);
    EXPECT_NE(*got, *second);

    // Asked again with the song unchanged: the copy is reused as it is.
    writeFile(*got, "marks");
    // "marks" is as long as "first", 5 bytes, and differs from it in content. Finding it again at
    // the end proves that neither call copied the source anew.
    EXPECT_EQ(lib->playablePathNow(one), *got);
    std::optional<QString> again;
    lib->playablePath(one, [&again](std::optional<QString> p) { again = p; });
    rig_.settle();
    EXPECT_EQ(again, *got);
    QFile copy(*got);
    copy.open(QIODevice::ReadOnly);
    EXPECT_EQ(copy.readAll(), QByteArray("marks"));
}

// An index file that is no index at all is kept aside before the first new index replaces it;
// one of other folders is simply replaced.
TEST_F(MusicLibraryTest, ADamagedIndexIsKeptAsideBeforeItIsReplaced)
{
    writeFile(music_ + QStringLiteral("/a.mp3"));
    // kept tells whether the old file must survive under the .damaged name. The first text breaks
    // off inside a key and the second is valid JSON but no object; the third is a proper index
    // that merely belongs to other folders.
    const struct {
        const char* name;
        QByteArray text;
        bool kept;
    } cases[] = {
        {"cut short", R"({"folders":[],"songs":[{"path":"\/m\/a.mp3","ti)", true},
        {"another shape", R"(["a"])", true},
        {"other folders", R"({"folders":["\/elsewhere"],"songs":[],"made":1})", false},
    };
    for (const auto& c : cases) {
        QDir(storage_).removeRecursively();
        writeFile(stored(MusicLibrary::indexFile), c.text);
        auto lib = make();
        // Lets the library read the old index before the scan replaces it.
        // AScanBeforeTheIndexArrivesWins covers the opposite order.
        rig_.settle();
        lib->rescan();
        rig_.settle();
        // In each case the scan works normally: a bad index costs nothing but the songs it would
        // have shown early.
        EXPECT_EQ(lib->songs().size(), 1) << c.name;
        QFile aside(stored(MusicLibrary::indexFile) + QStringLiteral(".damaged"));
        EXPECT_EQ(aside.exists(), c.kept) << c.name;
        if (c.kept) {
            ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
            EXPECT_EQ(aside.readAll(), c.text) << c.name;
        }
    }
}

// The index arrives after start-up; a scan that publishes first wins, and an index of other
// folders never replaces it.
TEST_F(MusicLibraryTest, AScanBeforeTheIndexArrivesWins)
{
    writeFile(music_ + QStringLiteral("/new.mp3"));
    const std::string m = music_.toStdString();
    writeFile(stored(MusicLibrary::indexFile),
        QByteArray::fromStdString("{\"folders\":[\"" + m
            + R"("],"songs":[{"path":"\/m\/old.mp3","title":"old","folder":"","library":"m","bytes":3,"ext":"mp3"}],"made":1})"));
    auto lib = make();
    ASSERT_EQ(rig_.held.jobs.size(), 1u); // the index read
    // Taken out of the queue so that the test can run it by hand after the scan. The clear() below
    // removes the emptied entry, which settle() would otherwise try to run.
    auto indexRead = std::move(rig_.held.jobs.front());
    rig_.held.jobs.clear();
    lib->rescan();
    rig_.settle();
    // The read finishes only now. Its index names the right folders and would have been accepted
    // on time, so "old" is kept out by the order of arrival alone.
    indexRead();
    rig_.scheduler.runPending();
    ASSERT_EQ(lib->songs().size(), 1);
    EXPECT_EQ(lib->songs()[0].title, QStringLiteral("new"));
}

// A title in the index names the cached copy: whatever it says, nothing is written or removed
// outside the cache folder.
TEST_F(MusicLibraryTest, AHostileIndexTitleStaysInsideTheCache)
{
    writeFile(music_ + QStringLiteral("/real.qvr"), "mp3 data");
    const QString victim = storage_ + QStringLiteral("/victim [x].mp3");
    writeFile(victim, "keep");
    // Titles that climb out of the folder, consist of dots alone, or hold a NUL or a line break. A
    // title is not refused for this: each song still gets a copy, under a name that stays in the
    // cache folder.
    const QStringList titles {QStringLiteral("../victim"), QStringLiteral("../../../../tmp/x"),
        QStringLiteral(".."), QString(QChar(0)) + QStringLiteral("nul"), QStringLiteral("a\nb")};
    auto lib = make();
    for (const QString& title : titles) {
        MusicSong s;
        s.path = music_ + QStringLiteral("/real.qvr");
        s.title = title;
        s.ext = QStringLiteral("qvr");
        std::optional<QString> got;
        lib->playablePath(s, [&got](std::optional<QString> p) { got = p; });
        rig_.settle();
        ASSERT_TRUE(got) << title.toStdString();
        EXPECT_EQ(QFileInfo(*got).absolutePath(), QDir(stored(MusicLibrary::cacheFolder)).absolutePath())
            << title.toStdString();
        // A leading dot would hide the copy and bring its name near that of the cache's own
        // record, .sources.json.
        EXPECT_FALSE(QFileInfo(*got).fileName().startsWith(u'.')) << title.toStdString();
    }
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));
    // Beside the untouched file nothing else lies directly in the storage folder, so no copy
    // landed one level too high.
    EXPECT_EQ(QDir(storage_).entryList(QDir::Files), QStringList {QStringLiteral("victim [x].mp3")});
}

// Works on MusicCache without a library: make() copies at once and returns the path, and ready()
// returns a path only when a usable copy exists.
class MusicCacheTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = test::makeTempDir(); }
    // Writes the source file and describes it. bytes stays unset, so the cache has to take the
    // size from the file itself.
    MusicSong song(const QString& name, const QByteArray& data)
    {
        MusicSong s;
        s.path = dir_->path() + QStringLiteral("/src/") + name + QStringLiteral(".qvr");
        s.title = name;
        s.ext = QStringLiteral("qvr");
        writeFile(s.path, data);
        return s;
    }
    QString folder() const { return dir_->path() + QStringLiteral("/cache"); }
    static QByteArray contents(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // Moves a file's modification time into the past. Copies made within one test are too close in
    // time to be ranked by age otherwise.
    static void age(const QString& path, int seconds)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-seconds), QFileDevice::FileModificationTime);
    }
    std::unique_ptr<QTemporaryDir> dir_;
};

TEST_F(MusicCacheTest, ChangedSourceIsCopiedAgainAndUnreachableSourceReusesTheCopy)
{
    MusicCache cache(folder());
    MusicSong s = song(QStringLiteral("S"), "abc");
    const auto first = cache.make(s);
    ASSERT_TRUE(first);
    EXPECT_EQ(contents(*first), QByteArray("abc"));

    writeFile(s.path, "abcdef"); // another size
    // The cache records the size and time of each source. Going from 3 to 6 bytes shows the change
    // even if both writes got the same time stamp.
    EXPECT_FALSE(cache.ready(s));
    const auto second = cache.make(s);
    // The copy's name comes from path and title, not from content, so the new data replaces the
    // old under the same path.
    ASSERT_EQ(second, first);
    EXPECT_EQ(contents(*second), QByteArray("abcdef"));

    QFile::remove(s.path); // the drive is gone: what was copied still plays
    // With no source left to compare with, the existing copy counts as current. A song that was
    // never copied has nothing to fall back on and gives no path.
    EXPECT_EQ(cache.ready(s), first);
    EXPECT_EQ(cache.make(s), first);

    MusicSong never = s;
    never.path = dir_->path() + QStringLiteral("/gone/N.qvr");
    EXPECT_FALSE(cache.make(never));
}

TEST_F(MusicCacheTest, TheRecordOfSourcesIsKeptByteForByte)
{
    MusicCache cache(folder());
    // The two names sort differently by encoding. In UTF-8 the letter starts with EF and the emoji
    // with F0, so the letter comes first; in UTF-16 the emoji starts with D83D, below FF3A, and a
    // plain QString comparison would put it first.
    const MusicSong wide = song(QString::fromUtf8("\xEF\xBC\xBA"), "abc"); // a fullwidth Z
    const MusicSong face = song(QString::fromUtf8("\xF0\x9F\x98\x80"), "abcdef");
    // A fixed time makes the expected record predictable. Its last digits, 123, show that
    // milliseconds are kept.
    const QDateTime stamp = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
    for (const MusicSong& s : {wide, face}) {
        QFile f(s.path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    // Entries of copies still there stay as they are, whatever their shape; the others go.
    writeFile(folder() + QStringLiteral("/kept.mp3"));
    // gone.mp3 has no file beside it and loses its entry. The string of kept.mp3 and the pair of
    // zz.mp3, which describes no real source, are carried over untouched.
    writeFile(
        folder() + QStringLiteral("/.sources.json"), R"({"gone.mp3":[1,2],"kept.mp3":"odd","zz.mp3":[3,4]})");
    writeFile(folder() + QStringLiteral("/zz.mp3"));
    ASSERT_TRUE(cache.make(wide));
    ASSERT_TRUE(cache.make(face));
    // Names in the order of their UTF-8 bytes: the fullwidth letter before the emoji.
    EXPECT_EQ(contents(folder() + QStringLiteral("/.sources.json")).toStdString(),
        R"({"kept.mp3":"odd","zz.mp3":[3,4],")" + MusicCache::fileName(wide).toStdString()
            + R"(":[3,1700000000123],")" + MusicCache::fileName(face).toStdString()
            + R"(":[6,1700000000123]})");
    EXPECT_EQ(cache.ready(wide), cache.pathFor(wide));
}

TEST_F(MusicCacheTest, LeastRecentlyUsedCopiesGoBeyondTheLimit)
{
    // The limit is 10 bytes and each copy has 4: two fit with 8, the third makes 12, and removing
    // one brings the total back to 8.
    MusicCache cache(folder(), 10);
    const MusicSong sa = song(QStringLiteral("A"), "1234");
    const MusicSong sb = song(QStringLiteral("B"), "1234");
    const auto a = cache.make(sa);
    const auto b = cache.make(sb);
    ASSERT_TRUE(a && b);
    age(*a, 200);
    age(*b, 100);
    // A is used again, so B is now the oldest.
    EXPECT_EQ(cache.ready(sa), a);
    const auto c = cache.make(song(QStringLiteral("C"), "1234"));
    ASSERT_TRUE(c);
    EXPECT_TRUE(QFileInfo::exists(*a));
    EXPECT_FALSE(QFileInfo::exists(*b));
    EXPECT_TRUE(QFileInfo::exists(*c));
    // A removed copy is simply made again.
    EXPECT_FALSE(cache.ready(sb));
}

} // namespace
} // namespace tx
