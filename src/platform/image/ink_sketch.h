// The edge work's lines ("CIEdgeWork") as an ink sketch: for the ink sketch look, which lays the
// lines, inverted, over white.
#pragma once

#include "platform/image/image.h"

namespace tx {

// "CIEdgeWork" of in at this radius, inverted ("CIColorInvert") and laid over opaque white, over
// in's extent: 1 − line in the colour, alpha 1. Made in the pass that makes the lines, rather than
// in two more over them. Null for a null input.
Image inkSketchImage(const Image& in, double radius);

} // namespace tx
