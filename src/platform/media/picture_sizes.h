// Picture sizes the media layer bounds its memory by.
#pragma once

#include <cstdint>

namespace tx {

// More pixels than this (4096×2304) is "above 4K": 6K and 8K pictures, whose frames an export
// holds fewer of (in flight, in decoding and in the encoder), each being 50 to 200 MB.
inline constexpr std::int64_t kAbove4KPixels = std::int64_t(4096) * 2304;

} // namespace tx
