/*
 * Keeps one process-wide atomic total; relaxed order is enough, as it guards no other data.
 */
#include "platform/media/decode_stats.h"

#include <atomic>

namespace tx {

namespace {
std::atomic<std::uint64_t> decoded {0};
} // namespace

std::uint64_t decodedVideoFrames()
{
    return decoded.load(std::memory_order_relaxed);
}

void countDecodedVideoFrame()
{
    decoded.fetch_add(1, std::memory_order_relaxed);
}

} // namespace tx
