#include "editor/live_project.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace tx {

namespace {

// A project whose name and frame rate always travel together, so a torn copy would show.
Project numbered(int n)
{
    Project p;
    p.name = QString::number(n);
    p.settings.fps = n;
    return p;
}

// Counts where the projects it hands out are freed: on the writer's thread or elsewhere.
struct FreeLedger {
    std::thread::id writer = std::this_thread::get_id();
    std::atomic<int> freedByWriter {0};
    std::atomic<int> freedElsewhere {0};

    LiveProject::Snapshot make(int n)
    {
        return LiveProject::Snapshot(new Project(numbered(n)), [this](const Project* p) {
            if (std::this_thread::get_id() == writer)
                ++freedByWriter;
            else
                ++freedElsewhere;
            delete p;
        });
    }
};

} // namespace

TEST(LiveProject, SetReplacesTheValueRaisesTheGenerationAndPublishesOutsideTheLock)
{
    LiveProject live;
    EXPECT_EQ(live.project().name, QStringLiteral("Untitled")); // the default project before any set
    EXPECT_TRUE(live.routes()->isEmpty());
    const auto gen = live.generation();
    int published = 0;
    live.setPublisher([&](const Project& p) {
        // Reading back here would deadlock if the publisher ran under the lock.
        EXPECT_EQ(live.project(), p);
        ++published;
    });
    live.set(numbered(5));
    EXPECT_EQ(live.generation(), gen + 1);
    EXPECT_EQ(published, 1);
    EXPECT_EQ(live.project().name, QStringLiteral("5"));
    ASSERT_NE(live.tryCurrent(), nullptr);
    EXPECT_EQ(live.tryCurrent()->name, QStringLiteral("5"));

    // Routes are replaced whole, independently of the project, and publish nothing.
    live.setRoutes({{QUuid::createUuid(), LiveProject::Route {3, 6, {1920, 1080}}}});
    live.setRoutes({{QUuid::createUuid(), LiveProject::Route {4, 1, {640, 360}}}});
    ASSERT_EQ(live.routes()->size(), 1);
    EXPECT_EQ(live.routes()->begin()->trackID, 4);
    EXPECT_EQ(published, 1);
    EXPECT_EQ(live.generation(), gen + 1);
}

TEST(LiveProject, AReaderKeepsItsSnapshotAndTheWriterFreesItAfterTheReaderLetsGo)
{
    FreeLedger ledger;
    LiveProject live;
    live.set(ledger.make(1));
    LiveProject::Snapshot held = live.tryCurrent();
    live.set(ledger.make(2));

    // The frame being drawn keeps its value whatever is set meanwhile.
    EXPECT_EQ(held->name, QStringLiteral("1"));
    EXPECT_EQ(live.current()->name, QStringLiteral("2"));
    EXPECT_EQ(live.collect(), 1u);
    EXPECT_EQ(ledger.freedByWriter.load(), 0);

    held.reset(); // the reader lets go: not the last reference, nothing is freed here
    EXPECT_EQ(ledger.freedByWriter.load(), 0);
    EXPECT_EQ(live.collect(), 0u);
    EXPECT_EQ(ledger.freedByWriter.load(), 1);

    // An unheld value is freed by the set that replaces it.
    live.set(ledger.make(3));
    EXPECT_EQ(ledger.freedByWriter.load(), 2);
    EXPECT_EQ(ledger.freedElsewhere.load(), 0);
}

TEST(LiveProject, RealTimeReadersSeeWholeValuesAndNeverFreeOne)
{
    FreeLedger ledger;
    std::atomic<int> torn {0};
    std::atomic<int> reads {0};
    {
        LiveProject live;
        live.set(ledger.make(1));
        std::atomic<bool> stop {false};
        std::vector<std::thread> readers;
        for (int r = 0; r < 3; ++r)
            readers.emplace_back([&, r] {
                // Like a render lane: keep the last snapshot, take a newer one when the lock is
                // free, hold it for the frame, and sometimes read the routes as well.
                LiveProject::Snapshot frame = live.current();
                while (!stop.load()) {
                    if (auto next = live.tryCurrent())
                        frame = std::move(next);
                    if (frame->name != QString::number(frame->settings.fps))
                        ++torn;
                    if (r == 0)
                        (void)live.tryRoutes();
                    ++reads;
                }
            });
        for (int i = 0; i < 1000; ++i) {
            live.set(ledger.make(2 + (i % 50)));
            if (i % 100 == 0)
                live.setRoutes({{QUuid::createUuid(), LiveProject::Route {i, 1, {}}}});
        }
        while (reads.load() < 100)
            std::this_thread::yield();
        stop = true;
        for (auto& t : readers)
            t.join();
        live.collect();
        EXPECT_EQ(live.project().settings.fps, 2 + 999 % 50);
    }
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(ledger.freedElsewhere.load(), 0);
    EXPECT_EQ(ledger.freedByWriter.load(), 1001);
}

TEST(LiveProjectDeathTest, ASecondWriterThreadIsRefused)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            LiveProject live;
            live.set(numbered(1));
            std::thread other([&] { live.set(numbered(2)); });
            other.join();
        },
        "second thread");
}

} // namespace tx
