// The full-size zoom blur against its passes computed directly: at the distances from the centre
// and the amount of the engine's default on a 1080p frame, and on small pictures whose centre lies
// outside them or on a corner (reads held to the edge, so a group of four pixels reads one pixel),
// at odd origins and widths that leave partial groups of four. Each row of a pass, made straight
// from its two source rows four pixels at a time where the processor allows, gives the pixels of
// the direct passes.
// The rows of each half are made four at a time, outward from the centre, each pass of all four
// before the next: four rows that read source rows in a row in one sweep over them, else two by two
// (three source rows in a row, or the same two), else row by row (a row held at the picture's edge,
// whose weight is 0). Every row made so gives the direct passes' pixels too: halves that leave 0 to
// 3 rows over, scales small enough that neighbouring rows read the same two rows, centres beyond the
// picture's edges, odd and even widths (the last pass's rows aligned for stores that bypass the
// caches, or not).
#include "image_test_support.h"

#include "platform/image/zoom_blur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tx::test {

namespace {

using ZoomRowsPixel = std::array<float, 4>;

// The passes over the picture's rectangle r (pixels from src), each the mean of the picture and its
// copy scaled toward the centre, read bilinearly and held to r.
std::vector<ZoomRowsPixel> zoomRowsDirect(
    const PixelGrid& src, const PixelRect& r, ImagePoint c, double amount)
{
    const int w = r.width, h = r.height;
    std::vector<ZoomRowsPixel> a(std::size_t(w) * std::size_t(h)), b(a.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Pixel& p = src.at(r.x + x, r.y + y);
            a[std::size_t(y) * std::size_t(w) + std::size_t(x)] = {p.r, p.g, p.b, p.a};
        }
    const int passes = zoomBlurPasses(amount);
    double s = std::pow(std::max(1 - amount / 100, 1e-6), 1.0 / ((1 << passes) - 1));
    std::vector<int> xa(static_cast<std::size_t>(w)), xb(xa.size());
    std::vector<int> ya(static_cast<std::size_t>(h)), yb(ya.size());
    std::vector<float> tx(xa.size()), ty(ya.size());
    const auto taps = [](double centre, int lo, int n, double scale, std::vector<int>& qa,
                          std::vector<int>& qb, std::vector<float>& t) {
        for (int i = 0; i < n; ++i) {
            const double p
                = std::clamp(centre + (lo + i + 0.5 - centre) * scale - 0.5, double(lo), double(lo + n - 1));
            const int q = int(std::floor(p));
            qa[std::size_t(i)] = q - lo;
            qb[std::size_t(i)] = std::min(q + 1, lo + n - 1) - lo;
            t[std::size_t(i)] = float(p - q);
        }
    };
    for (int k = 0; k < passes; ++k, s *= s) {
        taps(c.x, r.x, w, s, xa, xb, tx);
        taps(c.y, r.y, h, s, ya, yb, ty);
        for (int y = 0; y < h; ++y) {
            const ZoomRowsPixel* top = &a[std::size_t(ya[std::size_t(y)]) * std::size_t(w)];
            const ZoomRowsPixel* bottom = &a[std::size_t(yb[std::size_t(y)]) * std::size_t(w)];
            const float v = ty[std::size_t(y)];
            for (int x = 0; x < w; ++x) {
                const auto X = std::size_t(x);
                const ZoomRowsPixel &p = top[xa[X]], &q = top[xb[X]], &u = bottom[xa[X]], &e = bottom[xb[X]];
                const ZoomRowsPixel& own = a[std::size_t(y) * std::size_t(w) + X];
                ZoomRowsPixel& o = b[std::size_t(y) * std::size_t(w) + X];
                for (int ch = 0; ch < 4; ++ch) {
                    const float up = p[ch] + (q[ch] - p[ch]) * tx[X];
                    const float down = u[ch] + (e[ch] - u[ch]) * tx[X];
                    o[ch] = (own[ch] + (up + (down - up) * v)) * 0.5f;
                }
            }
        }
        std::swap(a, b);
    }
    return a;
}

struct ZoomRowsCase {
    const char* name;
    PixelRect rect; // the picture
    ImagePoint centre; // in the picture's space
    double amount;
};

} // namespace

TEST(ZoomBlur, FullSizeMatchesItsDirectPasses)
{
    const ZoomRowsCase cases[] = {
        // The upper half of a 1080p frame about its centre: every row and column as far from the
        // centre as the frame's, at the engine's default amount (seven passes).
        {"1080p at the engine's default", {0, 0, 1920, 540}, {960, 0}, 18},
        {"centre left of the picture", {0, 0, 301, 83}, {-40.3, 30.6}, 60},
        {"centre right of and above it", {-7, 3, 297, 45}, {330.2, 61.7}, 35},
        {"centre on a corner, odd origin", {5, -9, 130, 71}, {5, -9}, 80},
        {"centre inside, partial groups", {3, 1, 62, 37}, {29.4, 11.1}, 6},
        // Rows made four, two or one at a time: halves that leave 0 to 3 rows over, rows reading
        // the same two, rows held at an edge, widths odd and even.
        {"two rows over in each half", {0, 0, 67, 41}, {30.2, 20.1}, 30},
        {"no row over above the centre, three below", {0, 0, 66, 44}, {31.7, 21.4}, 30},
        {"one row above the central block, two below", {0, 0, 33, 9}, {16.5, 5.0}, 40},
        {"neighbouring rows read the same two, one row over", {0, 0, 71, 63}, {35.3, 31.2}, 90},
        {"centre below the picture, rows held at its edge", {2, 5, 59, 37}, {30.1, -20.4}, 70},
        {"centre above and right of it, columns held too", {-3, 1, 45, 30}, {60.6, 50.2}, 85},
        {"a picture two pixels wide", {0, 0, 2, 23}, {0.7, 11.3}, 50},
        {"no blur", {0, 0, 21, 15}, {10.2, 7.7}, 0},
    };
    for (const ZoomRowsCase& c : cases) {
        const PixelRect& r = c.rect;
        const Image in = bgraImage(r.width, r.height, [](int x, int y) {
            return Rgba8 {std::uint8_t((x * 41 + y * 7) % 256), std::uint8_t(((x / 3 + y / 4) % 2) * 230),
                std::uint8_t((y * 3 + x / 5) % 256), 255};
        }).transformed(AffineTransform::translation(r.x, r.y));
        const PixelGrid src = renderGrid(in, r);
        const PixelGrid got = renderGrid(zoomBlur(in, c.centre, c.amount, zoomBlurPasses(c.amount)), r);
        const std::vector<ZoomRowsPixel> want = zoomRowsDirect(src, r, c.centre, c.amount);
        float worst = 0;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                const Pixel& p = got.at(r.x + x, r.y + y);
                const ZoomRowsPixel& q = want[std::size_t(y) * std::size_t(r.width) + std::size_t(x)];
                worst = std::max({worst, std::abs(p.r - q[0]), std::abs(p.g - q[1]), std::abs(p.b - q[2]),
                    std::abs(p.a - q[3])});
            }
        EXPECT_LT(worst, 1e-6) << c.name;
    }
}

} // namespace tx::test
