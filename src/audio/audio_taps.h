// Wraps a TapContext in the media layer's processing tap, which the composition builder puts on the
// input parameters of an audio lane. The tap keeps its context alive until the mix that holds it
// goes; prepare, unprepare and process arrive on the media layer's threads.
#pragma once

#include "platform/media/processing_tap.h"

#include <memory>

namespace tx {

class TapContext;

class AudioTaps {
public:
    // None without a context: the lane then plays without processing.
    static std::shared_ptr<ProcessingTap> make(std::shared_ptr<TapContext> context);
};

} // namespace tx
