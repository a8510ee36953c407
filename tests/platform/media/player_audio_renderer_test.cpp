/*
 * Runs the renderer's own thread against lanes of constant level and checks the samples that reach
 * the ring. Each test starts the renderer, waits for enough frames, stops it and only then reads,
 * so the expected values follow from the lane levels alone.
 */
#include "platform/media/player_audio_renderer.h"

#include "platform/media/audio_ring_buffer.h"
#include "platform/media/player_fakes.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace tx {
namespace {

using test::FakeLane;

// Waits (bounded) for the render thread to have written `frames` into the ring.
bool waitForFrames(const AudioRingBuffer& ring, std::size_t frames)
{
    // The limit turns a renderer that stops writing into a failed assertion instead of a hung
    // test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ring.readableFrames() < frames) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(PlayerAudioRenderer, SumsLanesIntoTheRing)
{
    AudioRingBuffer ring(4096, 2);
    PlayerAudioRenderer renderer(ring);
    renderer.start({std::make_shared<FakeLane>(0.25f), std::make_shared<FakeLane>(0.5f)}, 0.0, 10.0);
    ASSERT_TRUE(waitForFrames(ring, 2048));
    renderer.stop();
    // Samples are interleaved, two to a frame, so 2048 frames need 4096 floats.
    std::vector<float> out(2 * 2048);
    ring.read(out.data(), 2048);
    for (float s : out)
        ASSERT_FLOAT_EQ(s, 0.75f);
    EXPECT_EQ(renderer.starvedBuffers(), 0u);
}

TEST(PlayerAudioRenderer, LateLaneGivesSilenceAndCountsAsStarved)
{
    AudioRingBuffer ring(4096, 2);
    PlayerAudioRenderer renderer(ring);
    auto late = std::make_shared<FakeLane>(0.5f);
    // The late lane's render() returns false without writing, so only the other lane's 0.25 may be
    // heard.
    late->late = true;
    renderer.start({late, std::make_shared<FakeLane>(0.25f)}, 0.0, 10.0);
    ASSERT_TRUE(waitForFrames(ring, 1024));
    renderer.stop();
    std::vector<float> out(2 * 1024);
    ring.read(out.data(), 1024);
    for (float s : out)
        ASSERT_FLOAT_EQ(s, 0.25f);
    // A lower bound, as the thread may render past the 1024 awaited frames before it stops.
    EXPECT_GE(renderer.starvedBuffers(), 2u);
}

TEST(PlayerAudioRenderer, SoundStopsAtTheItemEnd)
{
    AudioRingBuffer ring(4096, 2);
    PlayerAudioRenderer renderer(ring);
    // The end falls 100 frames into the first block.
    renderer.start({std::make_shared<FakeLane>(1.0f)}, 0.0, 100.0 / 48000.0);
    ASSERT_TRUE(waitForFrames(ring, 1024));
    renderer.stop();
    std::vector<float> out(2 * 1024);
    ring.read(out.data(), 1024);
    // Frames 0 to 99 sound: index 198 is frame 99's left sample, 200 is the first silent frame's.
    EXPECT_FLOAT_EQ(out[2 * 99], 1.0f);
    EXPECT_FLOAT_EQ(out[2 * 100], 0.0f);
    EXPECT_FLOAT_EQ(out[2 * 1000 + 1], 0.0f);
}

} // namespace
} // namespace tx
