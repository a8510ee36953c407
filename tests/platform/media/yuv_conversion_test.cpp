#include "platform/media/pixel_buffer.h"
#include "platform/media/yuv_conversion.h"

#include <gtest/gtest.h>
#include <vector>

using namespace tx;

namespace {

struct Planes {
    int width, height;
    std::vector<std::uint8_t> y, u, v;
    Planes(int w, int h)
        : width(w)
        , height(h)
        , y(std::size_t(w * h), 0)
        , u(std::size_t(((w + 1) / 2) * ((h + 1) / 2)), 0)
        , v(u.size(), 0)
    {
    }
    void convert(const PixelBuffer& src, YuvMatrix m)
    {
        std::uint8_t* planes[3] = {y.data(), u.data(), v.data()};
        const int strides[3] = {width, (width + 1) / 2, (width + 1) / 2};
        bgraToYuv420(src, m, planes, strides);
    }
};

std::uint32_t argb(int r, int g, int b)
{
    return 0xff000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
}

} // namespace

// Limited-range values as the two standards define them (rounded), for both matrices.
TEST(BgraToYuv420, GivesTheStandardValuesOfFlatColours)
{
    struct Case {
        YuvMatrix matrix;
        int r, g, b;
        int y, u, v;
    } cases[] = {
        {YuvMatrix::bt709, 255, 255, 255, 235, 128, 128},
        {YuvMatrix::bt709, 0, 0, 0, 16, 128, 128},
        {YuvMatrix::bt709, 255, 0, 0, 63, 102, 240},
        {YuvMatrix::bt709, 0, 255, 0, 173, 42, 26},
        {YuvMatrix::bt709, 0, 0, 255, 32, 240, 118},
        {YuvMatrix::bt601, 255, 0, 0, 81, 90, 240},
        {YuvMatrix::bt601, 0, 255, 0, 145, 54, 34},
        {YuvMatrix::bt601, 0, 0, 255, 41, 240, 110},
        {YuvMatrix::bt601, 128, 128, 128, 126, 128, 128},
    };
    for (const Case& c : cases) {
        PixelBuffer src(6, 4);
        src.fill(argb(c.r, c.g, c.b));
        Planes p(6, 4);
        p.convert(src, c.matrix);
        SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
        for (auto y : p.y)
            EXPECT_NEAR(y, c.y, 1);
        for (auto u : p.u)
            EXPECT_NEAR(u, c.u, 1);
        for (auto v : p.v)
            EXPECT_NEAR(v, c.v, 1);
    }
}

// Each chroma sample is its 2×2 block's mean; at an odd right or bottom edge the lone column or
// row stands alone, and the planes are written exactly to their size (no row or column skipped).
TEST(BgraToYuv420, AveragesEachBlockAndCoversOddEdges)
{
    PixelBuffer src(5, 3);
    src.fill(argb(0, 0, 0));
    // The top-left block: two red and two black pixels; the lone right column: red.
    auto put = [&](int x, int y, std::uint32_t c) { reinterpret_cast<std::uint32_t*>(src.row(y))[x] = c; };
    put(0, 0, argb(255, 0, 0));
    put(1, 0, argb(255, 0, 0));
    for (int y = 0; y < 3; ++y)
        put(4, y, argb(255, 0, 0));
    Planes p(5, 3);
    std::fill(p.y.begin(), p.y.end(), 7); // no sample is left unwritten
    std::fill(p.u.begin(), p.u.end(), 7);
    std::fill(p.v.begin(), p.v.end(), 7);
    p.convert(src, YuvMatrix::bt709);
    for (auto y : p.y)
        EXPECT_NE(y, 7);
    EXPECT_EQ(p.y[0], 63);
    EXPECT_EQ(p.y[5], 16);
    EXPECT_EQ(p.y[2 * 5 + 4], 63); // the odd bottom row
    // Half red: V halfway between black's 128 and red's 240.
    EXPECT_NEAR(p.v[0], 184, 1);
    EXPECT_EQ(p.v[1], 128);
    EXPECT_NEAR(p.v[2], 240, 1); // the lone column, red top to bottom
    EXPECT_NEAR(p.v[3 + 2], 240, 1); // its bottom block: one red row, repeated
    EXPECT_EQ(p.v[3 + 0], 128);
}
