// Inside the image layer: the zoom blur ("CIZoomBlur").
#pragma once

#include "platform/image/image.h"
#include "platform/image/image_rect.h"

namespace tx {

// Radial streaks toward centre: each pixel averages `in` scaled about the centre by factors from 1
// down to 1 − amount / 100, so the streak grows with the distance from the centre. Computed in
// `passes` passes that each average the picture with its copy scaled toward the centre (read
// bilinearly, held to the picture's edges), 2^passes scales in all. Keeps the input's extent.
Image zoomBlur(const Image& in, ImagePoint centre, double amount, int passes);

} // namespace tx
