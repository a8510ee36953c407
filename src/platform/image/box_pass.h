// Inside the image layer: the box blur's pass over one tile, separable running sums.
#pragma once

#include "platform/image/image_node.h"

namespace tx {

// A box of half-width rx along x and ry along y over `in` into `out`: weight 1 within floor(r)
// pixels, the fraction r − floor(r) on the next, so that the blur changes smoothly with r. `in`
// must hold out.rect grown by ceil(rx) + 1 pixels across and ceil(ry) down.
void boxPass(const TileView& in, const TileView& out, double rx, double ry);

} // namespace tx
