/*
 * Checks a store of typed settings kept in a JSON file: what survives a reload, and what happens
 * when the file is damaged, is something other than a file, or can't be written. The usual pattern
 * is to change one store and then open a second on the same path, which sees only what reached the
 * disk. Often the first store is still alive at that point, so a change has to be written by the
 * time its setter returns. The last test works on the process-wide store and has to hand it back
 * without its file.
 */
#include "platform/sys/defaults.h"
#include "support/scoped_switch.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace tx {

TEST(Defaults, ValuesKeepTheirTypeAcrossAReload)
{
    auto dir = test::makeTempDir();
    // The test doesn't create the prefs folder, so the store has to.
    const QString path = dir->filePath("prefs/defaults.json");
    {
        Defaults d(path);
        d.setBool("tx.autoPanels", false);
        d.setNumber("tx.scale", 1.25);
        d.setString("look", "Graphite");
        d.setStringList("fxRecent", {"a.b", "c.d"});
    }
    Defaults d(path);
    EXPECT_EQ(d.boolValue("tx.autoPanels"), false);
    EXPECT_EQ(d.number("tx.scale"), 1.25);
    EXPECT_EQ(d.string("look"), QString("Graphite"));
    EXPECT_EQ(d.stringList("fxRecent"), (QStringList {"a.b", "c.d"}));
}

// A getter doesn't convert: the string "yes" is no boolean, although contains() still finds the
// key.
TEST(Defaults, AValueOfAnotherTypeReadsAsAbsent)
{
    Defaults d;
    d.setString("tx.autoPanels", "yes");
    // One element that isn't a string makes the whole list absent; it doesn't come back shortened
    // to "a".
    d.setValue("list", nlohmann::json::array({"a", 1}));
    EXPECT_TRUE(d.contains("tx.autoPanels"));
    EXPECT_FALSE(d.boolValue("tx.autoPanels").has_value());
    EXPECT_FALSE(d.number("tx.autoPanels").has_value());
    EXPECT_FALSE(d.stringList("list").has_value());
    EXPECT_FALSE(d.boolValue("missing").has_value());
    d.remove("tx.autoPanels");
    EXPECT_FALSE(d.contains("tx.autoPanels"));
}

TEST(Defaults, ADamagedFileIsKeptAsideNotOverwritten)
{
    auto dir = test::makeTempDir();
    const QString path = dir->filePath("defaults.json");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Cut off after the colon, so it is not valid JSON. The inner scope closes the file, which
        // puts the bytes on disk before the store reads them.
        f.write("{\"look\": ");
    }
    Defaults d(path);
    EXPECT_FALSE(d.contains("look"));
    EXPECT_TRUE(QFile::exists(path + ".damaged"));
    // With the damaged file moved aside, the path is free and this change starts a fresh one.
    d.setBool("x", true);
    Defaults again(path);
    EXPECT_EQ(again.boolValue("x"), true);
}

// Whatever stands in place of the file, the store starts at once, empty, and keeps working; a
// readable file is never lost.
TEST(Defaults, HostileFilesNeitherBlockNorGetLost)
{
    auto dir = test::makeTempDir();
    const QString d = dir->path();
    // A failed ASSERT in here leaves only the lambda, not the test.
    auto put = [](const QString& path, const QByteArray& data) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    };
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        bool setAside; // the thing there is kept as "<name>.damaged"
    };
    // The first three have no content to keep, so nothing is set aside. The last three are regular
    // files, which must survive under the new name. "deep" nests 200000 arrays, enough to exhaust
    // the stack of a recursive parser. "huge" is valid JSON, refused for its size alone: 6 bytes
    // before the filler and 2 after it make readLimit + 8.
    const Case cases[] = {
        {"fifo", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
            false},
        {"loop", [](const QString& p) { ASSERT_TRUE(QFile::link(p, p)); }, false},
        {"dangling", [d](const QString& p) { ASSERT_TRUE(QFile::link(d + "/nothing", p)); }, false},
        {"truncated", [&](const QString& p) { put(p, "{\"look\": \"Gra"); }, true},
        {"deep", [&](const QString& p) { put(p, QByteArray(200000, '[')); }, true},
        {"huge",
            [&](const QString& p) { put(p, "{\"a\":\"" + QByteArray(Defaults::readLimit, 'x') + "\"}"); },
            true},
    };
    for (const Case& c : cases) {
        const QString path = d + "/" + c.name + ".json";
        c.make(path);
        // Has to return at once, even for the fifo, where a plain blocking open for reading would
        // wait for a writer that never comes.
        Defaults store(path);
        EXPECT_FALSE(store.contains("look")) << c.name;
        EXPECT_EQ(QFileInfo::exists(path + ".damaged"), c.setAside) << c.name;
        // The write must put a regular file in place of whatever stood there, or the second store
        // below couldn't read the value back.
        store.setString("look", "Graphite");
        EXPECT_TRUE(store.writing()) << c.name;
        Defaults again(path);
        EXPECT_EQ(again.string("look"), QString("Graphite")) << c.name;
    }
}

TEST(Defaults, ASecondDamagedFileKeepsTheFirstCopy)
{
    auto dir = test::makeTempDir();
    const QString path = dir->filePath("Defaults.json");
    // Each round leaves a damaged file at the same path. The first goes to ".damaged"; the second
    // finds that name taken and goes to ".damaged-2".
    for (const QByteArray& damaged : {QByteArray("{first"), QByteArray("{second")}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
        f.close();
        // Opening the store is enough to move the file aside; no value is set.
        Defaults d(path);
    }
    QFile first(path + ".damaged");
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), QByteArray("{first"));
    QFile second(path + ".damaged-2");
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(second.readAll(), QByteArray("{second"));
}

TEST(Defaults, ALinkIsReplacedAndAFailedWriteIsReportedOnce)
{
    auto dir = test::makeTempDir();
    const QString d = dir->path();
    {
        QFile target(d + "/elsewhere.json");
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write("{\"look\":\"Night\"}");
    }
    ASSERT_TRUE(QFile::link(d + "/elsewhere.json", d + "/Defaults.json"));
    Defaults linked(d + "/Defaults.json");
    EXPECT_EQ(linked.string("look"), QString("Night")); // read through the link
    linked.setString("look", "Day");
    // The write replaces the link itself instead of following it, so the file it pointed to still
    // says "Night" below.
    EXPECT_FALSE(QFileInfo(d + "/Defaults.json").isSymLink());
    QFile target(d + "/elsewhere.json");
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), QByteArray("{\"look\":\"Night\"}"));

    // A folder in the file's place: every change fails, is reported once, and stays in memory.
    QDir(d).mkdir("blocked.json");
    Defaults blocked(d + "/blocked.json");
    QStringList reports;
    blocked.setWriteFailed([&reports](const QString& why) { reports << why; });
    blocked.setBool("a", true);
    blocked.setBool("b", true);
    // Two changes failed but only the first was reported: the callback tells of the start of a
    // failure, not of each write.
    EXPECT_EQ(reports.size(), 1);
    EXPECT_FALSE(blocked.writing());
    EXPECT_EQ(blocked.boolValue("b"), true);
    QDir(d).rmdir("blocked.json");
    // A write saves the whole store, so this first one to succeed also brings to disk what was set
    // while the path was blocked, such as "a".
    blocked.setBool("c", true);
    EXPECT_TRUE(blocked.writing());
    Defaults reread(d + "/blocked.json");
    EXPECT_EQ(reread.boolValue("a"), true);
    EXPECT_EQ(reread.boolValue("c"), true);
}

// The program's store is set once per run, as the one process writing the folder: what a killed
// write of its file left is swept, and the file itself read as before.
TEST(Defaults, TheStandardFileSweepsItsOwnTemporaries)
{
    auto dir = test::makeTempDir();
    const QString d = dir->path();
    const auto write = [](const QString& path, const QByteArray& data) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    };
    write(d + "/Defaults.json", "{\"look\":\"Night\"}");
    write(d + "/.Defaults.json.k3x9.tmp", "{\"look\":\"Da");
    // Has the same form as the store's own temporary but carries another file's name, so the sweep
    // must leave it alone.
    write(d + "/.themes.json.k3x9.tmp", "[");
    {
        // Memory only again at the end, for the tests after this one.
        const test::ScopedSwitch standard([&] { Defaults::setStandardFile(d + "/Defaults.json"); },
            [] { Defaults::setStandardFile(QString()); });
        EXPECT_EQ(Defaults::standard().string("look"), QString("Night"));
        EXPECT_FALSE(QFile::exists(d + "/.Defaults.json.k3x9.tmp"));
        EXPECT_TRUE(QFile::exists(d + "/.themes.json.k3x9.tmp")) << "another store's";
    }
    // What was read from the file must not linger in the shared store once the switch has ended.
    EXPECT_FALSE(Defaults::standard().contains("look"));
}

} // namespace tx
