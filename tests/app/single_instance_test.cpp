#include "single_instance.h"

#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tx {
namespace {

// Lets the primary copy read what was forwarded (no clock involved: a bounded number of passes).
void pumpUntil(const std::function<bool()>& done)
{
    // The condition is tested before each pass, so one that already holds runs no events. Running
    // out of passes reports nothing here: the caller's expectations must catch it.
    for (int i = 0; i < 2000 && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(SingleInstance, SecondCopyForwardsItsFilesAndActivates)
{
    auto dir = test::makeTempDir();
    SingleInstance first(dir->path());
    ASSERT_TRUE(first.claim({}));
    QList<QUrl> received;
    int activations = 0;
    QObject::connect(
        &first, &SingleInstance::openRequested, [&](const QList<QUrl>& urls) { received = urls; });
    QObject::connect(&first, &SingleInstance::activateRequested, [&] { ++activations; });

    // The space in the first name checks that forwarding keeps such a path intact.
    const QList<QUrl> files {QUrl::fromLocalFile("/m/a b.mov"), QUrl::fromLocalFile("/m/p.tavrix")};
    SingleInstance second(dir->path());
    EXPECT_FALSE(second.claim(files));
    EXPECT_FALSE(second.primary());
    pumpUntil([&] { return activations > 0; });
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(received, files);
}

TEST(SingleInstance, DifferentSupportFoldersBothRun)
{
    auto one = test::makeTempDir();
    auto two = test::makeTempDir();
    EXPECT_NE(SingleInstance::serverName(one->path()), SingleInstance::serverName(two->path()));
    SingleInstance a(one->path());
    SingleInstance b(two->path());
    EXPECT_TRUE(a.claim({}));
    EXPECT_TRUE(b.claim({}));
}

TEST(SingleInstance, NameLeftByACrashedCopyIsTakenOver)
{
    auto dir = test::makeTempDir();
    SingleInstance copy(dir->path());
    // What a crashed copy leaves: the socket's file, with nobody listening.
    QFile stale(QDir(QDir::tempPath()).filePath(copy.name()));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    EXPECT_TRUE(copy.claim({}, 200));
    EXPECT_TRUE(copy.primary());
}

} // namespace
} // namespace tx
