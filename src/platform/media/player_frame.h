// One composed picture of the player, as the surfaces receive it.
#pragma once

#include "platform/media/pixel_buffer.h"

namespace tx {

struct PlayerFrame {
    PixelBufferRef buffer; // BGRA, the item's render size; shared, never written after composing
    double time = 0.0; // item seconds at which the frame starts
};

} // namespace tx
