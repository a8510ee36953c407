/*
 * Consumes the ring on a Clock's time without playing it: start() notes the time, position()
 * measures from it, and pump() skips the frames that have fallen due since the last call.
 */
#include "platform/media/audio_output_silent.h"

#include "platform/media/audio_ring_buffer.h"
#include "platform/sys/clock.h"

#include <algorithm>
#include <cmath>

namespace tx {

SilentAudioOutput::SilentAudioOutput(AudioRingBuffer& ring, const Clock& clock)
    : ring_(ring)
    , clock_(clock)
{
}

void SilentAudioOutput::start()
{
    running_ = true;
    startedAt_ = clock_.now();
    stoppedPosition_ = 0.0;
    consumed_ = 0;
}

void SilentAudioOutput::stop()
{
    if (!running_)
        return;
    pump();
    stoppedPosition_ = position();
    running_ = false;
}

double SilentAudioOutput::position() const
{
    if (!running_)
        return stoppedPosition_;
    return std::max(0.0, clock_.now() - startedAt_);
}

void SilentAudioOutput::pump()
{
    if (!running_)
        return;
    const auto due = std::uint64_t(std::floor(position() * kSampleRate));
    if (due <= consumed_)
        return;
    // At 0.5 s 24000 frames are due; with 23000 consumed and 600 waiting, 600 are skipped and 400
    // count as underrun.
    const std::uint64_t want = due - consumed_;
    const std::uint64_t got = ring_.skip(std::size_t(want));
    underrun_ += want - got;
    consumed_ = due;
}

} // namespace tx
