/*
 * Moves the context into a new AudioTap, returned as the media layer's type.
 */
#include "audio/audio_taps.h"

#include "audio/audio_tap.h"

namespace tx {

std::shared_ptr<ProcessingTap> AudioTaps::make(std::shared_ptr<TapContext> context)
{
    if (!context)
        return nullptr;
    return std::make_shared<AudioTap>(std::move(context));
}

} // namespace tx
