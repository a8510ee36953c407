#include "support/scoped_settings.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace tx::test {
namespace {

// Points TX_TEST_TMP at a fresh folder for one test and restores it after.
class SharedFixtureDirTest : public testing::Test {
protected:
    void SetUp() override { testTmp_.emplace("TX_TEST_TMP", root_.path().toUtf8()); }
    void TearDown() override { testTmp_.reset(); }

    static bool write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The folders made and being made, not the lock file.
    QStringList entries() const
    {
        return QDir(root_.path()).entryList({"fx-*"}, QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    QTemporaryDir root_;
    std::optional<test::EnvironmentSwitch> testTmp_;
};

TEST_F(SharedFixtureDirTest, MakesOnceAndANewRecipeGetsANewFolder)
{
    int made = 0;
    const auto make = [&](const QString& dir) {
        ++made;
        return write(dir + "/a.txt", "first");
    };
    const QString first = sharedFixtureDir("fx", "recipe 1", make);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(read(first + "/a.txt"), "first");
    EXPECT_EQ(sharedFixtureDir("fx", "recipe 1", make), first);
    EXPECT_EQ(made, 1);

    const QString second = sharedFixtureDir("fx", "recipe 2", make);
    EXPECT_NE(second, first);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(entries().size(), 2) << entries().join(", ").toStdString(); // none left half made
}

TEST_F(SharedFixtureDirTest, AFailedMakeLeavesNothingAndIsRetried)
{
    const QString none = sharedFixtureDir("fx", "r", [](const QString& dir) {
        write(dir + "/half.txt", "half");
        return false;
    });
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(entries().isEmpty()) << entries().join(", ").toStdString();
    EXPECT_FALSE(
        sharedFixtureDir("fx", "r", [](const QString& dir) { return write(dir + "/a.txt", "x"); }).isEmpty());
}

// Another process that did not wait for the lock (one that could not make the lock file) finishes
// while this one is still making: the folder that landed first is kept whole, and this process's
// copy goes.
TEST_F(SharedFixtureDirTest, TheLoserOfARaceUsesTheWinnersFolder)
{
    const QString winner = sharedFixturePath("fx", "r");
    const QString got = sharedFixtureDir("fx", "r", [&](const QString& dir) {
        return QDir().mkpath(winner) && write(winner + "/a.txt", "winner") && write(dir + "/a.txt", "loser");
    });
    EXPECT_EQ(got, winner);
    EXPECT_EQ(read(got + "/a.txt"), "winner");
    EXPECT_EQ(entries().size(), 1) << entries().join(", ").toStdString();
}

} // namespace
} // namespace tx::test
