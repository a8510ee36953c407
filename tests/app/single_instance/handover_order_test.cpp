// Handovers are handled one at a time: while the first one's open asks about unsaved work (a dialog
// with an event loop of its own, here a nested loop), a second copy's handover is taken and
// answered at once, but is delivered only once the first has returned, so two questions never
// stack and the window is not raised over the one being asked.
#include "single_instance.h"

#include "support/test_support.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocalSocket>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace tx {
namespace {

// Generous: only a broken run waits this long.
constexpr int kHandoverWait = 30000;

// The result of a claim by a copy on a thread of its own: -1 while under way.
struct CopyElsewhere {
    CopyElsewhere(const QString& folder, QList<QUrl> files)
        : thread(QThread::create([this, folder, files] {
            SingleInstance other(folder);
            result = other.claim(files, 1000, kHandoverWait) ? 1 : 0;
        }))
    {
        thread->start();
    }
    ~CopyElsewhere() { thread->wait(); }

    std::atomic<int> result {-1};
    std::unique_ptr<QThread> thread;
};

TEST(HandoverOrder, ASecondHandoverWaitsUntilTheFirstHasBeenHandled)
{
    auto dir = test::makeTempDir();
    SingleInstance first(dir->path());
    ASSERT_TRUE(first.claim({}));
    const QList<QUrl> one {QUrl::fromLocalFile("/m/one.tavrix")};
    const QList<QUrl> two {QUrl::fromLocalFile("/m/two.tavrix")};

    std::vector<QString> events;
    int depth = 0, deepest = 0;
    std::unique_ptr<CopyElsewhere> second;
    QObject::connect(&first, &SingleInstance::openRequested, [&](const QList<QUrl>& files) {
        events.push_back(QStringLiteral("open ") + files.value(0).fileName());
        deepest = std::max(deepest, ++depth);
        if (files == one) {
            // The question about unsaved work is up: meanwhile another copy hands over its file,
            // and is answered.
            second = std::make_unique<CopyElsewhere>(dir->path(), two);
            EXPECT_TRUE(QTest::qWaitFor([&] { return second->result >= 0; }, kHandoverWait));
            EXPECT_EQ(second->result, 0) << "handed over";
        }
        --depth;
    });
    QObject::connect(&first, &SingleInstance::activateRequested, [&] { events.push_back("activate"); });

    CopyElsewhere copy(dir->path(), one);
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() >= 4 && copy.result >= 0; }, kHandoverWait));
    EXPECT_EQ(copy.result, 0);
    EXPECT_EQ(deepest, 1) << "a second open ran inside the first";
    EXPECT_EQ(events, (std::vector<QString> {"open one.tavrix", "activate", "open two.tavrix", "activate"}));
}

// A question about unsaved work: an event loop of its own, as the dialog runs, until `answered`
// holds (looked at as events arrive). False when it never did.
bool askUntil(const std::function<bool()>& answered)
{
    QEventLoop question;
    bool done = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &question, [&] {
        if (answered()) {
            done = true;
            question.quit();
        }
    });
    look.start(1);
    QTimer::singleShot(kHandoverWait, &question, &QEventLoop::quit);
    question.exec();
    return done;
}

// The question is answered only after the copy that handed the file over has had its answer and
// gone, and two more copies have handed theirs over and gone: the connections of all three end
// while the question is up, and each handover is still delivered once, in order, none inside
// another.
TEST(HandoverOrder, TheQuestionOutlastsTheConnectionsAndEveryHandoverFollowsInOrder)
{
    auto dir = test::makeTempDir();
    SingleInstance first(dir->path());
    ASSERT_TRUE(first.claim({}));
    const QList<QUrl> one {QUrl::fromLocalFile("/m/one.tavrix")};
    const QList<QUrl> two {QUrl::fromLocalFile("/m/two.tavrix")};
    const QList<QUrl> three {QUrl::fromLocalFile("/m/three.tavrix")};

    std::vector<QString> events;
    int depth = 0, deepest = 0;
    std::unique_ptr<CopyElsewhere> copy, second, third;
    QObject::connect(&first, &SingleInstance::openRequested, [&](const QList<QUrl>& files) {
        events.push_back(QStringLiteral("open ") + files.value(0).fileName());
        deepest = std::max(deepest, ++depth);
        if (files == one) {
            const bool answered = askUntil([&] {
                if (!second)
                    second = std::make_unique<CopyElsewhere>(dir->path(), two);
                else if (second->result >= 0 && !third)
                    third = std::make_unique<CopyElsewhere>(dir->path(), three);
                // Every connection taken has ended and been let go.
                return copy->result >= 0 && third && third->result >= 0
                    && first.findChildren<QLocalSocket*>().isEmpty();
            });
            EXPECT_TRUE(answered) << "the copies never went";
        }
        --depth;
    });
    QObject::connect(&first, &SingleInstance::activateRequested, [&] { events.push_back("activate"); });

    copy = std::make_unique<CopyElsewhere>(dir->path(), one);
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() >= 6; }, kHandoverWait));
    ASSERT_TRUE(second && third);
    for (const auto* c : {copy.get(), second.get(), third.get()})
        EXPECT_EQ(c->result, 0) << "handed over";
    EXPECT_EQ(deepest, 1) << "an open ran inside another";
    EXPECT_EQ(events,
        (std::vector<QString> {
            "open one.tavrix", "activate", "open two.tavrix", "activate", "open three.tavrix", "activate"}));
}

} // namespace
} // namespace tx
