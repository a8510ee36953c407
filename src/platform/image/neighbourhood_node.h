// Inside the image layer: filters that compute each output pixel from a window of input pixels
// around it (box and disc blurs, convolutions, edge detectors, displacement). Each tile asks every
// input for the tile grown by that input's margin and hands the windows to the filter's function.
#pragma once

#include "platform/image/image.h"
#include "platform/image/image_node.h"

#include <functional>
#include <span>
#include <vector>

namespace tx {

struct NeighbourhoodInput {
    Image image;
    int marginX = 0, marginY = 0; // pixels read beyond the output rectangle on each side
    // The function checks each read against its window's rectangle and takes what lies outside as
    // transparent: it is handed only the part of the grown rectangle inside the input, which a
    // materialised input gives in place even at the picture's edges, rather than as a copy.
    bool clippedToInput = false;
};

// fn(in, out): in[i] covers out.rect grown by input i's margins (transparent outside the input),
// or for an input clipped to itself that rectangle's part inside the input (possibly empty).
// Render threads; fn must not keep state.
using NeighbourhoodFunction = std::function<void(std::span<const TileView> in, const TileView& out)>;

Image applyNeighbourhood(
    const ImageRect& extent, std::vector<NeighbourhoodInput> inputs, NeighbourhoodFunction fn);

} // namespace tx
