// Inside the image layer: the blur whose radius follows a mask ("CIMaskedVariableBlur").
#pragma once

#include "platform/image/image.h"

#include <functional>

namespace tx {

// in blurred by the mask's luma (0 … 1, of its unpremultiplied colour) times radius: a blend
// between in and its Gaussian blurs at a third, two thirds and the whole of radius. Where the mask
// is 0 the picture is untouched; each blur is computed only over the rows whose mask needs it.
// The extent grows by three radii.
Image maskedVariableBlur(const Image& in, const Image& mask, double radius);

// The same for a mask constant along rows, opaque over the pixels whose centres lie in maskExtent
// and clear beside them: rowLuma(y) is the luma of pixel row y (working space, y up), called once
// per row of a render, so a vertical ramp costs no mask picture.
Image maskedVariableBlurByRows(
    const Image& in, const ImageRect& maskExtent, std::function<float(int)> rowLuma, double radius);

} // namespace tx
