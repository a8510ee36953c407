// Lock-free single-producer/single-consumer ring of interleaved float audio frames.
// The producer is the player's audio render thread; the consumer is the sound output's pull
// (the QAudioSink device callback, or the silent output on the main thread). Neither side
// allocates, locks or waits: a full ring writes fewer frames, an empty ring reads fewer frames.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tx {

class AudioRingBuffer {
public:
    // Capacity is rounded up to a power of two frames; channels interleaved per frame.
    AudioRingBuffer(std::size_t capacityFrames, int channels);

    AudioRingBuffer(const AudioRingBuffer&) = delete;
    AudioRingBuffer& operator=(const AudioRingBuffer&) = delete;

    int channels() const { return channels_; }
    std::size_t capacityFrames() const { return capacity_; }

    // Producer side. Copies up to `frames` frames; returns how many were taken.
    std::size_t write(const float* interleaved, std::size_t frames);
    // Producer side: frames that can be written now.
    std::size_t writableFrames() const;

    // Consumer side. Copies up to `frames` frames into `out`; returns how many were read.
    std::size_t read(float* interleaved, std::size_t frames);
    // Consumer side: drops up to `frames` frames without copying; returns how many were dropped.
    std::size_t skip(std::size_t frames);
    // Consumer side: frames waiting to be read.
    std::size_t readableFrames() const;

    // Empties the ring. Only while neither side is running (the player stops its render thread
    // and the output's pull before it repositions the sound).
    void reset();

private:
    std::size_t capacity_; // frames, a power of two
    std::size_t mask_;
    int channels_;
    std::unique_ptr<float[]> data_;
    // Monotonic frame counters; the difference is the fill. Each on its own cache line so the two
    // threads do not false-share.
    alignas(64) std::atomic<std::uint64_t> written_ {0};
    alignas(64) std::atomic<std::uint64_t> read_ {0};
};

} // namespace tx
