// A rectangle mask with its style extras: rounded corners, a border ring drawn inside the
// rectangle, and a straight slanted edge that cuts it. When `wanted` answers yes for a clip's mask,
// the renderer's whole mask step for that clip is `apply`; the plain rectangle and ellipse drawing
// is not used. Stateless; any thread (called on the render threads, several frames at once).
//
// Space: the render frame F = (0, 0, W, H) in pixels, origin bottom left, y up. Radii, widths and
// the feather are pixels; the mask's centre, size and edge points are fractions of W and H.
#pragma once

#include "model/mask_settings.h"
#include "platform/image/coverage_cache.h"
#include "platform/image/feathered_shape.h"
#include "platform/image/image.h"

#include <QSize>
#include <array>
#include <optional>
#include <string>

namespace tx::MaskExtras {

using Edge = std::array<double, 4>; // x0, y0, x1, y1 as frame fractions, y from the bottom

// True for a rectangle with a corner or border above 0.5 px, or else an edge of exactly four
// numbers. An ellipse never qualifies.
bool wanted(const MaskSettings& mask);

// The mask's rectangle at clip-local time t, in frame pixels, standardised (positive sides).
ImageRect rectangle(const MaskSettings& mask, double t, QSize size);

// The edge when it holds exactly four numbers.
std::optional<Edge> edgeOf(const MaskSettings& mask);

// White on the kept side of the edge line (left of P0 -> P1), starting `inset` px in from the
// line with a one-pixel ramp; black on the other side. Covers F.
Image halfPlane(const Edge& edge, double inset, QSize size);

// White inside the rectangle (corners rounded by up to half its shorter side, cut by the edge
// when given), black elsewhere in F. All black for a rectangle 0.5 px wide or high or less.
Image coverage(
    const ImageRect& rect, double radius, const std::optional<Edge>& edge, double inset, QSize size);

// The part of F that a mask of this rectangle and feather can leave visible when not inverted:
// the rectangle grown by the blur's reach (three sigma, whole pixels, plus a pixel for bilinear
// sampling), cut to F. Beyond it the blurred coverage is below half a step of 8 bits.
ImageRect reach(const ImageRect& rect, double feather, QSize size);
// How far beyond its rectangle such a mask reaches, in pixels.
double reachMargin(double feather);

// The feathered coverage of a mask shape computed straight into the cache's values, standing for
// "the shape on black, clamped to F, blurred by the feather": rect is the mask's rectangle (an
// ellipse is the one the mask draws in it, its soft rim included), radius a rounded box's corners.
// None (the recipe is rendered) for a feather below FeatheredShape::kLeastSigma (three times that for
// an ellipse), where the image layer's blur is exact and the recipe's own pixels show, and for a
// rectangle with no area.
CoverageCache::DirectFill featheredFill(
    FeatheredShape::Kind kind, const ImageRect& rect, double radius, double feather, bool invert, QSize size);

// The picture cut by the mask with its extras, transparent where cut away, cropped to F. The
// border ring (not drawn when inverted) replaces the picture between the outer and inner shapes;
// the feather softens only the outer edge. Does not look at `enabled`. When not inverted, the
// result's extent is the mask's reach, so that nothing outside it is computed. With a cache, the
// shapes are computed once per change of the mask and kept there, for `owner` (the clip).
Image apply(const Image& image, const MaskSettings& mask, double t, QSize size,
    CoverageCache* cache = nullptr, const std::string& owner = {});

} // namespace tx::MaskExtras
