/*
 * Checks playback timing without sleeping. Two tests advance a ManualClock by hand, so positions
 * and frame counts are exact, while the factory test runs on the system clock and can only bound
 * them. The silent output drains the ring when pumped, and its position counts from its latest
 * start.
 */
#include "platform/media/audio_output.h"

#include "platform/media/audio_output_silent.h"
#include "platform/media/audio_ring_buffer.h"
#include "platform/media/playback_clock.h"
#include "platform/sys/clock.h"

#include <gtest/gtest.h>
#include <vector>

namespace tx {
namespace {

TEST(SilentAudioOutput, ConsumesTheRingAtTheSampleRateOfTheClock)
{
    ManualClock clock;
    AudioRingBuffer ring(48000, 2);
    std::vector<float> second(2 * 48000, 0.5f);
    ring.write(second.data(), 24000); // half a second of sound
    SilentAudioOutput out(ring, clock);
    EXPECT_FALSE(out.hasDevice());
    out.start();
    clock.advance(0.25);
    out.pump();
    EXPECT_DOUBLE_EQ(out.position(), 0.25);
    EXPECT_EQ(ring.readableFrames(), 12000u);
    // Half a second asks for 24000 frames, but the ring has 12000 left, so the other 12000 count
    // as underrun.
    clock.advance(0.5);
    out.pump();
    EXPECT_EQ(ring.readableFrames(), 0u);
    EXPECT_EQ(out.underrunFrames(), 12000u) << "the quarter second the ring lacked";

    out.stop();
    clock.advance(1.0);
    EXPECT_DOUBLE_EQ(out.position(), 0.75) << "position holds while stopped";
    out.start();
    EXPECT_DOUBLE_EQ(out.position(), 0.0);
}

TEST(AudioOutput, FactoryAlwaysGivesAWorkingOutput)
{
    // With or without a sound device on this machine, the output starts, runs and stops.
    AudioRingBuffer ring(8192, 2);
    auto out = AudioOutput::create(ring, Clock::system());
    ASSERT_TRUE(out);
    out->start();
    EXPECT_TRUE(out->running());
    const double a = out->position();
    out->pump();
    EXPECT_GE(out->position(), a);
    out->stop();
    EXPECT_FALSE(out->running());
}

TEST(PlaybackClock, FollowsTheOutputWhileItRunsAndTheClockOtherwise)
{
    ManualClock clock;
    AudioRingBuffer ring(1024, 2);
    SilentAudioOutput out(ring, clock);
    PlaybackClock pc(clock);

    pc.set(3.0);
    clock.advance(1.0);
    EXPECT_DOUBLE_EQ(pc.time(), 3.0);

    // 0.5 s at rate 2 adds 1.0 to the start time of 3.0.
    pc.start(3.0, 2.0); // on the monotonic clock at rate 2
    clock.advance(0.5);
    EXPECT_DOUBLE_EQ(pc.time(), 4.0);
    pc.stop();
    clock.advance(5.0);
    EXPECT_DOUBLE_EQ(pc.time(), 4.0);

    out.start();
    pc.start(4.0, 1.0, &out);
    clock.advance(0.25);
    EXPECT_DOUBLE_EQ(pc.time(), 4.25);
    EXPECT_FALSE(pc.followsDevice()) << "a silent output is no device";
    // Setting the time while running moves the starting point without stopping: 1.0 plus 0.5 s at
    // rate 1 gives 1.5.
    pc.set(1.0);
    clock.advance(0.5);
    EXPECT_DOUBLE_EQ(pc.time(), 1.5);
}

} // namespace
} // namespace tx
