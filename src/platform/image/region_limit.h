// The most one step of a render may hold at once. A region of interest follows the values of the
// recipe, and a damaged document can ask for one far larger than memory; such a render fails
// instead of exhausting memory or aborting a render thread.
#pragma once

#include <cstdint>
#include <new>

namespace tx {

// 2^26 pixels (1 GiB of float RGBA): an 8K frame with generous margins fits several times over.
inline constexpr std::int64_t kMaxRegionPixels = std::int64_t(1) << 26;

// Thrown when a render step would need more than kMaxRegionPixels. It is a failed allocation, so
// one handler covers it and memory running out.
class RegionTooLarge : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "image region too large to render"; }
};

// Throws RegionTooLarge when a region of this many pixels cannot be held.
inline void checkRegionPixels(std::int64_t pixels)
{
    if (pixels > kMaxRegionPixels)
        throw RegionTooLarge();
}

} // namespace tx
