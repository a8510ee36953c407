#include "editor/drop_queue.h"

#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace tx {
namespace {

// Records where and in which order its values are freed.
struct Frees {
    std::mutex lock;
    std::vector<int> order;
    std::vector<std::thread::id> threads;

    std::shared_ptr<const void> value(int n)
    {
        return std::shared_ptr<const int>(new int(n), [this](const int* p) {
            std::lock_guard guard(lock);
            order.push_back(*p);
            threads.push_back(std::this_thread::get_id());
            delete p;
        });
    }
};

TEST(DropQueue, ValuesAreFreedOnTheWorkerInTheOrderHandedOverAndFlushWaitsForThem)
{
    Frees frees;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Holds the worker, so nothing handed over after it can be freed on the caller's thread.
    DropQueue::drop(std::shared_ptr<const int>(new int(0), [released](const int* p) {
        released.wait();
        delete p;
    }));
    for (int n = 1; n <= 3; ++n)
        DropQueue::drop(frees.value(n));
    DropQueue::drop(nullptr);
    {
        std::lock_guard guard(frees.lock);
        EXPECT_TRUE(frees.order.empty());
    }
    release.set_value();
    DropQueue::flush();
    EXPECT_EQ(frees.order, (std::vector<int> {1, 2, 3}));
    for (const std::thread::id& id : frees.threads)
        EXPECT_NE(id, std::this_thread::get_id());
}

// A value still shared elsewhere is freed where its last holder lets go.
TEST(DropQueue, AValueSharedElsewhereOutlivesTheDrop)
{
    Frees frees;
    std::shared_ptr<const void> kept = frees.value(7);
    DropQueue::drop(kept);
    DropQueue::flush();
    EXPECT_TRUE(frees.order.empty());
    kept.reset();
    EXPECT_EQ(frees.order, (std::vector<int> {7}));
    EXPECT_EQ(frees.threads.front(), std::this_thread::get_id());
}

} // namespace
} // namespace tx
