// Stylising filters: unsharp mask, bloom, gloom, edges, edge work, comic effect, the 3 × 3
// convolution and the vignette. Where a filter's maths is not published, ours keeps its documented
// parameters and identity cases.
#include "platform/image/filter_registry.h"
#include "platform/image/neighbourhood_node.h"
#include "platform/image/pixel4.h"
#include "platform/image/pointwise.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tx {

namespace {
// Premultiplied per-pixel combination of two pictures over the first one's extent.
template <class F> Image combine(const Image& a, const Image& b, F fn)
{
    return combinePremultiplied(a, b, a.extent(), fn);
}

// Sharpens by adding back the difference from a Gaussian blur: in + (in − blur) × intensity. The
// blur reads the picture's edge pixels beyond its extent, so edges are not brightened.
Image unsharpMask(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const double r = p.radius(2.5);
    const float k = float(p.number("inputIntensity", 0.5));
    if (r <= 0 || k == 0)
        return in;
    const Image blurred = in.clampedToExtent().applyingGaussianBlur(r);
    return combine(in, blurred, [k](const float* s, const float* b, float* o) {
        for (int c = 0; c < 4; ++c)
            o[c] = s[c] + (s[c] - b[c]) * k;
    });
}

// A soft glow: the picture screened with its blur scaled by the intensity.
Image bloom(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const double r = p.radius(10);
    const float k = float(p.number("inputIntensity", 0.5));
    if (r <= 0 || k == 0)
        return in;
    const Image glow = in.applyingGaussianBlur(r);
    return combinePremultiplied(glow, in, glow.extent(), [k](const float* g, const float* s, float* o) {
        for (int c = 0; c < 3; ++c) {
            const float add = g[c] * k;
            o[c] = s[c] + add - s[c] * add;
        }
        o[3] = std::max(s[3], g[3] * std::min(k, 1.0f));
    });
}

// Dulled highlights: the picture multiplied toward its blur by the intensity.
Image gloom(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const double r = p.radius(10);
    const float k = float(p.number("inputIntensity", 0.5));
    if (r <= 0 || k == 0)
        return in;
    const Image blurred = in.applyingGaussianBlur(r);
    return combinePremultiplied(blurred, in, blurred.extent(), [k](const float* g, const float* s, float* o) {
        for (int c = 0; c < 3; ++c) {
            const float dim = std::min(s[c], g[c]);
            o[c] = s[c] + (dim - s[c]) * k;
        }
        o[3] = s[3];
    });
}

// Gradient magnitude of each colour channel (Sobel) times the intensity, opaque: edges glow on
// black.
Image edges(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const float k = float(p.number("inputIntensity", 1));
    return applyNeighbourhood(
        in.extent(), {{in, 1, 1}}, [k](std::span<const TileView> v, const TileView& out) {
            const TileView& s = v[0];
            for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
                const float *up = s.row(y + 1), *mid = s.row(y), *dn = s.row(y - 1);
                float* o = out.row(y);
                for (int x = out.rect.x; x < out.rect.maxX(); ++x, o += 4) {
                    const std::ptrdiff_t i = std::ptrdiff_t(x - s.rect.x) * 4;
                    const Pixel4 gx = (loadPixel(up + i + 4) + loadPixel(mid + i + 4) * splatPixel(2)
                                          + loadPixel(dn + i + 4))
                        - (loadPixel(up + i - 4) + loadPixel(mid + i - 4) * splatPixel(2)
                            + loadPixel(dn + i - 4));
                    const Pixel4 gy
                        = (loadPixel(up + i - 4) + loadPixel(up + i) * splatPixel(2) + loadPixel(up + i + 4))
                        - (loadPixel(dn + i - 4) + loadPixel(dn + i) * splatPixel(2) + loadPixel(dn + i + 4));
                    for (int c = 0; c < 3; ++c)
                        o[c] = std::min(std::sqrt(gx[c] * gx[c] + gy[c] * gy[c]) * 0.25f * k, 1.0f);
                    o[3] = 1;
                }
            }
        });
}

// Woodcut lines: where the luma of a light blur (radius / 2) and a wider one (radius) differ, white
// lines on transparent; elsewhere nothing.
Image edgeWork(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const double r = std::max(p.radius(3), 0.5);
    const Image clamped = in.clampedToExtent();
    const Image fine = clamped.applyingGaussianBlur(r * 0.5), wide = clamped.applyingGaussianBlur(r);
    return combinePremultiplied(fine, wide, in.extent(), [](const float* a, const float* b, float* o) {
        const float la = 0.2126f * a[0] + 0.7152f * a[1] + 0.0722f * a[2];
        const float lb = 0.2126f * b[0] + 0.7152f * b[1] + 0.0722f * b[2];
        const float u = std::clamp((lb - la - 0.005f) / 0.02f, 0.0f, 1.0f);
        const float line = u * u * (3 - 2 * u);
        o[0] = o[1] = o[2] = o[3] = line;
    });
}

// Flat comic colours with inked outlines: colours posterised to four levels, darkened to black
// where the luma's gradient is strong.
Image comicEffect(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const Image soft = in.clampedToExtent().applyingGaussianBlur(1.0);
    return applyNeighbourhood(
        in.extent(), {{soft, 1, 1}}, [](std::span<const TileView> v, const TileView& out) {
            const TileView& s = v[0];
            const auto luma = [&](int x, int y) {
                const float* q = s.at(x, y);
                return 0.2126f * q[0] + 0.7152f * q[1] + 0.0722f * q[2];
            };
            for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
                float* o = out.row(y);
                for (int x = out.rect.x; x < out.rect.maxX(); ++x, o += 4) {
                    const float gx = luma(x + 1, y + 1) + 2 * luma(x + 1, y) + luma(x + 1, y - 1)
                        - luma(x - 1, y + 1) - 2 * luma(x - 1, y) - luma(x - 1, y - 1);
                    const float gy = luma(x - 1, y + 1) + 2 * luma(x, y + 1) + luma(x + 1, y + 1)
                        - luma(x - 1, y - 1) - 2 * luma(x, y - 1) - luma(x + 1, y - 1);
                    const float g = std::sqrt(gx * gx + gy * gy);
                    const float u = std::clamp((g - 0.25f) / 0.35f, 0.0f, 1.0f);
                    const float ink = 1 - u * u * (3 - 2 * u);
                    const float* q = s.at(x, y);
                    const float a = q[3];
                    for (int c = 0; c < 3; ++c) {
                        const float col = a > 0 ? q[c] / a : 0.0f;
                        o[c] = std::round(std::clamp(col, 0.0f, 1.0f) * 3) / 3 * ink * a;
                    }
                    o[3] = a;
                }
            }
        });
}

// Weights in reading order: the first row of three is the row above (y + 1), left to right. The
// weighted sum covers every channel, alpha included; the bias is added to every channel.
Image convolution3x3(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    std::array<float, 9> w {0, 0, 0, 0, 1, 0, 0, 0, 0};
    if (const FilterValue* v = p.find("inputWeights")) {
        if (const auto* list = std::get_if<std::vector<double>>(v)) {
            for (std::size_t i = 0; i < 9 && i < list->size(); ++i)
                w[i] = float((*list)[i]);
        }
    }
    const float bias = float(p.number("inputBias", 0));
    return applyNeighbourhood(in.extent().insetBy(-1, -1), {{in, 1, 1}},
        [w, bias](std::span<const TileView> v, const TileView& out) {
            const TileView& s = v[0];
            for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
                const float* rows[3] = {s.row(y + 1), s.row(y), s.row(y - 1)};
                float* o = out.row(y);
                for (int x = out.rect.x; x < out.rect.maxX(); ++x, o += 4) {
                    const std::ptrdiff_t i = std::ptrdiff_t(x - s.rect.x) * 4;
                    Pixel4 sum = splatPixel(bias);
                    for (int r = 0; r < 3; ++r)
                        for (int c = 0; c < 3; ++c)
                            sum += loadPixel(rows[r] + i + (c - 1) * 4)
                                * splatPixel(w[std::size_t(r * 3 + c)]);
                    storePixel(o, sum);
                }
            }
        });
}

// Darkens toward the edges: full strength beyond the radius, fading in from radius × (1 − falloff).
Image vignetteEffect(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const ImageVector c = p.vector("inputCenter", {150, 150});
    const float k = float(p.number("inputIntensity", 1));
    const float r = float(std::max(p.number("inputRadius", 150), 0.0));
    const float falloff = float(std::clamp(p.number("inputFalloff", 0.5), 0.0, 1.0));
    if (k == 0)
        return in;
    const float cx = float(c.x()), cy = float(c.y());
    const float inner = r * (1 - falloff);
    return Image(std::make_shared<PointNode>(in.extent(), std::vector<NodePtr> {in.node()},
        [=](const float* const* rows, float* o, int n, int x, int y) {
            const float* s = rows[0];
            const float dy = float(y) + 0.5f - cy;
            for (int i = 0; i < n; ++i) {
                const float dx = float(x + i) + 0.5f - cx;
                const float d = std::sqrt(dx * dx + dy * dy);
                float u
                    = r > inner ? std::clamp((d - inner) / (r - inner), 0.0f, 1.0f) : (d >= r ? 1.0f : 0.0f);
                u = u * u * (3 - 2 * u);
                const float m = std::max(1 - k * u, 0.0f);
                o[i * 4] = s[i * 4] * m;
                o[i * 4 + 1] = s[i * 4 + 1] * m;
                o[i * 4 + 2] = s[i * 4 + 2] * m;
                o[i * 4 + 3] = s[i * 4 + 3];
            }
        }));
}
} // namespace

void addStylizeFilters(std::vector<FilterEntry>& t)
{
    t.push_back({"CIUnsharpMask", unsharpMask});
    t.push_back({"CIBloom", bloom});
    t.push_back({"CIGloom", gloom});
    t.push_back({"CIEdges", edges});
    t.push_back({"CIEdgeWork", edgeWork});
    t.push_back({"CIComicEffect", comicEffect});
    t.push_back({"CIConvolution3X3", convolution3x3});
    t.push_back({"CIVignetteEffect", vignetteEffect});
}

} // namespace tx
