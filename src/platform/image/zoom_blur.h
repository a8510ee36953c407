// Inside the image layer: the zoom blur ("CIZoomBlur").
#pragma once

#include "platform/image/image.h"
#include "platform/image/image_rect.h"

namespace tx {

// Radial streaks toward centre: each pixel averages `in` scaled about the centre by factors from 1
// down to 1 − amount / 100, so the streak grows with the distance from the centre. Computed in
// `passes` passes that each average the picture with its copy scaled toward the centre (read
// bilinearly, held to the picture's edges), 2^passes scales in all. Keeps the input's extent.
// At scale 2 the passes run on the picture averaged over 2 × 2 blocks and the result is read
// back bilinearly: about a quarter of the work, softening detail across the streaks by about a
// pixel, for a light layer rather than the picture itself.
Image zoomBlur(const Image& in, ImagePoint centre, double amount, int passes, int scale = 1);

// The passes a zoom blur of amount (0 … 100) needs at scale 1 or 2 for a frame up to 1080p.
int zoomBlurPasses(double amount, int scale = 1);

} // namespace tx
