// Picture sizes the media layer bounds its memory by.
#pragma once

#include <cstdint>

namespace tx {

// From this many pixels up (3840×2160) a picture is 4K: one such stream is a playback's or an
// export's bottleneck in decoding, and its pictures are 12 MB each.
inline constexpr std::int64_t kUHDPixels = std::int64_t(3840) * 2160;

// More pixels than this (4096×2304) is "above 4K": 6K and 8K pictures, whose frames an export
// holds fewer of (in flight, in decoding and in the encoder), each being 50 to 200 MB.
inline constexpr std::int64_t kAbove4KPixels = std::int64_t(4096) * 2304;

} // namespace tx
