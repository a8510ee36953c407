#include "single_instance.h"

#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace tx {
namespace {

// Generous: only a broken run waits this long.
constexpr int handoverBound = 30000;

// Lets the primary copy read what was forwarded (no clock involved: a bounded number of passes).
void pumpUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 2000 && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A copy started elsewhere: work on a thread of its own, while this thread's event loop runs when
// the test waits. Gone (after `stop`, when given) only once the work has returned.
class Elsewhere {
public:
    Elsewhere(std::function<void()> work, std::function<void()> stop = {})
        : stop_(std::move(stop))
        , thread_(QThread::create(std::move(work)))
    {
        thread_->start();
    }
    ~Elsewhere()
    {
        if (stop_)
            stop_();
        thread_->wait();
    }

private:
    std::function<void()> stop_;
    std::unique_ptr<QThread> thread_;
};

// The result of `claim` by a copy started elsewhere, while the copy here answers from this
// thread's event loop.
bool claimElsewhere(const QString& folder, const QList<QUrl>& files, int answerTimeoutMs = handoverBound)
{
    std::atomic<int> result {-1};
    {
        const Elsewhere copy([&] {
            SingleInstance other(folder);
            result = other.claim(files, 1000, answerTimeoutMs) ? 1 : 0;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result >= 0; }, handoverBound))
            << "the claim never returned";
    }
    return result == 1;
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

    const QList<QUrl> files {QUrl::fromLocalFile("/m/a b.mov"), QUrl::fromLocalFile("/m/p.tavrix")};
    EXPECT_FALSE(claimElsewhere(dir->path(), files));
    pumpUntil([&] { return activations > 0; });
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(received, files);
    EXPECT_TRUE(first.takingHandovers());
}

// The running copy answers a handover once it has taken it, so the copy that sent it can tell a
// taken request from one that nobody will read.
TEST(SingleInstance, ATakenHandoverIsAnswered)
{
    auto dir = test::makeTempDir();
    SingleInstance first(dir->path());
    ASSERT_TRUE(first.claim({}));
    QLocalSocket client;
    client.connectToServer(first.name());
    ASSERT_TRUE(client.waitForConnected(handoverBound));
    client.write("open file:///m/a.mov\nactivate\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.canReadLine(); }, handoverBound)) << "no answer";
    EXPECT_EQ(client.readLine(), QByteArray("ok\n"));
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

// A copy that is quitting (writing its last autosave, its windows gone) takes no handover: a new
// copy becomes the primary one, and learns that the quitting copy still runs until it ends.
TEST(SingleInstance, ANewCopyWaitsForTheQuittingCopyToEnd)
{
    auto dir = test::makeTempDir();
    auto quitting = std::make_unique<SingleInstance>(dir->path());
    ASSERT_TRUE(quitting->claim({}));
    quitting->stopTakingHandovers();
    EXPECT_FALSE(quitting->takingHandovers());
    EXPECT_TRUE(quitting->primary());
    quitting->stopTakingHandovers(); // once is enough

    SingleInstance fresh(dir->path());
    int handedOver = 0;
    QObject::connect(quitting.get(), &SingleInstance::openRequested, [&] { ++handedOver; });
    EXPECT_TRUE(fresh.claim({QUrl::fromLocalFile("/m/a.mov")}));
    EXPECT_TRUE(fresh.primary());
    EXPECT_EQ(handedOver, 0);

    EXPECT_FALSE(fresh.waitForQuittingCopy(0)) << "the quitting copy still runs";
    bool ended = false;
    QObject::connect(&fresh, &SingleInstance::quittingCopyEnded, [&] { ended = true; });
    QCoreApplication::processEvents(); // the quitting copy is still there after events ran
    EXPECT_FALSE(ended);
    quitting.reset(); // its process ends
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, handoverBound)) << "the end was never told";
    EXPECT_TRUE(fresh.waitForQuittingCopy(0));

    // Nobody quitting: nothing to wait for.
    auto other = test::makeTempDir();
    SingleInstance alone(other->path());
    ASSERT_TRUE(alone.claim({}));
    EXPECT_TRUE(alone.waitForQuittingCopy(0));
}

// The blocking wait returns as soon as the quitting copy's process ends, here on another thread.
TEST(SingleInstance, TheWaitReturnsWhenTheQuittingCopyEnds)
{
    auto dir = test::makeTempDir();
    std::atomic<bool> retired {false}, release {false};
    auto end = [&] {
        release = true;
        release.notify_all();
    };
    const Elsewhere other(
        [&] {
            SingleInstance quitting(dir->path());
            if (quitting.claim({}))
                quitting.stopTakingHandovers();
            retired = true;
            release.wait(false);
        },
        end);
    ASSERT_TRUE(QTest::qWaitFor([&] { return retired.load(); }, handoverBound));
    SingleInstance fresh(dir->path());
    ASSERT_TRUE(fresh.claim({}));
    EXPECT_FALSE(fresh.waitForQuittingCopy(0));
    end();
    EXPECT_TRUE(fresh.waitForQuittingCopy(handoverBound)) << "the wait outlasted the quitting copy";
}

// Handovers the copy had not answered when it began to quit are closed without an answer, and a
// later one finds its name gone.
TEST(SingleInstance, QuittingDropsTheHandoversNotAnswered)
{
    auto dir = test::makeTempDir();
    SingleInstance first(dir->path());
    ASSERT_TRUE(first.claim({}));
    QLocalSocket waiting;
    waiting.connectToServer(first.name());
    ASSERT_TRUE(waiting.waitForConnected(handoverBound));
    waiting.write("activate\n");
    ASSERT_TRUE(waiting.waitForBytesWritten(handoverBound));
    first.stopTakingHandovers(); // before the event loop read the request

    ASSERT_TRUE(
        QTest::qWaitFor([&] { return waiting.state() == QLocalSocket::UnconnectedState; }, handoverBound))
        << "the handover was kept open";
    EXPECT_FALSE(waiting.readAll().contains("ok"));
    QLocalSocket late;
    late.connectToServer(first.name());
    EXPECT_FALSE(late.waitForConnected(1000));
}

// A copy whose handover is dropped tries again, and with the name free becomes the primary copy.
TEST(SingleInstance, ADroppedHandoverIsTriedAgain)
{
    auto dir = test::makeTempDir();
    const QString name = SingleInstance::serverName(dir->path());
    // A running copy that reads the request and then quits without answering.
    auto server = std::make_unique<QLocalServer>();
    ASSERT_TRUE(server->listen(name));
    std::atomic<int> result {-1};
    const Elsewhere copy(
        [&] {
            SingleInstance other(dir->path());
            result = other.claim({QUrl::fromLocalFile("/m/a.mov")}, 1000, handoverBound) ? 1 : 0;
        },
        [&] { server.reset(); });
    ASSERT_TRUE(server->waitForNewConnection(handoverBound));
    QLocalSocket* sent = server->nextPendingConnection();
    QByteArray request;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            request += sent->readAll();
            return request.contains("activate\n");
        },
        handoverBound));
    server.reset(); // closes the request unanswered and frees the name
    ASSERT_TRUE(QTest::qWaitFor([&] { return result >= 0; }, handoverBound));
    EXPECT_EQ(result, 1) << "the copy quit after a dropped handover";
}

// A copy that takes the request but is too busy to answer (a long step on its main thread) reads
// it later: the handover counts as done.
TEST(SingleInstance, ABusyCopyThatTookTheRequestCountsAsHandedOver)
{
    auto dir = test::makeTempDir();
    QLocalServer busy;
    ASSERT_TRUE(busy.listen(SingleInstance::serverName(dir->path())));
    SingleInstance copy(dir->path());
    EXPECT_FALSE(copy.claim({}, 1000, 20));
    EXPECT_FALSE(copy.primary());
}

// A quitting name left behind by a copy that crashed while it quit holds nobody up, and the next
// copy to quit takes it over.
TEST(SingleInstance, AQuittingNameLeftByACrashIsIgnoredAndTakenOver)
{
    auto dir = test::makeTempDir();
    const QString quittingName = SingleInstance::quittingName(SingleInstance::serverName(dir->path()));
    QFile stale(QDir(QDir::tempPath()).filePath(quittingName));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    auto copy = std::make_unique<SingleInstance>(dir->path());
    ASSERT_TRUE(copy->claim({}));
    EXPECT_TRUE(copy->waitForQuittingCopy(0));
    copy->stopTakingHandovers();
    SingleInstance next(dir->path());
    ASSERT_TRUE(next.claim({}));
    EXPECT_FALSE(next.waitForQuittingCopy(0)) << "the quitting copy was not found";
    copy.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return next.waitForQuittingCopy(0); }, handoverBound));
}

} // namespace
} // namespace tx
