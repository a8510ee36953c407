// Masks kept across renders. A clip's mask (a shape, blurred by its feather, perhaps inverted) is
// the same picture frame after frame until its settings change, yet as a recipe it would be drawn
// and blurred again for every frame. The cache hands out a picture that stands for the mask: the
// first render that needs it computes the mask once and keeps it under a key naming everything its
// pixels depend on; later renders, and the other frames in flight at the time, read the kept
// pixels. Only the green channel is kept, the one "CIBlendWithMask" weighs by.
//
// Bounded: the masks used longest ago make way once the kept bytes or entries pass the limits, and
// masks no frame has read for a while go. A kept mask stays alive while a render reads it,
// whatever the cache drops meanwhile. Any thread;
// frames rendered at once that need one missing mask compute it once between them.
#pragma once

#include "platform/image/image.h"
#include "platform/image/pixel_rect.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tx {

class CoverageCache {
public:
    struct Limits {
        // Room for the masks of a few layers in flight at 4K (33 MB each over the whole frame).
        std::size_t bytes = std::size_t(256) << 20;
        int entries = 64;
        // A mask no frame has read for this many frames drawn is let go (see frameDrawn).
        int idleFrames = 300;
        // Shapes kept for one owner: a mask that moves from frame to frame keeps those of the frames
        // in flight, not hundreds of places it has left.
        int perOwner = 4;
    };
    CoverageCache();
    explicit CoverageCache(Limits limits);
    ~CoverageCache();
    CoverageCache(const CoverageCache&) = delete;
    CoverageCache& operator=(const CoverageCache&) = delete;

    // A picture that a render reads as `coverage` over `region`, transparent outside it: only its
    // green channel is the mask's own (its pixels are (g, g, g, g), white of alpha g), enough for
    // the mask image of "CIBlendWithMask". `key` must name everything the coverage's pixels
    // depend on; two masks with one key are taken to be the same. A region that is infinite or
    // empty gives `coverage` back as it is. `owner` names the mask the shape belongs to (a clip's
    // mask); empty, the shape counts for no owner.
    Image kept(const Image& coverage, std::string key, const ImageRect& region, std::string owner = {});

    // Writes the coverage of the pixels of rect straight into `values` (rect.width a row, the
    // lowest row first), spreading its work with parallelFor; the same for any rect it is asked for.
    using ParallelFor = std::function<void(int count, const std::function<void(int)>& body)>;
    using DirectFill
        = std::function<void(float* values, const PixelRect& rect, const ParallelFor& parallelFor)>;
    // The same with the mask computed by `fill` instead of by rendering `coverage`, which it must
    // match; `coverage` still gives the mask's extent.
    Image kept(
        const Image& coverage, std::string key, const ImageRect& region, std::string owner, DirectFill fill);

    // Kept masks and their bytes; how many times a mask has been computed.
    std::size_t entryCount() const;
    std::size_t keptBytes() const;
    std::uint64_t computeCount() const;
    // Lets go of every kept mask (renders reading one keep it until they finish).
    void clear();
    // Tells the cache a frame has been drawn; masks idle for Limits::idleFrames frames go, so that
    // masks taken off the clips do not hold memory.
    void frameDrawn();

    struct Store;

private:
    std::shared_ptr<Store> store_;
};

// Appends the bytes of one number to a cache key: the key then tells numbers apart exactly.
void appendKey(std::string& key, double value);

} // namespace tx
