#include "platform/media/decode_stats.h"

#include <atomic>

namespace tx {

namespace {
std::atomic<std::uint64_t> videoFrameCount {0};
std::atomic<std::uint64_t> bgraConversionCount {0};
} // namespace

void DecodeStats::countVideoFrame()
{
    videoFrameCount.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t DecodeStats::videoFrames()
{
    return videoFrameCount.load(std::memory_order_relaxed);
}

void DecodeStats::countBgraConversion()
{
    bgraConversionCount.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t DecodeStats::bgraConversions()
{
    return bgraConversionCount.load(std::memory_order_relaxed);
}

} // namespace tx
