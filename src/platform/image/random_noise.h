// The random generator's picture ("CIRandomGenerator") in grey: for film grain, which only wants
// the noise's luma.
#pragma once

#include "platform/image/image.h"

namespace tx {

// Each pixel of "CIRandomGenerator" greyed (Rec. 709 luma of its premultiplied colour, in all three
// channels) and every channel, alpha too, times k. Infinite, like the generator.
Image greyRandomImage(float k);

} // namespace tx
