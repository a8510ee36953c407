#include "platform/image/float_buffer_pool.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace tx {

namespace {

constexpr std::size_t kStep = 16384; // floats; sizes are rounded up to it
constexpr std::size_t kStepBytes = kStep * sizeof(float);

} // namespace

// What one round of renders used comes back for the next round at the same sizes.
TEST(FloatBufferPool, ARoundAtOneSizeIsKeptAndReused)
{
    FloatBufferPool pool(std::size_t(512) << 20);
    std::vector<float*> first;
    {
        std::vector<std::shared_ptr<float>> round;
        for (int i = 0; i < 3; ++i)
            round.push_back(pool.acquire(10 * kStep));
        for (auto& b : round)
            first.push_back(b.get());
    }
    EXPECT_EQ(pool.keptBytes(), 30 * kStepBytes);
    std::vector<std::shared_ptr<float>> round;
    for (int i = 0; i < 3; ++i) {
        round.push_back(pool.acquire(10 * kStep - 5));
        EXPECT_NE(std::find(first.begin(), first.end(), round.back().get()), first.end()) << i;
    }
    EXPECT_EQ(pool.keptBytes(), 0u);
}

// Sizes that change from round to round (a region that grows or shrinks) keep no more than the
// most out at once, the latest sizes first; the fixed cap holds as well; a trim starts afresh.
TEST(FloatBufferPool, KeptBuffersStayWithinTheMostOutAtOnce)
{
    struct Case {
        const char* name;
        std::vector<std::size_t> rounds; // steps of each round's two buffers
        std::size_t capSteps;
        std::size_t keptAfter; // steps kept after the last round
    } cases[] = {
        {"growing", {1, 3, 7, 15, 31}, 1000, 62},
        // Smaller requests are not served by buffers over twice their size: the latest ones
        // push out the oldest as far as needed.
        {"shrinking", {31, 15, 7, 3, 1}, 1000, 15 + 15 + 7 + 7 + 3 + 3 + 1 + 1},
        {"alternating", {4, 20, 4, 20, 4}, 1000, 20 + 4 + 4},
        {"under a fixed cap", {10, 10}, 15, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FloatBufferPool pool(c.capSteps * kStepBytes);
        std::size_t mostOut = 0;
        for (const std::size_t steps : c.rounds) {
            {
                auto a = pool.acquire(steps * kStep);
                auto b = pool.acquire(steps * kStep);
                mostOut = std::max(mostOut, 2 * steps);
            }
            EXPECT_LE(pool.keptBytes(), std::min(mostOut, c.capSteps) * kStepBytes) << steps;
        }
        EXPECT_EQ(pool.keptBytes(), c.keptAfter * kStepBytes);
    }

    FloatBufferPool pool(std::size_t(512) << 20);
    {
        auto big = pool.acquire(100 * kStep);
    }
    EXPECT_EQ(pool.keptBytes(), 100 * kStepBytes);
    pool.trim();
    EXPECT_EQ(pool.keptBytes(), 0u);
    {
        auto small = pool.acquire(2 * kStep);
        auto other = pool.acquire(250 * kStep); // not served by the small one
    }
    {
        auto small = pool.acquire(2 * kStep);
    }
    EXPECT_LE(pool.keptBytes(), 252 * kStepBytes);
}

// Threads: run with --gtest_repeat=200.
TEST(FloatBufferPool, BuffersComeAndGoOnManyThreads)
{
    FloatBufferPool pool(std::size_t(64) << 20);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&pool, t] {
            for (int i = 0; i < 200; ++i) {
                auto a = pool.acquire(std::size_t(1 + (i + t) % 5) * kStep);
                a.get()[0] = float(i);
                auto b = pool.acquire(std::size_t(1 + (i * 3 + t) % 7) * kStep);
                b.get()[0] = a.get()[0];
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_LE(pool.keptBytes(), std::size_t(4 * (5 + 7)) * kStepBytes);
}

} // namespace tx

namespace tx {

// Frame after frame, a buffer every frame takes back stays kept; one a passing part of the
// sequence used (a title's shadow) is freed once it has gone unused for the window, and the room
// it took goes with it.
TEST(FloatBufferPool, BuffersUnusedForSomeFramesAreFreed)
{
    constexpr int kWindow = 8;
    FloatBufferPool pool(std::size_t(512) << 20);
    float* everyFrame = nullptr;
    auto frame = [&](bool withShadow) {
        auto a = pool.acquire(4 * kStep);
        if (everyFrame) {
            EXPECT_EQ(a.get(), everyFrame);
        }
        everyFrame = a.get();
        if (withShadow) {
            auto s1 = pool.acquire(40 * kStep);
            auto s2 = pool.acquire(40 * kStep);
        }
    };
    for (int i = 0; i < 3; ++i) {
        frame(true);
        pool.frameDone(kWindow);
    }
    EXPECT_EQ(pool.keptBytes(), 84 * kStepBytes);
    // The shadow was last out in the third frame: it stays through the next window's frames
    // but the last, and goes with that one.
    for (int i = 0; i < kWindow - 1; ++i) {
        frame(false);
        pool.frameDone(kWindow);
        EXPECT_EQ(pool.keptBytes(), 84 * kStepBytes) << i;
    }
    frame(false);
    pool.frameDone(kWindow);
    EXPECT_EQ(pool.keptBytes(), 4 * kStepBytes);
    for (int i = 0; i < 100; ++i) {
        frame(false);
        pool.frameDone(kWindow);
    }
    EXPECT_EQ(pool.keptBytes(), 4 * kStepBytes);
}

} // namespace tx
