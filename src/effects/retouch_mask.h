// Soft greyscale masks for the retouch engines: polygon masks drawn small and stretched to their
// rectangle, elliptical spots, the blend of a processed picture over a base through a mask, and a
// retouched part put back in its place. A face the face cache knows keeps its landmarks from frame
// to frame, and so its masks: polygon masks are drawn once for the same polygons and settings, and
// a mask read as a kernel's input can be kept across renders.
// White means full effect. Coordinates are picture pixels, y up. Any thread.
#pragma once

#include "platform/image/image.h"
#include "platform/vision/rt_face.h"

#include <optional>
#include <string>
#include <vector>

namespace tx {

namespace RTMask {

struct Shape {
    // Defined inside rect only, transparent beyond it: lay it over black before use, unless only
    // its red channel is read (0 beyond rect either way).
    Image image;
    ImageRect rect;
    int bitmapWidth = 0; // the size it was drawn at
    int bitmapHeight = 0;
    std::string key; // names everything the pixels depend on
};

// polygons filled white (and stroked 2 × grow wide when grow > 0), dim polygons filled at 0.35,
// cut polygons filled black (and stroked 2 × cutGrow wide); drawn at most maxSide pixels on the
// longer side and feathered with a Gaussian of sigma feather when feather > 0.5. Nothing when the
// polygons' bounds are 1 pixel or less in width or height. The same arguments give the same Shape,
// drawn once while a few recent ones are kept.
std::optional<Shape> shapes(const std::vector<Points>& polygons, double grow, const std::vector<Points>& cut,
    double cutGrow, const std::vector<Points>& dim, double feather, double maxSide = 320);

// A soft ellipse at centre, half-width r and half-height r × squash, white in the middle.
Image spot(ImagePoint centre, double r, double squash = 1);

// The red channel of the shape's image over r (0 beyond the shape's rect), computed by the first
// render that needs it and kept across renders for the same shape and r: for a mask that kernels
// read every frame. Its extent is r. Its pixels are (v, v, v, v) for a mask value v; only the red
// channel is meant to be read.
Image kept(const Shape& shape, const ImageRect& r);

// Lets go of the recent shapes and the kept masks, so that the next render draws and computes them
// again (for tests: each is a function of its key, so no render depends on them otherwise).
void clearKept();

// The mask laid over black, cropped to r.
Image overBlack(const Image& mask, const ImageRect& r);

// processed laid over base through mask inside rect (∩ base's extent); base unchanged when that
// is empty.
Image blend(const Image& processed, const Image& base, const Image& mask, const ImageRect& rect);

// base with its pixels inside rect replaced by part's: a retouched face put back into the picture it
// was made from. Unlike source-over, base does not show again under a part that is not opaque, so
// a partly transparent picture keeps its coverage (part keeps base's there). Where base is an
// opaque frame, renders still copy its bytes around rect. keepsAlpha says that part has base's alpha
// exactly (a retouch that changes colour only): the result is then known opaque wherever base is.
Image inPlace(const Image& part, const ImageRect& rect, const Image& base, bool keepsAlpha = false);

} // namespace RTMask

} // namespace tx
