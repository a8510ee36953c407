#include "render/mask_extras.h"

#include "platform/image/coverage_cache.h"
#include "platform/image/filter.h"

#include <algorithm>
#include <cmath>

namespace tx::MaskExtras {

namespace {

ImageRect frameRect(QSize size)
{
    return {0, 0, double(size.width()), double(size.height())};
}

Image solid(const ImageColor& c, QSize size)
{
    return Image::color(c).cropped(frameRect(size));
}

// The same rectangle with positive sides.
ImageRect standardized(ImageRect r)
{
    if (r.width < 0) {
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0) {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}

} // namespace

bool wanted(const MaskSettings& mask)
{
    if (mask.shape != MaskSettings::Shape::rectangle)
        return false;
    if (mask.corner && *mask.corner > 0.5)
        return true;
    if (mask.border && *mask.border > 0.5)
        return true;
    return edgeOf(mask).has_value();
}

ImageRect rectangle(const MaskSettings& mask, double t, QSize size)
{
    const double W = size.width(), H = size.height();
    const double cx = mask.cx.at(t), cy = mask.cy.at(t), w = mask.w.at(t), h = mask.h.at(t);
    return standardized({(cx - w / 2) * W, (cy - h / 2) * H, w * W, h * H});
}

std::optional<Edge> edgeOf(const MaskSettings& mask)
{
    if (!mask.edge || mask.edge->size() != 4)
        return std::nullopt;
    const QList<double>& e = *mask.edge;
    return Edge {e[0], e[1], e[2], e[3]};
}

double reachMargin(double feather)
{
    return (feather > 0.5 ? std::ceil(3 * feather) : 0) + 2;
}

ImageRect reach(const ImageRect& rect, double feather, QSize size)
{
    const double margin = reachMargin(feather);
    return standardized(rect).insetBy(-margin, -margin).intersected(frameRect(size));
}

Image halfPlane(const Edge& edge, double inset, QSize size)
{
    const double W = size.width(), H = size.height();
    const double p0x = edge[0] * W, p0y = edge[1] * H;
    const double dx = edge[2] * W - p0x, dy = edge[3] * H - p0y;
    const double len = std::max(std::sqrt(dx * dx + dy * dy), 0.0001); // two equal points
    const double nx = -dy / len, ny = dx / len; // unit normal, left of P0 -> P1
    const double ax = p0x + nx * inset, ay = p0y + ny * inset;
    Image plane = Filter::apply("CILinearGradient",
        {{"inputPoint0", ImageVector {ax, ay}}, {"inputPoint1", ImageVector {ax + nx, ay + ny}},
            {"inputColor0", ImageColor::black()}, {"inputColor1", ImageColor::white()}});
    if (plane.isNull())
        plane = Image::color(ImageColor::white()); // no cut
    return plane.cropped(frameRect(size));
}

Image coverage(
    const ImageRect& rect, double radius, const std::optional<Edge>& edge, double inset, QSize size)
{
    const ImageRect frame = frameRect(size);
    const Image black = solid(ImageColor::black(), size);
    if (!(rect.width > 0.5) || !(rect.height > 0.5))
        return black;
    const double r = std::min(std::min(rect.width, rect.height) * 0.5, radius);
    Image shape = Image::color(ImageColor::white()).cropped(rect);
    if (r > 0.5) {
        const Image rounded = Filter::apply("CIRoundedRectangleGenerator",
            {{"inputExtent", ImageVector {rect.x, rect.y, rect.width, rect.height}}, {"inputRadius", r},
                {"inputColor", ImageColor::white()}});
        if (!rounded.isNull())
            shape = rounded;
    }
    Image c = shape.compositedOver(black).cropped(frame);
    if (edge) {
        const Image cut = Filter::apply("CIMultiplyCompositing",
            {{"inputImage", c}, {"inputBackgroundImage", halfPlane(*edge, inset, size)}});
        if (!cut.isNull())
            c = cut.cropped(frame);
    }
    return c;
}

CoverageCache::DirectFill featheredFill(
    FeatheredShape::Kind kind, const ImageRect& rect, double radius, double feather, bool invert, QSize size)
{
    if (!(feather >= FeatheredShape::kLeastSigma) || !std::isfinite(feather) || !(rect.width > 0.5)
        || !(rect.height > 0.5) || !std::isfinite(rect.width) || !std::isfinite(rect.height))
        return {};
    FeatheredShape shape;
    shape.kind = kind;
    shape.rect = rect;
    shape.radius = radius;
    shape.sigma = feather;
    shape.frame = {0, 0, size.width(), size.height()};
    shape.invert = invert;
    if (kind == FeatheredShape::Kind::ellipse) {
        // The mask's disc of diameter m (the shorter side) ramps from white to clear over its last
        // half pixel, then is stretched to the rectangle: the same coverage as the ellipse whose edge
        // lies in the middle of that ramp. Drawn at pixel centres, that ramp strays from the true
        // outline by up to a fifth of a pixel here and there, which a feather below 12 px still
        // shows (a step or more of 8 bits): there the recipe is kept.
        const double m = std::min(rect.width, rect.height);
        if (!(m > 1) || !(feather >= 3 * FeatheredShape::kLeastSigma))
            return {};
        const double a = (m / 2 - 0.25) * rect.width / m, b = (m / 2 - 0.25) * rect.height / m;
        shape.rect = {rect.midX() - a, rect.midY() - b, 2 * a, 2 * b};
    }
    return [shape](float* values, const PixelRect& r, const CoverageCache::ParallelFor& parallelFor) {
        shape.fill(values, r, parallelFor);
    };
}

Image apply(const Image& image, const MaskSettings& mask, double t, QSize size, CoverageCache* cache,
    const std::string& owner)
{
    const ImageRect frame = frameRect(size);
    const ImageRect rect = rectangle(mask, t, size);
    const double corner = std::max(mask.corner.value_or(0), 0.0);
    const double border = std::max(mask.border.value_or(0), 0.0);
    const std::optional<Edge> edge = edgeOf(mask);
    const ImageRect visible = mask.invert ? frame : reach(rect, mask.feather, size);
    // A shape kept in the cache under everything its pixels and the region it is read over follow
    // from.
    const auto kept = [&](const Image& shape, const char* name, std::initializer_list<double> values,
                          CoverageCache::DirectFill fill = {}) {
        if (!cache)
            return shape;
        std::string key = name;
        for (const double v : values)
            appendKey(key, v);
        for (const double v : {rect.x, rect.y, rect.width, rect.height, corner, mask.feather,
                 double(mask.invert), double(edge.has_value()), double(size.width()), double(size.height())})
            appendKey(key, v);
        if (edge)
            for (const double v : *edge)
                appendKey(key, v);
        return cache->kept(shape, std::move(key), visible, owner + name, std::move(fill));
    };

    Image outer = coverage(rect, corner, edge, 0, size);
    Image picture = image;
    if (border > 0.5 && !mask.invert) {
        // A rectangle shrunk to nothing has no inside (its coverage is all black): the whole
        // shape becomes ring colour.
        const ImageRect inner {
            rect.x + border, rect.y + border, rect.width - 2 * border, rect.height - 2 * border};
        const Image innerMask
            = kept(coverage(inner, std::max(corner - border, 0.0), edge, border, size), "inner", {border});
        const RGBA rc = mask.borderColor.value_or(RGBA {1, 1, 1, 1});
        const Image ring = solid(ImageColor {rc.r, rc.g, rc.b, std::clamp(rc.a, 0.0, 1.0)}, size);
        const Image blended = Filter::apply("CIBlendWithMask",
            {{"inputImage", image}, {"inputBackgroundImage", ring}, {"inputMaskImage", innerMask}});
        if (!blended.isNull())
            picture = blended;
    }
    if (mask.feather > 0.5)
        outer = outer.clampedToExtent().applyingGaussianBlur(mask.feather).cropped(frame);
    if (mask.invert)
        outer = outer.applyingFilter("CIColorInvert");
    // Without a slanted edge the outer shape is a box or a rounded box, whose feathered coverage is
    // computed in the cache rather than rendered and blurred.
    const double rounded = std::min(std::min(rect.width, rect.height) * 0.5, corner);
    outer = kept(outer, "outer", {},
        edge ? CoverageCache::DirectFill {}
             : featheredFill(rounded > 0.5 ? FeatheredShape::Kind::roundedBox : FeatheredShape::Kind::box,
                 rect, rounded, mask.feather, mask.invert, size));
    // No background: transparent where the mask is black, as over a clear frame.
    const Image result
        = Filter::apply("CIBlendWithMask", {{"inputImage", picture}, {"inputMaskImage", outer}});
    return result.isNull() ? solid(ImageColor::clear(), size) : result.cropped(visible);
}

} // namespace tx::MaskExtras
