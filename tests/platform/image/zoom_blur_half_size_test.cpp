// The half-size zoom blur computed directly: the picture averaged over 2 × 2 blocks (held to its
// edges), the passes on that grid about the halved centre, and the result read back bilinearly
// (held to the grid). The tiles read back only the columns they need, four pixels at a time where
// the processor allows: the same pixels, at an odd picture origin and widths that leave partial
// groups and tiles.
#include "image_test_support.h"

#include "platform/image/zoom_blur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tx::test {

namespace {

// A picture's pixels as a plain grid, x to the right and y up from the rectangle's origin.
struct HalfZoomPlane {
    int x0 = 0, y0 = 0, w = 0, h = 0;
    std::vector<Pixel> px;
    Pixel& at(int x, int y) { return px[std::size_t(y - y0) * std::size_t(w) + std::size_t(x - x0)]; }
    const Pixel& at(int x, int y) const
    {
        return px[std::size_t(y - y0) * std::size_t(w) + std::size_t(x - x0)];
    }
};

Pixel halfZoomMix(const Pixel& a, const Pixel& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The grid's pixel (i, j) covers pixels 2i, 2i + 1 across and 2j, 2j + 1 up.
int halfZoomDown(int v)
{
    return v >= 0 ? v / 2 : -((1 - v) / 2);
}

HalfZoomPlane halfZoomDirect(const PixelGrid& src, const PixelRect& r, ImagePoint centre, double amount)
{
    // 2 × 2 means, held to the picture.
    HalfZoomPlane g;
    g.x0 = halfZoomDown(r.x);
    g.y0 = halfZoomDown(r.y);
    g.w = halfZoomDown(r.maxX() + 1) - g.x0;
    g.h = halfZoomDown(r.maxY() + 1) - g.y0;
    g.px.resize(std::size_t(g.w) * std::size_t(g.h));
    const auto heldX = [&](int v) { return std::clamp(v, r.x, r.maxX() - 1); };
    const auto heldY = [&](int v) { return std::clamp(v, r.y, r.maxY() - 1); };
    for (int j = g.y0; j < g.y0 + g.h; ++j)
        for (int i = g.x0; i < g.x0 + g.w; ++i) {
            const Pixel& a = src.at(heldX(2 * i), heldY(2 * j));
            const Pixel& b = src.at(heldX(2 * i + 1), heldY(2 * j));
            const Pixel& c = src.at(heldX(2 * i), heldY(2 * j + 1));
            const Pixel& d = src.at(heldX(2 * i + 1), heldY(2 * j + 1));
            g.at(i, j) = {(a.r + b.r + c.r + d.r) * 0.25f, (a.g + b.g + c.g + d.g) * 0.25f,
                (a.b + b.b + c.b + d.b) * 0.25f, (a.a + b.a + c.a + d.a) * 0.25f};
        }
    // The passes on the grid, each the mean of the grid and its copy scaled toward the centre.
    const int passes = zoomBlurPasses(amount, 2);
    const double cx = centre.x / 2, cy = centre.y / 2;
    double s = std::pow(1 - amount / 100, 1.0 / ((1 << passes) - 1));
    for (int k = 0; k < passes; ++k, s *= s) {
        HalfZoomPlane next = g;
        for (int j = g.y0; j < g.y0 + g.h; ++j)
            for (int i = g.x0; i < g.x0 + g.w; ++i) {
                const double fx = std::clamp(cx + (i + 0.5 - cx) * s - 0.5, double(g.x0), g.x0 + g.w - 1.0);
                const double fy = std::clamp(cy + (j + 0.5 - cy) * s - 0.5, double(g.y0), g.y0 + g.h - 1.0);
                const int xa = int(std::floor(fx)), ya = int(std::floor(fy));
                const int xb = std::min(xa + 1, g.x0 + g.w - 1), yb = std::min(ya + 1, g.y0 + g.h - 1);
                const float tx = float(fx - xa), ty = float(fy - ya);
                const Pixel top = halfZoomMix(g.at(xa, ya), g.at(xb, ya), tx);
                const Pixel bottom = halfZoomMix(g.at(xa, yb), g.at(xb, yb), tx);
                const Pixel scaled = halfZoomMix(top, bottom, ty);
                const Pixel& own = g.at(i, j);
                next.at(i, j) = {(own.r + scaled.r) * 0.5f, (own.g + scaled.g) * 0.5f,
                    (own.b + scaled.b) * 0.5f, (own.a + scaled.a) * 0.5f};
            }
        g = std::move(next);
    }
    // Read back bilinearly, held to the grid.
    HalfZoomPlane out {
        r.x, r.y, r.width, r.height, std::vector<Pixel>(std::size_t(r.width) * std::size_t(r.height))};
    const auto tap = [](int v, int lo, int n, int& a, int& b, float& t) {
        const double u = std::clamp((v + 0.5) / 2 - 0.5, double(lo), double(lo + n - 1));
        a = int(std::floor(u));
        b = std::min(a + 1, lo + n - 1);
        t = float(u - a);
    };
    for (int y = r.y; y < r.maxY(); ++y)
        for (int x = r.x; x < r.maxX(); ++x) {
            int xa, xb, ya, yb;
            float tx, ty;
            tap(x, g.x0, g.w, xa, xb, tx);
            tap(y, g.y0, g.h, ya, yb, ty);
            out.at(x, y) = halfZoomMix(
                halfZoomMix(g.at(xa, ya), g.at(xa, yb), ty), halfZoomMix(g.at(xb, ya), g.at(xb, yb), ty), tx);
        }
    return out;
}

} // namespace

TEST(ZoomBlur, AtHalfSizeMatchesItsDirectComputation)
{
    // 301 pixels: tiles of 256 and 45 columns, groups of four and a partial one; odd origins, and
    // an even one, whose blocks are averaged straight from the tiles of the picture.
    for (const PixelRect r :
        {PixelRect {-7, 3, 301, 83}, PixelRect {4, -5, 62, 37}, PixelRect {-6, 2, 301, 83}})
        for (const double amount : {6.0, 35.0}) {
            const Image in = bgraImage(r.width, r.height, [](int x, int y) {
                return Rgba8 {std::uint8_t((x * 41 + y * 7) % 256), std::uint8_t(((x / 3 + y / 4) % 2) * 230),
                    std::uint8_t(y * 3), 255};
            }).transformed(AffineTransform::translation(r.x, r.y));
            const ImagePoint centre {r.x + 0.4 * r.width, r.y + 0.65 * r.height};
            const PixelGrid src = renderGrid(in, r);
            const PixelGrid got = renderGrid(zoomBlur(in, centre, amount, zoomBlurPasses(amount, 2), 2), r);
            const HalfZoomPlane want = halfZoomDirect(src, r, centre, amount);
            for (int y = r.y; y < r.maxY(); ++y)
                for (int x = r.x; x < r.maxX(); ++x) {
                    const Pixel& p = got.at(x, y);
                    const Pixel& q = want.at(x, y);
                    ASSERT_NEAR(p.r, q.r, 1e-5) << x << "," << y << " amount " << amount;
                    ASSERT_NEAR(p.g, q.g, 1e-5) << x << "," << y << " amount " << amount;
                    ASSERT_NEAR(p.b, q.b, 1e-5) << x << "," << y << " amount " << amount;
                    ASSERT_NEAR(p.a, q.a, 1e-5) << x << "," << y << " amount " << amount;
                }
        }
}

} // namespace tx::test
