// Inside the image layer: the zoom blur's half-size grid, and its pictures averaged over 2 × 2
// blocks onto it.
#pragma once

#include "platform/image/image_node.h"

namespace tx {

// The half-size pixel grid over r: pixel (i, j) covers the pixels 2i, 2i + 1 across and 2j, 2j + 1 up.
PixelRect halved(const PixelRect& r);

// Each pixel of out the mean of its 2 × 2 block of in, the block held to in's rectangle.
void downsample(RegionEvaluator& re, const TileView& in, const TileView& out);

// The same from input's pixels over r, straight from the tiles of a render of r: where r starts on
// even rows and columns, every block lies within one tile (tiles start at r's origin and are
// multiples of 16 pixels but at r's far edges), so the picture at full size is never held whole.
// False, and nothing done, where r starts elsewhere.
bool downsampleTiles(RegionEvaluator& re, const ImageNode& input, const PixelRect& r, const TileView& out);

} // namespace tx
