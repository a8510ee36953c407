/*
 * Turns a source's seconds into item time through an anchor pair, which start and set take anew
 * and stop reduces to a held time.
 */
#include "platform/media/playback_clock.h"

#include "platform/media/audio_output.h"
#include "platform/sys/clock.h"

namespace tx {

PlaybackClock::PlaybackClock(const Clock& clock)
    : clock_(clock)
{
}

double PlaybackClock::source() const
{
    return output_ ? output_->position() : clock_.now();
}

void PlaybackClock::start(double itemTime, double rate, const AudioOutput* output)
{
    output_ = output;
    rate_ = rate;
    running_ = true;
    anchorTime_ = itemTime;
    anchorSource_ = source();
}

void PlaybackClock::stop()
{
    if (!running_)
        return;
    // Read before running_ and output_ are cleared, since time() needs both to reach the present.
    anchorTime_ = time();
    running_ = false;
    output_ = nullptr;
}

void PlaybackClock::set(double itemTime)
{
    anchorTime_ = itemTime;
    if (running_)
        anchorSource_ = source();
}

double PlaybackClock::time() const
{
    if (!running_)
        return anchorTime_;
    // From 10 at rate 2, 1.5 source seconds later gives 13.
    return anchorTime_ + rate_ * (source() - anchorSource_);
}

bool PlaybackClock::followsDevice() const
{
    return running_ && output_ && output_->hasDevice();
}

} // namespace tx
