/*
 * Mixes the lanes block by block on a thread of its own and passes interleaved stereo to the ring.
 * start() sets the lanes, the item time and the end before it creates the thread. From then until
 * stop() has joined it, only the render thread touches them, so they need no lock; the stop flag
 * and the counters are atomic because both sides use them meanwhile.
 */
#include "platform/media/player_audio_renderer.h"

#include "platform/media/audio_output.h"
#include "platform/media/audio_ring_buffer.h"
#include "platform/media/player_audio_lane.h"

#include <algorithm>
#include <chrono>

namespace tx {

PlayerAudioRenderer::PlayerAudioRenderer(AudioRingBuffer& ring)
    : ring_(ring)
    , left_(kBlockFrames)
    , right_(kBlockFrames)
    , laneLeft_(kBlockFrames)
    , laneRight_(kBlockFrames)
    , interleaved_(std::size_t(kBlockFrames) * AudioOutput::kChannels)
{
}

PlayerAudioRenderer::~PlayerAudioRenderer()
{
    stop();
}

void PlayerAudioRenderer::start(std::vector<std::shared_ptr<PlayerAudioLane>> lanes, double time, double end)
{
    stop();
    lanes_ = std::move(lanes);
    time_ = time;
    end_ = end;
    // Cleared before the thread exists; left true by an earlier stop(), it would end the new
    // thread at once.
    stopRequested_.store(false);
    thread_ = std::thread([this] { run(); });
}

void PlayerAudioRenderer::stop()
{
    if (!thread_.joinable())
        return;
    stopRequested_.store(true);
    thread_.join();
}

void PlayerAudioRenderer::run()
{
    // Pacing only: when the ring is full the thread naps for a fraction of a block. It never waits
    // on a lane, a lock or the main thread.
    const auto nap = std::chrono::microseconds(1000000 * kBlockFrames / AudioOutput::kSampleRate / 4);
    while (!stopRequested_.load(std::memory_order_relaxed)) {
        // Waits for room for a whole block, since renderBlock() always writes kBlockFrames.
        if (ring_.writableFrames() < std::size_t(kBlockFrames)) {
            std::this_thread::sleep_for(nap);
            continue;
        }
        renderBlock();
    }
}

void PlayerAudioRenderer::renderBlock()
{
    const int n = kBlockFrames;
    std::fill(left_.begin(), left_.end(), 0.0f);
    std::fill(right_.begin(), right_.end(), 0.0f);
    if (time_ < end_) {
        float* lane[2] = {laneLeft_.data(), laneRight_.data()};
        for (const auto& l : lanes_) {
            // A late lane is skipped whole, so nothing it left in the scratch buffers is mixed.
            if (!l->render(lane, n, time_)) {
                starved_.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            // Frames past the item's end are silence even if the lane gave more.
            const int audible = int(std::clamp((end_ - time_) * AudioOutput::kSampleRate, 0.0, double(n)));
            // With 1/128 s left before the end, 375 of the 512 frames are summed.
            for (int i = 0; i < audible; ++i) {
                left_[std::size_t(i)] += laneLeft_[std::size_t(i)];
                right_[std::size_t(i)] += laneRight_[std::size_t(i)];
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        interleaved_[std::size_t(2 * i)] = left_[std::size_t(i)];
        interleaved_[std::size_t(2 * i + 1)] = right_[std::size_t(i)];
    }
    ring_.write(interleaved_.data(), std::size_t(n));
    rendered_.fetch_add(std::uint64_t(n), std::memory_order_relaxed);
    // Advances after starved and silent blocks too, keeping item time in step with the frames
    // written.
    time_ += double(n) / AudioOutput::kSampleRate;
}

} // namespace tx
