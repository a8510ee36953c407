#include "editor/live_project.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace tx;

namespace {

// A project whose name and frame rate always travel together, so a torn copy would show.
Project numbered(int n)
{
    Project p;
    p.name = QString::number(n);
    p.settings.fps = n;
    return p;
}

} // namespace

TEST(LiveProject, SetReplacesTheCopyRaisesTheGenerationAndPublishesOutsideTheLock)
{
    LiveProject live;
    EXPECT_EQ(live.project().name, QStringLiteral("Untitled")); // the default project before any set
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
    ASSERT_TRUE(live.tryProject().has_value());
}

TEST(LiveProject, ReadersOnOtherThreadsSeeWholeValuesOnly)
{
    LiveProject live;
    live.set(numbered(1));
    std::atomic<bool> stop {false};
    std::atomic<int> torn {0};
    std::atomic<int> reads {0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&] {
            while (!stop.load()) {
                const Project p = live.project();
                if (p.name != QString::number(p.settings.fps))
                    ++torn;
                ++reads;
            }
        });
    std::thread writerA([&] {
        for (int i = 0; i < 2000; ++i)
            live.set(numbered(2 + (i % 50)));
    });
    std::thread writerB([&] {
        for (int i = 0; i < 2000; ++i)
            live.set(numbered(100 + (i % 50)));
    });
    writerA.join();
    writerB.join();
    live.set(numbered(999));
    stop = true;
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(live.project().settings.fps, 999);
}
