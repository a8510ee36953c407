// Inside the image layer: the blur whose radius follows a mask ("CIMaskedVariableBlur").
#pragma once

#include "platform/image/image.h"

namespace tx {

// in blurred by the mask's luma (0 … 1, of its unpremultiplied colour) times radius: a blend
// between in and its Gaussian blurs at a third, two thirds and the whole of radius. Where the mask
// is 0 the picture is untouched; each blur is computed only over the rows whose mask needs it.
// The extent grows by three radii.
Image maskedVariableBlur(const Image& in, const Image& mask, double radius);

} // namespace tx
