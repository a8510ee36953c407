// The skin smoothing taken on a half-size copy against the full-resolution kernel it stands in for,
// on a generated face: shaded skin with fine grain, a hard shadow edge across the cheek, dark
// blemish dots, and eyes, brows and lips that the mask cuts out.
#include "effect_test_support.h"
#include "effects/retouch.h"
#include "effects/retouch_kernels.h"

#include <cstdint>

namespace tx::test {

namespace {

constexpr int kW = 420, kH = 460;

// Repeatable grain in [−1, 1] for pixel (x, y).
float grain(int x, int y)
{
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float(h ^ (h >> 16)) / 2147483648.0f - 1;
}

std::uint8_t byte(double v)
{
    return std::uint8_t(std::clamp(v, 0.0, 1.0) * 255 + 0.5);
}

// A face 320 px wide (y up): skin lit from the upper left with blotches 16 px across and a little
// grain, a shadow left of x = 150, four dark dots.
Image facePicture()
{
    return bgraImage(kW, kH, [](int x, int y) {
        const double dx = (x - 210) / 160.0, dy = (y - 230) / 210.0;
        if (dx * dx + dy * dy >= 1)
            return Rgba8 {
                byte(0.12 + x / 1400.0), byte(0.16 + y / 1600.0), byte(0.3 + (x + y) / 4000.0), 255};
        double shade = 0.92 - 0.08 * dx + 0.06 * dy - 0.1 * (dx * dx + dy * dy);
        if (x < 150)
            shade *= 0.78;
        shade += 0.035 * std::sin(x * 0.39 + 0.3 * y) * std::sin(y * 0.41 - 0.2 * x);
        double r = 0.9 * shade, g = 0.66 * shade, b = 0.54 * shade;
        for (const auto& [cx, cy] : {std::pair {180, 200}, {250, 170}, {232, 262}, {160, 300}})
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 6) {
                r *= 0.82;
                g *= 0.7;
                b *= 0.72;
            }
        const double n = 0.006 * grain(x, y);
        return Rgba8 {byte(r + n), byte(g + n), byte(b + n), 255};
    });
}

Points oval(double cx, double cy, double rx, double ry, int n)
{
    Points p;
    for (int i = 0; i < n; ++i)
        p.push_back({cx + rx * std::cos(2 * M_PI * i / n), cy + ry * std::sin(2 * M_PI * i / n)});
    return p;
}

RTFace faceOnPicture()
{
    RTFace f;
    f.box = {50, 20, 320, 420};
    for (int i = 0; i <= 16; ++i) {
        const double a = M_PI + i * M_PI / 16;
        f.contour.push_back({210 + 160 * std::cos(a), 260 + 230 * std::sin(a)});
    }
    f.leftEye = oval(150, 300, 30, 12, 8);
    f.rightEye = oval(270, 300, 30, 12, 8);
    f.leftBrow = {{115, 335}, {185, 345}};
    f.rightBrow = {{235, 345}, {305, 335}};
    f.outerLips = oval(210, 110, 60, 22, 12);
    f.innerLips = oval(210, 110, 42, 8, 8);
    return f;
}

struct Difference {
    float largest = 0; // of any channel
    double mean = 0; // over every channel of every pixel
    double share = 0; // of pixels with a channel more than 1/255 apart
};
Difference compare(const Image& a, const Image& b, const PixelRect& r)
{
    const PixelGrid ga = renderGrid(a, r), gb = renderGrid(b, r);
    Difference d;
    double sum = 0;
    std::size_t apart = 0;
    for (std::size_t i = 0; i < ga.px.size(); ++i) {
        const Pixel& p = ga.px[i];
        const Pixel& q = gb.px[i];
        const float e[]
            = {std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)};
        const float worst = *std::max_element(std::begin(e), std::end(e));
        d.largest = std::max(d.largest, worst);
        sum += e[0] + e[1] + e[2] + e[3];
        apart += worst > 1.0f / 255;
    }
    d.mean = sum / (4.0 * double(ga.px.size()));
    d.share = double(apart) / double(ga.px.size());
    return d;
}

Image skinAtFullResolution(
    const Image& in, const std::vector<RTFace>& faces, double amt, double tex, double blem)
{
    KA::setFullResolutionForTesting(true);
    const Image out = Retouch::skin(in, faces, amt, tex, blem);
    KA::setFullResolutionForTesting(false);
    return out;
}

// The tolerance: no channel of any pixel more than 3/255 from the full kernel's result, a mean
// difference below 0.1/255, and under 1 % of the pixels more than 1/255 apart.
TEST(RetouchSmoothing, HalfSizeSmoothingStaysWithinToleranceOfTheFullKernel)
{
    const Image in = facePicture();
    const std::vector<RTFace> faces {faceOnPicture()};
    struct Case {
        double amt, tex, blem; // radius (0.03 amt + 0.012) × the face's 320 px: 6.2 … 13.4 px
    };
    for (const Case& c : {Case {0.5, 0.5, 0.4}, Case {1.0, 0.3, 0.9}, Case {0.25, 0.8, 1.0}}) {
        SCOPED_TRACE(testing::Message() << "amt " << c.amt << " tex " << c.tex << " blem " << c.blem);
        const Image reference = skinAtFullResolution(in, faces, c.amt, c.tex, c.blem);
        const Image half = Retouch::skin(in, faces, c.amt, c.tex, c.blem);
        const PixelRect all {0, 0, kW, kH};
        EXPECT_GT(compare(reference, in, all).largest, 4.0f / 255); // the smoothing shows
        const Difference d = compare(half, reference, all);
        EXPECT_GT(d.largest, 0.0f); // the half-size copy was used
        EXPECT_LE(d.largest, 3.0f / 255);
        EXPECT_LT(d.mean, 0.1 / 255);
        EXPECT_LT(d.share, 0.01);
    }
}

// The kernel alone, mask and all: closed pixels keep the input exactly, open ones stay near the
// full kernel, and a render of a part (odd corners, so not on the half-size copy's 2 × 2 blocks)
// gives the same pixels as the whole.
TEST(RetouchSmoothing, HalfSizeKernelKeepsClosedPixelsAndGivesTheSamePixelsForAnyPart)
{
    const Image in = facePicture().clampedToExtent();
    const ImageRect r {40, 30, 340, 400};
    const Image mask = Image::color({1, 1, 1, 1})
                           .cropped({60, 50, 300, 200})
                           .compositedOver(Image::color({0, 0, 0, 1}))
                           .cropped(r);
    const double radius = 9.5, sigR = 0.09;
    const Image half = KA::smoothed(in, mask, r, radius, sigR);
    KA::setFullResolutionForTesting(true);
    const Image full = KA::smoothed(in, mask, r, radius, sigR);
    KA::setFullResolutionForTesting(false);
    ASSERT_FALSE(half.isNull());
    const PixelRect whole {40, 30, 340, 400};
    const Difference d = compare(half, full, whole);
    EXPECT_LT(d.largest, 4.0f / 255);
    EXPECT_LT(d.mean, 0.1 / 255);

    const PixelGrid g = renderGrid(half, whole), source = renderGrid(in, whole);
    for (const auto& [x, y] : {std::pair {45, 40}, {59, 100}, {360, 260}, {200, 251}, {200, 420}}) {
        EXPECT_EQ(g.at(x, y).r, source.at(x, y).r) << x << "," << y;
        EXPECT_EQ(g.at(x, y).b, source.at(x, y).b) << x << "," << y;
    }
    for (const PixelRect& part : {PixelRect {101, 77, 91, 63}, PixelRect {59, 49, 3, 201}}) {
        const PixelGrid p = renderGrid(half, part);
        for (int y = part.y; y < part.maxY(); ++y)
            for (int x = part.x; x < part.maxX(); ++x) {
                ASSERT_EQ(p.at(x, y).r, g.at(x, y).r) << x << "," << y;
                ASSERT_EQ(p.at(x, y).g, g.at(x, y).g) << x << "," << y;
                ASSERT_EQ(p.at(x, y).b, g.at(x, y).b) << x << "," << y;
            }
    }
}

// Below six pixels of radius the half-size copy's blocks would be wide against the taps' spacing:
// the full kernel is used, pixel for pixel.
TEST(RetouchSmoothing, NarrowRadiiUseTheFullKernel)
{
    const Image in = facePicture().clampedToExtent();
    const ImageRect r {100, 100, 120, 90};
    const Image mask = Image::color({1, 1, 1, 1}).cropped(r);
    const Image sm = KA::smoothed(in, mask, r, 5.5, 0.09);
    const Image full = KA::bilateral()->apply(r,
        [](int i, const ImageRect& d) { return i == 0 ? d.insetBy(-7.5, -7.5) : d; }, {in, mask},
        {5.5, 0.09});
    EXPECT_EQ(compare(sm, full, {100, 100, 120, 90}).largest, 0.0f);
}

} // namespace

} // namespace tx::test
