// Pointillize lays its dots one by one; crystallize weighs the nine nearest seeds at every pixel.
// Both place one seed per cell of their spacing from the same centre, so a dot of radius r shows
// the colour of crystallize's cell at 1.8 r under it, and the dots leave the rest white.
#include "image_test_support.h"

#include "platform/image/filter.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace tx::test {

namespace {
struct Dots {
    const char* name;
    double radius, cx, cy;
};

class PointillizeDots : public testing::TestWithParam<Dots> { };

TEST_P(PointillizeDots, ShowCrystallizesCellsUnderThemAndWhiteElsewhere)
{
    const Dots& d = GetParam();
    const int w = 520, h = 300;
    // No white pixel, so that a white output pixel can only be the background.
    const Image in = bgraImage(w, h, [](int x, int y) {
        return Rgba8 {std::uint8_t(x % 211), std::uint8_t((y * 7) % 230), std::uint8_t((x * y) % 199), 255};
    });
    const ImageVector centre(d.cx, d.cy);
    const Image dots = Filter::apply(
        "CIPointillize", {{"inputImage", in}, {"inputRadius", d.radius}, {"inputCenter", centre}});
    const Image cells = Filter::apply(
        "CICrystallize", {{"inputImage", in}, {"inputRadius", 1.8 * d.radius}, {"inputCenter", centre}});
    const PixelRect r {0, 0, w, h};
    const PixelGrid got = renderGrid(dots, r), want = renderGrid(cells, r);
    const Pixel white {1, 1, 1, 1};
    int blank = 0;
    for (int y = r.y; y < r.maxY(); ++y)
        for (int x = r.x; x < r.maxX(); ++x) {
            if (got.at(x, y) == white) {
                ++blank;
                continue;
            }
            ASSERT_EQ(got.at(x, y), want.at(x, y)) << d.name << " " << x << "," << y;
        }
    // Discs of r about 1.8 r apart cover most of a picture many dots wide, not all of it.
    if (d.radius * 8 < h) {
        const double shareBlank = double(blank) / (w * h);
        EXPECT_GT(shareBlank, 0.05) << d.name;
        EXPECT_LT(shareBlank, 0.6) << d.name;
    }
}

INSTANTIATE_TEST_SUITE_P(All, PointillizeDots,
    testing::Values(Dots {"Fine", 2, 40.3, 20.7}, Dots {"Default", 10, 260, 150},
        Dots {"Large", 36, 100.2, 44.9}, Dots {"WiderThanATile", 180, 260, 150},
        Dots {"CentreOutside", 7.5, -60.5, 400.25}),
    [](const testing::TestParamInfo<Dots>& i) { return std::string(i.param.name); });

struct CellFilter {
    const char* name;
    const char* filter;
    const char* sizeKey;
    double size;
};

class CellsOverAnyPicture : public testing::TestWithParam<CellFilter> { };

// A decoded picture's cells read its bytes pixel by pixel; any other picture is computed for the
// render first and read from a window around each tile, cut short at the picture's edges. Both give
// the same pixels, at the edges and at partial alpha too, with the centre off the frame so that
// cells straddle its edges.
TEST_P(CellsOverAnyPicture, ReadTheSamePixels)
{
    const CellFilter& c = GetParam();
    const int w = 301, h = 77;
    const Image decoded = bgraImage(w, h, [](int x, int y) {
        const std::uint8_t a = std::uint8_t(255 - (x * 3 + y) % 160);
        return Rgba8 {std::uint8_t(std::min<int>(a, x % 211)), std::uint8_t(std::min<int>(a, (y * 7) % 230)),
            std::uint8_t(std::min<int>(a, (x * y) % 199)), a};
    });
    const auto apply = [&](const Image& in) {
        return Filter::apply(
            c.filter, {{"inputImage", in}, {c.sizeKey, c.size}, {"inputCenter", ImageVector(-13.5, 40.25)}});
    };
    const PixelRect r {0, 0, w, h};
    const PixelGrid fromBytes = renderGrid(apply(decoded), r),
                    computed = renderGrid(apply(decoded.materialized()), r);
    for (int y = r.y; y < r.maxY(); ++y)
        for (int x = r.x; x < r.maxX(); ++x)
            ASSERT_EQ(fromBytes.at(x, y), computed.at(x, y)) << c.name << " " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(All, CellsOverAnyPicture,
    testing::Values(CellFilter {"Crystallize", "CICrystallize", "inputRadius", 23},
        CellFilter {"Pointillize", "CIPointillize", "inputRadius", 9},
        CellFilter {"Hexagonal", "CIHexagonalPixellate", "inputScale", 17}),
    [](const testing::TestParamInfo<CellFilter>& i) { return std::string(i.param.name); });
} // namespace

} // namespace tx::test
