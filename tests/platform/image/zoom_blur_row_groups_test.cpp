// The full-size zoom blur makes the rows of each half four at a time, outward from the centre, each
// pass of all four before the next: four rows that read source rows in a row in one sweep over them,
// else two by two, where two rows read three source rows in a row or the same two, else row by row
// (a row held at the picture's edge, whose weight is 0), the last rows of a half likewise.
// Every row made so must give the pixels of the passes computed directly: halves whose row counts
// leave 0 to 3 rows over, scales small enough that neighbouring rows read the same two rows, centres
// beyond the picture's edges (rows and columns held there), odd and even widths (the last pass's
// rows aligned for stores that bypass the caches, or not).
#include "image_test_support.h"

#include "platform/image/zoom_blur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tx::test {

namespace {

using ZoomGroupsPixel = std::array<float, 4>;

// The passes over the picture's rectangle r (pixels from src), each the mean of the picture and its
// copy scaled toward the centre, read bilinearly and held to r.
std::vector<ZoomGroupsPixel> zoomGroupsDirect(
    const PixelGrid& src, const PixelRect& r, ImagePoint c, double amount)
{
    const int w = r.width, h = r.height;
    std::vector<ZoomGroupsPixel> a(std::size_t(w) * std::size_t(h)), b(a.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Pixel& p = src.at(r.x + x, r.y + y);
            a[std::size_t(y) * std::size_t(w) + std::size_t(x)] = {p.r, p.g, p.b, p.a};
        }
    const int passes = zoomBlurPasses(amount);
    double s = std::pow(std::max(1 - amount / 100, 1e-6), 1.0 / ((1 << passes) - 1));
    struct Tap {
        int a, b;
        float t;
    };
    const auto taps = [](double centre, int lo, int n, double scale) {
        std::vector<Tap> out(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const double p
                = std::clamp(centre + (lo + i + 0.5 - centre) * scale - 0.5, double(lo), double(lo + n - 1));
            const int q = int(std::floor(p));
            out[std::size_t(i)] = {q - lo, std::min(q + 1, lo + n - 1) - lo, float(p - q)};
        }
        return out;
    };
    for (int k = 0; k < passes; ++k, s *= s) {
        const std::vector<Tap> xs = taps(c.x, r.x, w, s), ys = taps(c.y, r.y, h, s);
        for (int y = 0; y < h; ++y) {
            const Tap& v = ys[std::size_t(y)];
            const ZoomGroupsPixel* top = &a[std::size_t(v.a) * std::size_t(w)];
            const ZoomGroupsPixel* bottom = &a[std::size_t(v.b) * std::size_t(w)];
            for (int x = 0; x < w; ++x) {
                const Tap& u = xs[std::size_t(x)];
                const ZoomGroupsPixel &p = top[u.a], &q = top[u.b], &e = bottom[u.a], &f = bottom[u.b];
                const ZoomGroupsPixel& own = a[std::size_t(y) * std::size_t(w) + std::size_t(x)];
                ZoomGroupsPixel& o = b[std::size_t(y) * std::size_t(w) + std::size_t(x)];
                for (std::size_t ch = 0; ch < 4; ++ch) {
                    const float up = p[ch] + (q[ch] - p[ch]) * u.t;
                    const float down = e[ch] + (f[ch] - e[ch]) * u.t;
                    o[ch] = (own[ch] + (up + (down - up) * v.t)) * 0.5f;
                }
            }
        }
        std::swap(a, b);
    }
    return a;
}

} // namespace

TEST(ZoomBlur, RowsMadeTogetherMatchTheDirectPasses)
{
    const struct {
        const char* name;
        PixelRect rect; // the picture
        ImagePoint centre; // in the picture's space
        double amount;
    } cases[] = {
        {"two rows over in each half", {0, 0, 67, 41}, {30.2, 20.1}, 30},
        {"no row over above the centre, three below", {0, 0, 66, 44}, {31.7, 21.4}, 30},
        {"one row above the central block, two below", {0, 0, 33, 9}, {16.5, 5.0}, 40},
        {"neighbouring rows read the same two, one row over", {0, 0, 71, 63}, {35.3, 31.2}, 90},
        {"centre below the picture, rows held at its edge", {2, 5, 59, 37}, {30.1, -20.4}, 70},
        {"centre above and right of it, columns held too", {-3, 1, 45, 30}, {60.6, 50.2}, 85},
        {"a picture two pixels wide", {0, 0, 2, 23}, {0.7, 11.3}, 50},
        {"no blur", {0, 0, 21, 15}, {10.2, 7.7}, 0},
    };
    for (const auto& c : cases) {
        const PixelRect& r = c.rect;
        const Image in = bgraImage(r.width, r.height, [](int x, int y) {
            return Rgba8 {std::uint8_t((x * 53 + y * 11) % 256), std::uint8_t(((x / 2 + y / 3) % 2) * 220),
                std::uint8_t((y * 29 + x * 3) % 256), 255};
        }).transformed(AffineTransform::translation(r.x, r.y));
        const PixelGrid src = renderGrid(in, r);
        const PixelGrid got = renderGrid(zoomBlur(in, c.centre, c.amount, zoomBlurPasses(c.amount)), r);
        const std::vector<ZoomGroupsPixel> want = zoomGroupsDirect(src, r, c.centre, c.amount);
        float worst = 0;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                const Pixel& p = got.at(r.x + x, r.y + y);
                const ZoomGroupsPixel& q = want[std::size_t(y) * std::size_t(r.width) + std::size_t(x)];
                worst = std::max({worst, std::abs(p.r - q[0]), std::abs(p.g - q[1]), std::abs(p.b - q[2]),
                    std::abs(p.a - q[3])});
            }
        EXPECT_LT(worst, 1e-6) << c.name;
    }
}

} // namespace tx::test
