// The distortion filters against a plain reference: the same mapping written one point at a time
// with the C library's maths and sampled by the general per-pixel warp, over a clamped warpPicture
// held as bytes and over one held as working values, with circles that reach past the warpPicture.
#include "image_test_support.h"
#include "platform/image/filter.h"
#include "platform/image/warp_kernel.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace tx::test {

namespace {
using Map = std::function<ImagePoint(ImagePoint)>;

// The frame is the exact size of warpPicture, and kCx, kCy is its middle, so a circle of radius
// 19.2 there spans y from -1.2 to 37.2 and leaves the picture at top and bottom.
const PixelRect kWarpFrame {0, 0, 64, 36};
constexpr double kCx = 32, kCy = 18;

Image warpPicture()
{
    return bgraImage(64, 36, [](int x, int y) {
        // Red peaks at 20 + 3 * 63 = 209 and green at 30 + 5 * 35 = 205, so neither wraps; the
        // columns beyond x = 50 are translucent, so alpha has an edge to interpolate as well.
        return Rgba8 {std::uint8_t(20 + 3 * x), std::uint8_t(30 + 5 * y),
            std::uint8_t((x * 7 + y * 13) % 256), std::uint8_t(x > 50 ? 200 : 255)};
    });
}

// The reference: the per-point warp over the clamped warpPicture, reading the rectangle grown by the
// box around the circle.
Image warpReference(const Image& in, const ImageRect& box, const Map& map)
{
    const WarpKernel k([map](ImagePoint d, std::span<const ImageVector>) { return map(d); });
    // Negative insets grow the box by two pixels a side, room for the neighbours that a sample at
    // the circle's edge blends in.
    const ImageRect grown = box.insetBy(-2, -2);
    // A pixel may read far from where it lies, so the rectangle asked for is the output rectangle
    // joined with the whole box; with the output rectangle alone, the pixels pulled in from
    // elsewhere would be missing.
    return k.apply(
        in.extent(), [grown](int, const ImageRect& r) { return r.united(grown); }, in.clampedToExtent());
}

// The square around the circle; extra widens it when the map reads beyond r, as for the ring:
// around(9.6, 6.4) is {16, 2, 32, 32}.
ImageRect around(double r, double extra = 0)
{
    return {kCx - r - extra, kCy - r - extra, 2 * (r + extra), 2 * (r + extra)};
}

// Scales a point's offset from the centre by factor(t), t being its distance as a share of r. The
// factor should reach 1 at t = 1, or the picture would tear at the rim, where points start to map
// to themselves.
Map radial(double r, std::function<double(double)> factor)
{
    return [=](ImagePoint d) {
        const double dx = d.x - kCx, dy = d.y - kCy;
        const double t = std::sqrt(dx * dx + dy * dy) / r;
        if (t >= 1)
            return d;
        const double k = factor(t);
        return ImagePoint {kCx + dx * k, kCy + dy * k};
    };
}

// Turns by the full angle at the centre, easing to none at the rim: with angle 3, a point halfway
// out turns by 3 * 0.5 * 0.5 = 0.75. The angle is in radians, so the vortex case converts its 390
// degrees first.
Map turned(double r, double angle)
{
    return [=](ImagePoint d) {
        const double dx = d.x - kCx, dy = d.y - kCy;
        const double t = std::sqrt(dx * dx + dy * dy) / r;
        if (t >= 1)
            return d;
        const double a = angle * (1 - t) * (1 - t), cs = std::cos(a), sn = std::sin(a);
        return ImagePoint {kCx + dx * cs - dy * sn, kCy + dx * sn + dy * cs};
    };
}

// One filter with its reference mapping. The params leave out inputImage, which the tests set, and
// box must hold the places around the centre that map reads from.
struct WarpCase {
    const char* name;
    const char* filter;
    FilterParams params;
    ImageRect box;
    Map map;
};

std::vector<WarpCase> cases()
{
    const ImageVector c(kCx, kCy);
    const double r = 19.2, w = 6.4, refr = 1.7, lr = 16;
    return {
        {"Bump", "CIBumpDistortion", {{"inputCenter", c}, {"inputRadius", r}, {"inputScale", 0.5}}, around(r),
            radial(r,
                [](double t) {
                    // The factor is 1 - 0.5 = 0.5 at the centre, which magnifies twofold, and 1 at
                    // the rim; at t = 0.5, u is 0.75 and the factor 0.71875.
                    const double u = 1 - t * t;
                    return std::max(0.0, 1 - 0.5 * u * u);
                })},
        {"Pinch", "CIPinchDistortion", {{"inputCenter", c}, {"inputRadius", r}, {"inputScale", 0.6}},
            around(r), radial(r, [](double t) { return t > 0 ? std::pow(t, 1 / 1.6 - 1) : 0.0; })},
        {"Twirl", "CITwirlDistortion", {{"inputCenter", c}, {"inputRadius", r}, {"inputAngle", 3.0}},
            around(r), turned(r, 3)},
        {"Vortex", "CIVortexDistortion", {{"inputCenter", c}, {"inputRadius", r}, {"inputAngle", 390.0}},
            around(r), turned(r, 390 * 3.14159265358979323846 / 180)},
        {"Splash", "CICircleSplashDistortion", {{"inputCenter", c}, {"inputRadius", 9.6}}, around(9.6),
            [](ImagePoint d) {
                const double dx = d.x - kCx, dy = d.y - kCy, dist = std::sqrt(dx * dx + dy * dy);
                if (dist <= 9.6)
                    return d;
                // Points outside the circle read the rim in their own direction, so the rim's
                // colours streak outwards: one 20 to the right of the centre reads 9.6 to the
                // right.
                return ImagePoint {kCx + dx * 9.6 / dist, kCy + dy * 9.6 / dist};
            }},
        {"Hole", "CIHoleDistortion", {{"inputCenter", c}, {"inputRadius", 3.84}}, around(3.84, 2),
            [](ImagePoint d) {
                const double dx = d.x - kCx, dy = d.y - kCy, d2 = dx * dx + dy * dy, r2 = 3.84 * 3.84;
                // Inside the hole the map points far outside the rectangle warpReference asks for,
                // so that nothing is found there even though the input is clamped.
                if (d2 <= r2)
                    return ImagePoint {-1e9, -1e9};
                // The new distance is sqrt(d2 - r2): a point 4.8 from the centre reads at 2.88.
                // Testing d2 <= r2 first keeps the root real and the divisor above zero.
                const double k = std::sqrt(d2 - r2) / std::sqrt(d2);
                return ImagePoint {kCx + dx * k, kCy + dy * k};
            }},
        {"Torus", "CITorusLensDistortion",
            {{"inputCenter", c}, {"inputRadius", 9.6}, {"inputWidth", w}, {"inputRefraction", refr}},
            around(9.6, w),
            [=](ImagePoint d) {
                const double dx = d.x - kCx, dy = d.y - kCy, dist = std::sqrt(dx * dx + dy * dy);
                const double off = dist - 9.6;
                if (std::abs(off) >= w || dist <= 0)
                    return d;
                // h is 1 on the ring's middle line and 0 at both edges, so the offset shrinks most
                // near the middle and is unchanged at the edges, where the map meets the identity.
                const double h = 1 - (off / w) * (off / w);
                const double to = 9.6 + off * std::pow(refr, -h);
                return ImagePoint {kCx + dx * to / dist, kCy + dy * to / dist};
            }},
        {"Lozenge", "CIGlassLozenge",
            {{"inputPoint0", ImageVector(kCx - 6.4, kCy)}, {"inputPoint1", ImageVector(kCx + 6.4, kCy)},
                {"inputRadius", lr}, {"inputRefraction", refr}},
            {kCx - 6.4 - lr, kCy - lr, 12.8 + 2 * lr, 2 * lr},
            [=](ImagePoint d) {
                const double ex = 12.8, len2 = ex * ex;
                // Projects the point onto the segment between the two ends and clamps it, which
                // gives round caps: d.x = 45 lies past the right end, so u is 1 and px is 38.4.
                const double u = std::clamp((d.x - (kCx - 6.4)) * ex / len2, 0.0, 1.0);
                const double px = kCx - 6.4 + u * ex, py = kCy;
                const double dx = d.x - px, dy = d.y - py, dist = std::sqrt(dx * dx + dy * dy);
                if (dist >= lr)
                    return d;
                // On the segment offsets shrink to 1 / 1.7 of their length; at distance lr the
                // factor is 1, joining the untouched surroundings.
                const double k = std::pow(refr, -(1 - (dist / lr) * (dist / lr)));
                return ImagePoint {px + dx * k, py + dy * k};
            }},
    };
}

class WarpFilter : public testing::TestWithParam<WarpCase> { };

TEST_P(WarpFilter, MatchesThePointByPointReference)
{
    const WarpCase& c = GetParam();
    // Held as bytes, and as working values (rendered once into floats, no longer bytes).
    const Image bytes = warpPicture();
    const Image values = bytes.materialized();
    for (const bool asBytes : {true, false}) {
        const Image& in = asBytes ? bytes : values;
        // A fresh copy for each pass, since the case is const and shared.
        FilterParams p = c.params;
        p.set("inputImage", in.clampedToExtent());
        // Clamping makes the input endless, so both results are cropped back to the picture before
        // they are compared.
        const Image out = Filter::apply(c.filter, p).cropped(in.extent());
        const PixelGrid got = renderGrid(out, kWarpFrame);
        const PixelGrid want = renderGrid(warpReference(in, c.box, c.map).cropped(in.extent()), kWarpFrame);
        float worst = 0;
        for (std::size_t i = 0; i < got.px.size(); ++i) {
            const Pixel& a = got.px[i];
            const Pixel& b = want.px[i];
            worst = std::max(
                {worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
        }
        // The bound is far below one byte step (1 / 255, about 0.004), yet leaves room for
        // rounding differences between the two computations.
        EXPECT_LT(worst, 2e-6) << c.name << (asBytes ? " over bytes" : " over values");
    }
}

// Over an opaque picture every sample is exactly opaque, not opaque give or take a rounding of the
// tap weights (so that whatever lies beneath is skipped), or exactly clear where the warp reads
// outside every picture (inside the black hole): from bytes and from working values.
TEST_P(WarpFilter, AnOpaquePictureStaysExactlyOpaque)
{
    const WarpCase& c = GetParam();
    const Image bytes = bgraImage(64, 36, [](int x, int y) {
        return Rgba8 {std::uint8_t(3 * x), std::uint8_t(5 * y), std::uint8_t((x * 7 + y * 13) % 256), 255};
    });
    const Image values = bytes.materialized();
    for (const bool asBytes : {true, false}) {
        FilterParams p = c.params;
        p.set("inputImage", (asBytes ? bytes : values).clampedToExtent());
        const PixelGrid got = renderGrid(Filter::apply(c.filter, p).cropped(bytes.extent()), kWarpFrame);
        // The comparison is exact on purpose: 0.9999999 fails. The first bad pixel ends the test
        // for that case.
        for (const Pixel& px : got.px)
            ASSERT_TRUE(px.a == 1.0f || px.a == 0.0f)
                << c.name << (asBytes ? " over bytes" : " over values") << ": alpha " << px.a;
    }
}

INSTANTIATE_TEST_SUITE_P(All, WarpFilter, testing::ValuesIn(cases()),
    [](const testing::TestParamInfo<WarpCase>& i) { return std::string(i.param.name); });

} // namespace

} // namespace tx::test
