/*
 * Turns a byte budget into a frame count: the size frameBytes() measures is what framesWithin()
 * divides by.
 */
#include "platform/media/player_read_ahead.h"

#include "platform/media/pixel_buffer.h"

#include <algorithm>

extern "C" {
#include <libavutil/frame.h>
}

namespace tx {

std::int64_t PlayerReadAhead::frameBytes(const PixelBuffer& frame)
{
    std::int64_t bytes = std::int64_t(frame.bytesPerRow()) * frame.height();
    if (const auto& yuv = frame.yuvSource()) {
        // The planes as the decoder allocated them (padding and strides included).
        for (const AVBufferRef* plane : yuv->frame()->buf)
            if (plane)
                bytes += std::int64_t(plane->size);
    }
    return bytes;
}

int PlayerReadAhead::framesWithin(std::int64_t budget, std::int64_t bytes, int least, int most)
{
    if (bytes <= 0)
        return most;
    // 256 MiB over 45.6 MB a frame gives 5. The inner max keeps the bounds ordered, as clamp
    // requires; least wins if they cross.
    return int(std::clamp<std::int64_t>(budget / bytes, least, std::max(least, most)));
}

} // namespace tx
