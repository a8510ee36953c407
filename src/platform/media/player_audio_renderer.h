// The player's audio render thread: pulls every lane of the item (each passing its tap), sums
// them and writes the sum into the output's ring, running ahead of the output by at most the
// ring's capacity. On the render thread nothing allocates, locks or waits on a source: a lane
// that is late gives silence and is counted as starved. Started and stopped on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace tx {

class AudioRingBuffer;
class PlayerAudioLane;

class PlayerAudioRenderer {
public:
    static constexpr int kBlockFrames = 512; // about 10.7 ms at 48 kHz

    explicit PlayerAudioRenderer(AudioRingBuffer& ring);
    ~PlayerAudioRenderer();

    // Starts the render thread at item time `time`; past `end` (item seconds) it writes silence.
    // The lanes must have been sought to `time`. A running thread is stopped first.
    void start(std::vector<std::shared_ptr<PlayerAudioLane>> lanes, double time, double end);
    // Stops and joins the render thread. The ring keeps what was written.
    void stop();
    bool running() const { return thread_.joinable(); }

    // Lane buffers that were late and played as silence, since construction.
    std::uint64_t starvedBuffers() const { return starved_.load(std::memory_order_relaxed); }
    // Frames written into the ring since construction.
    std::uint64_t renderedFrames() const { return rendered_.load(std::memory_order_relaxed); }

private:
    void run();
    void renderBlock();

    AudioRingBuffer& ring_;
    std::vector<std::shared_ptr<PlayerAudioLane>> lanes_; // fixed while the thread runs
    std::vector<float> left_, right_, laneLeft_, laneRight_, interleaved_; // preallocated
    double time_ = 0.0;
    double end_ = 0.0;
    std::atomic<bool> stopRequested_ {false};
    std::atomic<std::uint64_t> starved_ {0};
    std::atomic<std::uint64_t> rendered_ {0};
    std::thread thread_;
};

} // namespace tx
