#include "platform/sys/defaults.h"
#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tx;

TEST(Defaults, ValuesKeepTheirTypeAcrossAReload)
{
    auto dir = test::makeTempDir();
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

TEST(Defaults, AValueOfAnotherTypeReadsAsAbsent)
{
    Defaults d;
    d.setString("tx.autoPanels", "yes");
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
        f.write("{\"look\": ");
    }
    Defaults d(path);
    EXPECT_FALSE(d.contains("look"));
    EXPECT_TRUE(QFile::exists(path + ".damaged"));
    d.setBool("x", true);
    Defaults again(path);
    EXPECT_EQ(again.boolValue("x"), true);
}
