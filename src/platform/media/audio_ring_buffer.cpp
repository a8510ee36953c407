/*
 * Passes audio frames from one thread to another through two counters. write() advances only
 * written_, while read() and skip() advance only read_; each side loads the other's counter with
 * acquire and publishes its own with release.
 */
#include "platform/media/audio_ring_buffer.h"

#include <algorithm>
#include <cstring>

namespace tx {

namespace {
std::size_t roundUpPow2(std::size_t n)
{
    std::size_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}
} // namespace

// A request for 3000 frames gives 4096 and a mask of 4095, so the low bits of a counter are its
// slot in the buffer.
AudioRingBuffer::AudioRingBuffer(std::size_t capacityFrames, int channels)
    : capacity_(roundUpPow2(std::max<std::size_t>(capacityFrames, 2)))
    , mask_(capacity_ - 1)
    , channels_(std::max(1, channels))
    , data_(new float[capacity_ * std::size_t(channels_)]())
{
}

std::size_t AudioRingBuffer::writableFrames() const
{
    const auto w = written_.load(std::memory_order_relaxed);
    const auto r = read_.load(std::memory_order_acquire);
    // A lower bound for the producer: the consumer can only free more space meanwhile.
    return capacity_ - std::size_t(w - r);
}

std::size_t AudioRingBuffer::readableFrames() const
{
    const auto r = read_.load(std::memory_order_relaxed);
    const auto w = written_.load(std::memory_order_acquire);
    return std::size_t(w - r);
}

std::size_t AudioRingBuffer::write(const float* interleaved, std::size_t frames)
{
    const auto w = written_.load(std::memory_order_relaxed);
    const auto r = read_.load(std::memory_order_acquire);
    const std::size_t n = std::min(frames, capacity_ - std::size_t(w - r));
    if (n == 0)
        return 0;
    const std::size_t start = std::size_t(w) & mask_;
    // The copy splits where the buffer ends: with capacity 8, w at 14 and 5 frames to write, 2 go
    // to slots 6 and 7 and 3 to the front.
    const std::size_t first = std::min(n, capacity_ - start);
    const std::size_t ch = std::size_t(channels_);
    std::memcpy(data_.get() + start * ch, interleaved, first * ch * sizeof(float));
    if (n > first)
        std::memcpy(data_.get(), interleaved + first * ch, (n - first) * ch * sizeof(float));
    // Published after the copy, so a consumer that sees the new count also sees the samples.
    written_.store(w + n, std::memory_order_release);
    return n;
}

std::size_t AudioRingBuffer::read(float* interleaved, std::size_t frames)
{
    const auto r = read_.load(std::memory_order_relaxed);
    const auto w = written_.load(std::memory_order_acquire);
    const std::size_t n = std::min(frames, std::size_t(w - r));
    if (n == 0)
        return 0;
    const std::size_t start = std::size_t(r) & mask_;
    const std::size_t first = std::min(n, capacity_ - start);
    const std::size_t ch = std::size_t(channels_);
    std::memcpy(interleaved, data_.get() + start * ch, first * ch * sizeof(float));
    if (n > first)
        std::memcpy(interleaved + first * ch, data_.get(), (n - first) * ch * sizeof(float));
    // Advanced only after copying out; earlier, the producer could overwrite frames still being
    // read.
    read_.store(r + n, std::memory_order_release);
    return n;
}

std::size_t AudioRingBuffer::skip(std::size_t frames)
{
    const auto r = read_.load(std::memory_order_relaxed);
    const auto w = written_.load(std::memory_order_acquire);
    const std::size_t n = std::min(frames, std::size_t(w - r));
    read_.store(r + n, std::memory_order_release);
    return n;
}

void AudioRingBuffer::reset()
{
    // Moves read_ up to written_ instead of zeroing both, so the counters never run backwards.
    read_.store(written_.load(std::memory_order_acquire), std::memory_order_release);
}

} // namespace tx
