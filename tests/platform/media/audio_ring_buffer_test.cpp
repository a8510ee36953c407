/*
 * Checks that a ring of interleaved stereo frames keeps their order, transfers only what fits and
 * loses nothing between two threads. The samples are numbered by ramp(), so a lost, repeated or
 * misplaced frame shows up as a wrong value. The first two tests use one thread; the last runs a
 * producer against a consumer.
 */
#include "platform/media/audio_ring_buffer.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace tx {
namespace {

// The right channel is the negated left one, so swapped channels or a slip by one sample are
// caught too.
std::vector<float> ramp(std::size_t frames, float start)
{
    std::vector<float> v(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        v[2 * i] = start + float(i);
        v[2 * i + 1] = -(start + float(i));
    }
    return v;
}

TEST(AudioRingBuffer, WrapsAroundKeepingFrameOrder)
{
    AudioRingBuffer ring(8, 2);
    ASSERT_EQ(ring.capacityFrames(), 8u);
    std::vector<float> out(16);
    float next = 0;
    float expected = 0;
    // Write 5, read 5, repeatedly: every pass crosses the end of the storage at a new place.
    for (int pass = 0; pass < 7; ++pass) {
        auto in = ramp(5, next);
        ASSERT_EQ(ring.write(in.data(), 5), 5u);
        next += 5;
        ASSERT_EQ(ring.read(out.data(), 5), 5u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(out[2 * i], expected);
            EXPECT_EQ(out[2 * i + 1], -expected);
            ++expected;
        }
    }
}

TEST(AudioRingBuffer, FullAndEmptyRingsTransferWhatFits)
{
    AudioRingBuffer ring(6, 2); // rounded up to 8
    EXPECT_EQ(ring.capacityFrames(), 8u);
    auto in = ramp(10, 0);
    EXPECT_EQ(ring.write(in.data(), 10), 8u);
    EXPECT_EQ(ring.writableFrames(), 0u);
    EXPECT_EQ(ring.write(in.data(), 1), 0u);
    std::vector<float> out(20);
    // Skipping frames 0 to 2 of the eight stored leaves 3 to 7, so the read of ten gets five,
    // starting with 3.
    EXPECT_EQ(ring.skip(3), 3u);
    EXPECT_EQ(ring.read(out.data(), 10), 5u);
    EXPECT_EQ(out[0], 3.0f);
    EXPECT_EQ(ring.read(out.data(), 1), 0u);
    ring.write(in.data(), 4);
    ring.reset();
    EXPECT_EQ(ring.readableFrames(), 0u);
    EXPECT_EQ(ring.writableFrames(), 8u);
}

TEST(AudioRingBuffer, ProducerAndConsumerThreadsLoseNothing)
{
    AudioRingBuffer ring(256, 2);
    // Below 2^24, so a float holds each frame number exactly.
    constexpr std::size_t total = 200000;
    std::thread producer([&] {
        std::size_t sent = 0;
        while (sent < total) {
            const std::size_t n = std::min<std::size_t>(37, total - sent);
            auto block = ramp(n, float(sent));
            // A full ring may take only part of a block, so the rest is offered again until all of
            // it is in.
            std::size_t done = 0;
            while (done < n)
                done += ring.write(block.data() + 2 * done, n - done);
            sent += n;
        }
    });
    std::vector<float> out(2 * 64);
    std::size_t received = 0;
    // Gathered in a flag because a fatal assertion in the loop would return while the producer is
    // still joinable, which terminates the process.
    bool inOrder = true;
    while (received < total) {
        const std::size_t n = ring.read(out.data(), 64);
        for (std::size_t i = 0; i < n; ++i) {
            inOrder = inOrder && out[2 * i] == float(received + i) && out[2 * i + 1] == -float(received + i);
        }
        received += n;
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(ring.readableFrames(), 0u);
}

} // namespace
} // namespace tx
