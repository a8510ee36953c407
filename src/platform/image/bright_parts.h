// Inside the image layer: the source of a light layer (god rays, halation).
#pragma once

#include "platform/image/image.h"

namespace tx {

// Each colour channel's part above threshold (of the unpremultiplied colour, held to 0 … 1) times
// gain, fully opaque; where the picture is transparent, opaque black. One pass, the same pixels
// as "CIColorMatrix" with a bias of −threshold, "CIColorClamp" to 0 … 1 with alpha 1, and, for a
// gain, a colour matrix scaling red, green and blue. Keeps the extent.
Image brightParts(const Image& in, double threshold, double gain = 1);

// The same with a gain of its own for red, green and blue (a tinted light).
Image brightParts(const Image& in, double threshold, double gainR, double gainG, double gainB);

} // namespace tx
