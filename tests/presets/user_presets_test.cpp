/*
 * Runs the store of user-saved presets against real files in a temporary directory. The store
 * reads its file when it is constructed, so a test that needs existing content writes it first.
 * Saving and removing change the list in memory, newest item first, and then rewrite the whole
 * file; the tests check both sides. Fixed identifiers and a clock set by hand make generated ids
 * and the names of files set aside predictable.
 */
#include "effects/engines.h"
#include "platform/sys/clock.h"
#include "presets/user_presets.h"
#include "support/hostile_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tx {
namespace {

// GoogleTest makes a new fixture for each test, so a test starts in an empty directory with no
// preset file.
class UserPresetsTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(UserPresets::fileName); }
    // A missing file and an empty one both read as empty here; tests that need the difference ask
    // QFile::exists.
    QByteArray file() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Returns void because ASSERT_TRUE needs it. The QFile closes on return, so the bytes are in
    // place before a store is constructed.
    void writeFile(const QByteArray& text) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Identifiers from a fixed list, so a collision can be staged.
    std::function<QUuid()> uuids(QStringList list)
    {
        // The position is held by shared pointer, so copies of the function go on in one sequence
        // and the lambda can advance it although its captures are const. After the last entry the
        // list starts over.
        return [list, i = std::make_shared<int>(0)] { return QUuid(list[(*i)++ % list.size()]); };
    }
    // Sets only i and r; whatever else the engine declares is filled in when an instance is made
    // from the saved item.
    static EffectInstance vignette(double i, double mix = 1)
    {
        EffectInstance e;
        e.engine = QStringLiteral("vignette");
        e.params.insert(QStringLiteral("i"), Keyframed(i));
        e.params.insert(QStringLiteral("r"), Keyframed(1.5));
        e.mix = Keyframed(mix);
        return e;
    }

    QTemporaryDir dir;
    // Stores get a pointer to this clock. As a fixture member it outlives the stores made inside
    // the tests.
    ManualClock clock;
};

// Blanks and tabs are trimmed from the ends of the name, while the inner tab stays and is escaped
// in the JSON. The id is "my." and the first eight hex digits of the UUID in lower case.
TEST_F(UserPresetsTest, SavingWritesOneCompactLineWithKeysInFieldOrder)
{
    UserPresets store(path(), uuids({"{ABCDEF12-0000-0000-0000-000000000000}"}), &clock);
    store.save(QStringLiteral("  Soft\tedge \t"), vignette(0.75, 0.5), 0);
    ASSERT_EQ(store.items().size(), 1);
    EXPECT_EQ(store.items()[0].id, "my.abcdef12");
    EXPECT_EQ(store.items()[0].name, "Soft\tedge");
    EXPECT_EQ(file(),
        R"([{"id":"my.abcdef12","name":"Soft\tedge","engine":"vignette","params":{"i":0.75,"r":1.5},"mix":0.5}])");
}

// A line break at the end is not trimmed, unlike a blank. A name of blanks alone ends up empty and
// is still saved; it stands at index 1 because the later save goes in front.
TEST_F(UserPresetsTest, NamesKeepLineBreaksAndMayBeEmpty)
{
    UserPresets store(path());
    store.save(QStringLiteral("   "), vignette(1), 0);
    store.save(QStringLiteral("Glow\n"), vignette(1), 0);
    EXPECT_EQ(store.items()[0].name, "Glow\n");
    EXPECT_EQ(store.items()[1].name, "");
}

// At 1.0, halfway between keys at 0 and 2, i going from 0 to 2 is stored as 1 and the mix going
// from 1 to 0 as 0.5. r has no keys and keeps its plain value.
TEST_F(UserPresetsTest, KeyframedValuesAreTakenAtTheGivenTime)
{
    EffectInstance e = vignette(0.2);
    e.params[QStringLiteral("i")].keys = {{0, 0, false}, {2, 2, false}};
    e.mix.keys = {{0, 1, false}, {2, 0, false}};
    UserPresets store(path());
    store.save(QStringLiteral("Ramp"), e, 1.0);
    EXPECT_EQ(store.items()[0].params.at("i"), 1.0);
    EXPECT_EQ(store.items()[0].params.at("r"), 1.5);
    EXPECT_EQ(store.items()[0].mix, 0.5);
}

// The second save draws 11111111 again, finds it in use and draws 22222222. Equal names are
// allowed because items are told apart by id.
TEST_F(UserPresetsTest, SameNameTwiceGivesTwoItemsNewestFirstAndACollidingIdIsDrawnAgain)
{
    UserPresets store(path(),
        uuids({"{11111111-0000-0000-0000-000000000000}", "{11111111-0000-0000-0000-000000000000}",
            "{22222222-0000-0000-0000-000000000000}"}),
        &clock);
    store.save(QStringLiteral("Same"), vignette(1), 0);
    store.save(QStringLiteral("Same"), vignette(2), 0);
    ASSERT_EQ(store.items().size(), 2);
    EXPECT_EQ(store.items()[0].id, "my.22222222");
    EXPECT_EQ(store.items()[0].params.at("i"), 2);
    EXPECT_EQ(store.items()[1].id, "my.11111111");
}

// There are two ways to an instance. The store's own call brings back the saved mix of 0.4, while
// going through a Preset loses it, since a Preset carries no mix, and gives 1. The value -1 comes
// back unclamped.
TEST_F(UserPresetsTest, InstanceRestoresTheSavedMixButTheCataloguePathAppliesMixOne)
{
    UserPresets store(path(), uuids({"{ABCDEF12-0000-0000-0000-000000000000}"}), &clock);
    store.save(QStringLiteral("Half"), vignette(-1, 0.4), 0);
    const std::optional<EffectInstance> e = store.instance(QStringLiteral("my.abcdef12"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->mix, Keyframed(0.4));
    EXPECT_EQ(e->presetID, "my.abcdef12");
    EXPECT_EQ(e->params.value("i").value, -1);
    EXPECT_EQ(e->params.size(), qsizetype(Engines::find("vignette")->params.size()));
    const std::vector<Preset> presets = store.presets();
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].category, "My Presets");
    EXPECT_EQ(presets[0].instances().first().mix, Keyframed(1.0));
    EXPECT_FALSE(store.instance(QStringLiteral("my.00000000")));
}

// The item stays listed, so a preset whose engine is unknown is not dropped from the user's list;
// only making an instance from it gives nothing.
TEST_F(UserPresetsTest, AnUnknownEngineIsListedButMakesNoInstance)
{
    writeFile(R"([{"id":"my.0000000a","name":"Gone","engine":"no-such","params":{},"mix":1}])");
    UserPresets store(path());
    EXPECT_EQ(store.presets().size(), 1u);
    EXPECT_FALSE(store.instance(QStringLiteral("my.0000000a")));
    EXPECT_TRUE(store.presets()[0].instances().isEmpty());
}

// Ids read from a file may repeat. Removing my.a from A, B, A2 takes out A alone and leaves B, A2.
TEST_F(UserPresetsTest, RemoveDeletesTheFirstMatchAndAlwaysRewrites)
{
    writeFile(R"([ {"id":"my.a","name":"A","engine":"vignette","params":{"i":1},"mix":1},
                   {"id":"my.b","name":"B","engine":"vignette","params":{},"mix":1},
                   {"id":"my.a","name":"A2","engine":"vignette","params":{},"mix":1} ])");
    UserPresets store(path());
    // Read back and rewritten at once in the store's own compact form.
    EXPECT_FALSE(file().contains('\n'));
    EXPECT_FALSE(file().contains(' '));
    // With the file gone, its return proves that remove writes even when no item matches. The list
    // in memory does not depend on the file once loaded.
    QFile::remove(path());
    store.remove(QStringLiteral("my.none"));
    EXPECT_TRUE(QFile::exists(path()));
    EXPECT_EQ(store.items().size(), 3);
    store.remove(QStringLiteral("my.a"));
    ASSERT_EQ(store.items().size(), 2);
    EXPECT_EQ(store.items()[0].name, "B");
    EXPECT_EQ(store.items()[1].name, "A2");
}

// One object without "mix" voids the whole file; the next save keeps it aside instead of losing it.
TEST_F(UserPresetsTest, AnUndecodableFileStartsEmptyAndIsSetAsideBeforeTheNextWrite)
{
    const QByteArray bad = R"([{"id":"my.a","name":"A","engine":"vignette","params":{}}])";
    // The four texts fail in different ways: a missing field, no JSON at all, an object where a
    // list is expected, and a parameter given as a string.
    for (const QByteArray& text : {bad, QByteArray("not json"), QByteArray(R"({"id":"x"})"),
             QByteArray(R"([{"id":"my.a","name":"A","engine":"vignette","params":{"i":"1"},"mix":1}])")}) {
        writeFile(text);
        clock.setWall(Clock::WallTime(std::chrono::seconds(1767225600))); // 2026-01-01 00:00:00 UTC
        {
            UserPresets store(path(), {}, &clock);
            EXPECT_TRUE(store.items().isEmpty());
            EXPECT_EQ(file(), text); // untouched until a change
            store.save(QStringLiteral("New"), vignette(1), 0);
            EXPECT_EQ(store.items().size(), 1);
            EXPECT_TRUE(store.setAside().startsWith(path() + ".unreadable-20260101-000000"));
            QFile aside(store.setAside());
            ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
            EXPECT_EQ(aside.readAll(), text);
            // Set aside once; later writes just write.
            store.save(QStringLiteral("Newer"), vignette(1), 0);
            EXPECT_EQ(QDir(dir.path()).entryList({"*.unreadable-*"}).size(), 1);
            ASSERT_TRUE(UserPresets::decode(file()));
            EXPECT_EQ(UserPresets::decode(file())->size(), 2);
        }
        // The directory is shared by the four rounds, and each round expects exactly one file set
        // aside.
        for (const QString& f : QDir(dir.path()).entryList({"*.unreadable-*"}))
            QFile::remove(dir.filePath(f));
    }
}

// JSON has no form for NaN, so nothing is written, not even the valid item. As long as the broken
// item is in the list, persist goes on returning false.
TEST_F(UserPresetsTest, ANonFiniteValueLeavesTheFileAsItWas)
{
    UserPresets store(path());
    store.save(QStringLiteral("Fine"), vignette(1), 0);
    const QByteArray before = file();
    store.save(QStringLiteral("Broken"), vignette(std::nan("")), 0);
    EXPECT_EQ(store.items().size(), 2); // kept in memory
    EXPECT_EQ(file(), before);
    EXPECT_FALSE(store.persist());
}

TEST_F(UserPresetsTest, AMissingFileStartsEmptyAndWritesNothing)
{
    UserPresets store(path());
    EXPECT_TRUE(store.items().isEmpty());
    EXPECT_FALSE(QFile::exists(path()));
}

// Whatever stands in the file's place, the store starts at once; a change then replaces a link
// (its target untouched) and keeps anything readable aside, or says why it could not write.
TEST_F(UserPresetsTest, HostileFilesNeitherBlockNorGetFollowedNorLost)
{
    const QByteArray one = R"([{"id":"my.0000000a","name":"A","engine":"vignette","params":{},"mix":1}])";
    for (const test::HostileCase& c : test::hostileCases) {
        // The case before may have left a folder or a link in the file's place. Removing the
        // directory takes the directory itself too, so it is made again.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        ASSERT_TRUE(test::makeHostile(c.kind, path(), one, UserPresets::readLimit + 1)) << c.name;
        UserPresets store(path(), {}, &clock);
        // Reading does follow a link to a regular file, so its one item is loaded; the other cases
        // start empty.
        EXPECT_EQ(store.items().size(), c.kind == test::Hostile::linkToFile ? 1 : 0) << c.name;
        const bool saved = store.save(QStringLiteral("New"), vignette(1), 0);
        // A folder is the one case in which the save fails, and only then is an error text set.
        EXPECT_EQ(saved, c.kind != test::Hostile::folder) << c.name;
        EXPECT_EQ(store.lastError().isEmpty(), saved) << c.name;
        if (c.kind == test::Hostile::linkToFile) {
            EXPECT_FALSE(QFileInfo(path()).isSymLink());
            EXPECT_EQ(test::readAll(path() + ".target"), one);
        }
        if (c.kind == test::Hostile::oversized) {
            ASSERT_FALSE(store.setAside().isEmpty());
            // The file set aside still exceeds the read limit, so it was kept whole and not cut to
            // the part the store would read.
            EXPECT_GT(QFileInfo(store.setAside()).size(), UserPresets::readLimit);
        }
        if (saved) {
            EXPECT_EQ(UserPresets::decode(file())->size(), c.kind == test::Hostile::linkToFile ? 2 : 1)
                << c.name;
        }
    }
}

} // namespace
} // namespace tx
