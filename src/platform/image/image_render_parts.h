// What the image renderer's two targets share: a picture's BGRA bytes (image_renderer.cpp) and an
// encoder's 4:2:0 planes (image_renderer_yuv.cpp) are drawn alike where a colour chain covers the
// frame, in bands of rows over the work pool, and a render that cannot be met ends the same way.
// For those two files only.
#pragma once

#include "platform/image/colour_chain.h"
#include "platform/image/image_node.h"

#include <new>
#include <optional>
#include <stdexcept>

namespace tx::render_detail {

// Rows of a picture's bytes taken a band at a time by the work pool's threads.
constexpr int kChainBandRows = 16;

// Runs a render, telling whether it was met. A region too large, memory running out or a
// container asked for more than it can hold all end here, on the thread that asked for the render.
template <class Fn> bool met(Fn&& fn)
{
    try {
        fn();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

// A colour chain that covers a rectangle, at the top of a picture or laid over one below it: the
// part of the rectangle it covers and, where that is not all of it, the one colour the picture
// below shows over the whole rectangle.
struct ChainCover {
    bool over; // laid over a picture below
    PixelRect area;
    std::optional<Pixel> around;
    ColourChainToBytes chain;
};

// Nothing when no chain covers rect so: the top is no colour chain, or it leaves part of rect to a
// picture below that is not one colour there.
std::optional<ChainCover> chainCover(const ImageNode& node, const PixelRect& rect);

} // namespace tx::render_detail
