/*
 * Checks the themes file from both ends: the exact bytes written for a theme, and what the store
 * makes of files that are missing, damaged, too large or not plain files. The store loads when it
 * is built and saves on each change to its list, first announcing the change and then writing. A
 * file it cannot decode is left alone until the first change, when it is moved aside so that its
 * content is kept. Import and export deal with single themes, and an import always gets a new id.
 */
#include "ui/theme/theme_store.h"

#include "platform/sys/clock.h"
#include "support/hostile_files.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace tx::test {

namespace {

class Store : public ::testing::Test {
protected:
    void SetUp() override { dir = makeTempDir(); }
    QString path(const QString& name = ThemeStore::fileName) const
    {
        return QDir(dir->path()).filePath(name);
    }
    void write(const QString& file, const QByteArray& data) const
    {
        // A failed ASSERT leaves only this helper, not the test that called it, though the test is
        // still marked as failed.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QByteArray read(const QString& file) const
    {
        QFile f(file);
        // A missing file and an empty one both read as an empty array, so tests that must tell
        // them apart also ask whether the file exists.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<QTemporaryDir> dir;
    // Set by hand, so the time in a set-aside file's name can be predicted.
    ManualClock clock;
};

// A fixed id makes the encoded bytes repeatable. The name holds quotes and a slash to exercise the
// escaping, and the colours stay at their defaults.
CustomTheme sample()
{
    CustomTheme t;
    t.id = QStringLiteral("custom-0a1b2c3d");
    t.name = QStringLiteral("Night \"Owl\" / 2");
    t.light = true;
    return t;
}

TEST(ThemeFiles, OneThemeIsCompactOrderedAndRoundTrips)
{
    const CustomTheme t = sample();
    // Key order and spacing are part of the check. Colours are written as decimal numbers: 461330
    // is 0x070A12.
    EXPECT_EQ(ThemeStore::encode(t),
        QByteArray(
            R"({"id":"custom-0a1b2c3d","name":"Night \"Owl\" / 2","background":461330,"panels":1777968,)"
            R"("text":15659768,"accent":16756270,"accent2":4182271,"timecode":16756270,"video":3112888,)"
            R"("audio":3120746,"titles":11565599,"light":true})"));
    EXPECT_EQ(ThemeStore::decode(ThemeStore::encode(t)), t);
}

TEST(ThemeFiles, DecodingNeedsEveryKeyWithItsType)
{
    const QByteArray good = ThemeStore::encode(sample());
    struct Case {
        const char* label;
        QByteArray data;
        bool decodes;
    };
    // Each case below edits the good text in one place, so a refusal can only come from that edit.
    // The number 461330 is the background colour.
    QByteArray noLight = good;
    noLight.replace(",\"light\":true", "");
    QByteArray fraction = good;
    fraction.replace("461330", "461330.5");
    QByteArray negative = good;
    negative.replace("461330", "-1");
    QByteArray huge = good;
    // This is 2 to the power of 32, one more than the largest value accepted below.
    huge.replace("461330", "4294967296");
    QByteArray top = good;
    top.replace("461330", "4294967295");
    QByteArray extra = good;
    extra.replace("{\"id\"", "{\"future\":[1,2],\"id\"");
    QByteArray textLight = good;
    textLight.replace("\"light\":true", "\"light\":\"true\"");
    const Case cases[] = {{"good", good, true}, {"missing light", noLight, false},
        {"fraction", fraction, false}, {"negative", negative, false}, {"above 32 bits", huge, false},
        {"largest colour", top, true}, {"unknown key", extra, true}, {"light as text", textLight, false},
        {"not json", "{oops", false}, {"array", "[" + good + "]", false}};
    for (const Case& c : cases)
        EXPECT_EQ(ThemeStore::decode(c.data).has_value(), c.decodes) << c.label;
    // All 32 bits survive decoding, even though a look made from the colour ignores the top byte.
    EXPECT_EQ(ThemeStore::decode(top)->background, 0xFFFFFFFFu) << "kept as read, written back as read";
}

TEST_F(Store, MissingFileStartsEmptyAndWritesNothingUntilAChange)
{
    ThemeStore store(path(), &clock);
    EXPECT_TRUE(store.customs().isEmpty());
    EXPECT_FALSE(QFile::exists(path()));
    store.append(sample());
    // The file holds a list even when there is one theme in it.
    EXPECT_EQ(read(path()), ThemeStore::encode(QList<CustomTheme> {sample()}));
}

TEST_F(Store, LoadRewritesTheFileCompactlyWithoutUnknownKeys)
{
    // The entry is valid but spaced out and carries a key the store does not know. Loading alone
    // must rewrite it, as the test makes no change to the list.
    write(path(), "[\n  " + ThemeStore::encode(sample()).replace("{\"id\"", "{\"future\":1,\"id\"") + "\n]");
    ThemeStore store(path(), &clock);
    ASSERT_EQ(store.customs().size(), 1);
    EXPECT_EQ(store.customs().front(), sample());
    EXPECT_EQ(read(path()), ThemeStore::encode(QList<CustomTheme> {sample()}));
}

TEST_F(Store, UndecodableFileIsSetAsideBeforeTheFirstOverwrite)
{
    CustomTheme broken = sample();
    QByteArray lacking = ThemeStore::encode(broken);
    // The second entry lacks a required key. That makes the whole file undecodable, so the good
    // first entry is not loaded either.
    lacking.replace(",\"light\":true", "");
    const QByteArray original = "[" + ThemeStore::encode(sample()) + "," + lacking + "]";
    write(path(), original);
    clock.setWall(
        std::chrono::system_clock::time_point(std::chrono::seconds(1781840096))); // 2026-06-19 03:34:56 UTC

    ThemeStore store(path(), &clock);
    EXPECT_TRUE(store.customs().isEmpty());
    EXPECT_EQ(read(path()), original) << "untouched until the list changes";

    CustomTheme mine;
    store.setCustoms({mine});
    // The name is the file's path with the clock's time in UTC added.
    EXPECT_EQ(store.setAside(), path() + ".unreadable-20260619-033456");
    EXPECT_EQ(read(store.setAside()), original);
    EXPECT_EQ(read(path()), ThemeStore::encode(QList<CustomTheme> {mine}));

    // Later writes replace the new file only.
    store.setCustoms({});
    // The set-aside file and the new one. A second write must not set anything aside again, since
    // the file it replaces is the store's own.
    EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(read(path()), "[]");
}

TEST_F(Store, EveryChangeAnnouncesThenWritesOnce)
{
    ThemeStore store(path(), &clock);
    // A start value that no read can give: it would remain if the signal never came, whereas a
    // missing file reads as empty.
    QByteArray seenOnDisk = "unset";
    int changes = 0;
    QObject::connect(&store, &ThemeStore::customsChanged, [&] {
        ++changes;
        seenOnDisk = read(path());
    });
    store.append(sample());
    EXPECT_EQ(changes, 1);
    // The slot reads the file during the announcement and finds none, so the write comes after it.
    EXPECT_EQ(seenOnDisk, QByteArray()) << "announced before the write";
}

TEST_F(Store, UnwritableFolderStillChangesTheList)
{
    // A plain file stands where the parent folder should be, so the themes file cannot be created.
    // The list in memory changes all the same, and save() reports the failure.
    write(path("blocker"), "a file where a folder should be");
    ThemeStore store(path("blocker") + "/themes.json", &clock);
    store.append(sample());
    EXPECT_EQ(store.customs().size(), 1);
    EXPECT_FALSE(store.save());
}

// Whatever stands in the file's place, the store starts at once; a change replaces a link (its
// target untouched), keeps a readable file aside, or announces once why it could not write.
TEST_F(Store, HostileFilesNeitherBlockNorGetFollowedNorLost)
{
    const QByteArray one = ThemeStore::encode(QList<CustomTheme> {sample()});
    for (const test::HostileCase& c : test::hostileCases) {
        // Each case starts from an empty folder, so nothing set aside or linked by the one before
        // is left over.
        QDir(dir->path()).removeRecursively();
        QDir().mkpath(dir->path());
        // The size asked for is one byte above the read limit, the smallest that counts as too
        // large.
        ASSERT_TRUE(test::makeHostile(c.kind, path(), one, ThemeStore::readLimit + 1)) << c.name;
        ThemeStore store(path(), &clock);
        const bool throughLink = c.kind == test::Hostile::linkToFile;
        // A link to a readable file is followed for loading, so its one theme appears. The other
        // kinds give an empty list.
        EXPECT_EQ(store.customs().size(), throughLink ? 1 : 0) << c.name;
        QStringList failures;
        QObject::connect(
            &store, &ThemeStore::writeFailed, [&failures](const QString& why) { failures << why; });
        // Two changes in a row show that a failing write is announced once and not repeated, while
        // both themes still join the list.
        store.append(sample());
        store.append(sample());
        EXPECT_EQ(failures.size(), c.kind == test::Hostile::folder ? 1 : 0) << c.name;
        EXPECT_EQ(store.customs().size(), throughLink ? 3 : 2) << c.name;
        if (throughLink) {
            // The write replaces the link by a plain file and leaves the target's bytes as they
            // were.
            EXPECT_FALSE(QFileInfo(path()).isSymLink());
            EXPECT_EQ(read(path() + ".target"), one);
        }
        if (c.kind == test::Hostile::oversized) {
            // The large file is kept whole, not cut to the limit.
            EXPECT_GT(QFileInfo(store.setAside()).size(), ThemeStore::readLimit);
        }
    }
}

TEST_F(Store, ImportOfAFifoReturnsAtOnce)
{
    // Opening a pipe for reading normally waits for a writer, and there is none here. An import
    // that simply opened it would hang the test.
    ASSERT_TRUE(test::makeHostile(test::Hostile::fifo, path("pipe.txtheme")));
    ThemeStore store(path(), &clock);
    EXPECT_FALSE(store.importFile(path("pipe.txtheme")));
}

TEST_F(Store, ImportGivesAFreshIdEachTimeAndNeverShadowsABuiltIn)
{
    ThemeStore store(path(), &clock);
    CustomTheme studio = sample();
    // A built-in id, which export keeps but import must replace. Otherwise the imported theme
    // could never be selected, because lookups find the built-in first.
    studio.id = QStringLiteral("studio");
    ASSERT_TRUE(ThemeStore::exportFile(studio, path("a.txtheme")));
    EXPECT_EQ(ThemeStore::decode(read(path("a.txtheme"))), studio) << "export keeps the id";

    const auto first = store.importFile(path("a.txtheme"));
    const auto second = store.importFile(path("a.txtheme"));
    ASSERT_TRUE(first && second);
    const QRegularExpression fresh(QStringLiteral("^custom-[0-9a-f]{8}$"));
    EXPECT_TRUE(fresh.match(first->id).hasMatch());
    // The same file imported twice gives two separate themes, as each import draws its own id.
    EXPECT_NE(first->id, second->id);
    EXPECT_EQ(first->name, studio.name);
    EXPECT_EQ(first->background, studio.background);
    ASSERT_EQ(store.customs().size(), 2);
    EXPECT_EQ(Look::named(QStringLiteral("studio"), store.customs()), Look::studio());
}

TEST_F(Store, ImportRefusesMissingUndecodableAndOversizedFiles)
{
    ThemeStore store(path(), &clock);
    write(path("bad.txtheme"), "not a theme");
    QByteArray padded = ThemeStore::encode(sample());
    // Trailing spaces are valid JSON whitespace, so this file is refused for its size and not for
    // its content.
    padded.append(QByteArray(ThemeStore::importLimit, ' '));
    write(path("big.txtheme"), padded);
    for (const char* name : {"none.txtheme", "bad.txtheme", "big.txtheme"})
        EXPECT_FALSE(store.importFile(path(QString::fromLatin1(name)))) << name;
    EXPECT_TRUE(store.customs().isEmpty());
    // A refused import changes nothing, so the store has no reason to create its file.
    EXPECT_FALSE(QFile::exists(path()));
}

TEST(ThemeFiles, ExportNameIsSafeWhileTheStoredNameStays)
{
    // A slash would split the name into folders, so it becomes a dash. The dots in "../x" stay,
    // since without the slash they are only part of one file name.
    EXPECT_EQ(ThemeStore::exportName(QStringLiteral("Night/Day")), "Night-Day.txtheme");
    EXPECT_EQ(ThemeStore::exportName(QString()), "Theme.txtheme");
    EXPECT_EQ(ThemeStore::exportName(QStringLiteral("../x")), "..-x.txtheme");
}

TEST(ThemeFiles, FreshIdsAreEightLowerCaseHexDigits)
{
    const QRegularExpression fresh(QStringLiteral("^custom-[0-9a-f]{8}$"));
    // A default-built theme already has an id of its own, so two of them can be appended without
    // clashing.
    const CustomTheme a;
    const CustomTheme b;
    EXPECT_TRUE(fresh.match(a.id).hasMatch()) << a.id.toStdString();
    EXPECT_NE(a.id, b.id);
}

} // namespace

} // namespace tx::test
