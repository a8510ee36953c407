// Inside the image layer: the coverage of a feathered mask shape (a box, an ellipse or a rounded
// box, blurred by a Gaussian) computed straight into one value per pixel, over the pixels a render
// needs and nothing else. It stands for the recipe "shape on black, clamped to the frame, Gaussian
// blur": a box is separable, so its blur is the product of two exact one-dimensional blurs; the
// curved shapes are measured row by row (each row of a convex shape is one span) into the means of
// f × f blocks, blurred on that grid and read back bilinearly, f chosen from the feather so that the
// result keeps within a few thousandths of the exact blur. Any thread.
//
// Space: working space, y up, pixel (x, y) covering [x, x + 1) × [y, y + 1).
#pragma once

#include "platform/image/image_rect.h"
#include "platform/image/pixel_rect.h"

#include <functional>

namespace tx {

struct FeatheredShape {
    enum class Kind { box, ellipse, roundedBox };
    using ParallelFor = std::function<void(int count, const std::function<void(int)>& body)>;

    // From this feather up the image layer's own blur works on a coarser grid too, so a shape
    // measured here stays as close to the exact blur as the recipe does.
    static constexpr double kLeastSigma = 4;

    Kind kind = Kind::box;
    // box: the pixels whose centres lie in it are white; ellipse: the ellipse inscribed in it;
    // roundedBox: that box with corners of `radius`, cut to the pixels whose centres lie in it.
    ImageRect rect;
    double radius = 0;
    double sigma = kLeastSigma; // pixels; kLeastSigma or more
    // The pixels outside it read as the nearest one inside before the blur (a clamp to the frame).
    PixelRect frame;
    bool invert = false; // 1 − coverage

    // The coverage of the pixels of r, r.width values a row, row 0 the lowest.
    void fill(float* out, const PixelRect& r, const ParallelFor& parallelFor) const;
};

} // namespace tx
