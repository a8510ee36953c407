#include "platform/media/pixel_buffer.h"
#include "platform/media/yuv_conversion.h"

#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdlib>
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
        ASSERT_TRUE(bgraToYuv420(src, m, planes, strides));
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

// At an odd right or bottom edge the lone column or row is converted too, and the planes are
// written exactly to their size (no row or column skipped).
TEST(BgraToYuv420, CoversOddEdges)
{
    PixelBuffer src(5, 3);
    src.fill(argb(0, 0, 0));
    auto put = [&](int x, int y, std::uint32_t c) { reinterpret_cast<std::uint32_t*>(src.row(y))[x] = c; };
    put(0, 0, argb(255, 0, 0));
    put(1, 0, argb(255, 0, 0));
    for (int y = 0; y < 3; ++y)
        put(4, y, argb(255, 0, 0));
    {
        Planes p(5, 3);
        std::fill(p.y.begin(), p.y.end(), 7); // no sample is left unwritten
        std::fill(p.u.begin(), p.u.end(), 7);
        std::fill(p.v.begin(), p.v.end(), 7);
        p.convert(src, YuvMatrix::bt709);
        for (auto y : p.y)
            EXPECT_NE(y, 7);
        for (auto v : p.v)
            EXPECT_NE(v, 7);
        EXPECT_EQ(p.y[0], 63);
        EXPECT_EQ(p.y[5], 16);
        EXPECT_EQ(p.y[2 * 5 + 4], 63); // the odd bottom row
        EXPECT_GT(p.v[2], 128 + 40); // the lone column's red reaches its chroma
        EXPECT_GT(p.v[3 + 2], 128 + 40); // and its bottom block's
    }
}

// Premultiplied translucent colour comes out as the picture over black: the alpha byte is not read.
TEST(BgraToYuv420, ReadsPremultipliedColourAsOverBlack)
{
    PixelBuffer translucent(8, 4);
    translucent.fill(0x80800000u); // red at half coverage, premultiplied
    PixelBuffer opaque(8, 4);
    opaque.fill(argb(128, 0, 0));
    Planes a(8, 4), b(8, 4);
    a.convert(translucent, YuvMatrix::bt709);
    b.convert(opaque, YuvMatrix::bt709);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.u, b.u);
    EXPECT_EQ(a.v, b.v);
}

// Thin saturated lines and a sharp colour edge, against the ffmpeg program's own conversion with
// a bicubic chroma filter at full chroma input: ours matches it within a code value, while each
// chroma sample taken as its 2×2 block's mean is far off beside the lines and the edge.
TEST(BgraToYuv420, FiltersChromaAsTheFfmpegProgram)
{
    constexpr int w = 64, h = 48;
    PixelBuffer src(w, h);
    src.fill(argb(128, 128, 128));
    auto put = [&](int x, int y, std::uint32_t c) { reinterpret_cast<std::uint32_t*>(src.row(y))[x] = c; };
    for (int y = 0; y < h; ++y) {
        put(13, y, argb(255, 0, 0)); // a one-pixel column of red
        for (int x = 40; x < w; ++x)
            put(x, y, y < 29 ? argb(0, 255, 0) : argb(255, 0, 255)); // green over magenta
    }
    for (int x = 0; x < 36; ++x)
        put(x, 21, argb(0, 0, 255)); // a one-pixel row of blue

    auto dir = test::makeTempDir();
    const QString in = dir->filePath(QStringLiteral("in.bgra"));
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int y = 0; y < h; ++y)
            f.write(reinterpret_cast<const char*>(src.row(y)), w * 4);
    }
    QByteArray reference;
    ASSERT_EQ(
        test::runProgram(QStringLiteral("ffmpeg"),
            {"-v", "error", "-f", "rawvideo", "-pix_fmt", "bgra", "-s", QStringLiteral("%1x%2").arg(w).arg(h),
                "-i", in, "-vf", "scale=out_color_matrix=bt709:out_range=tv:flags=bicubic+full_chroma_inp",
                "-pix_fmt", "yuv420p", "-f", "rawvideo", "pipe:1"},
            &reference),
        0);
    const int cw = w / 2, ch = h / 2;
    ASSERT_EQ(reference.size(), w * h + 2 * cw * ch);
    const auto* ref = reinterpret_cast<const std::uint8_t*>(reference.constData());

    Planes ours(w, h);
    ours.convert(src, YuvMatrix::bt709);
    // The plain mean of each block, through the same matrix.
    std::vector<std::uint8_t> meanU(std::size_t(cw * ch)), meanV(meanU.size());
    for (int cy = 0; cy < ch; ++cy)
        for (int cx = 0; cx < cw; ++cx) {
            double r = 0, g = 0, b = 0;
            for (int k = 0; k < 4; ++k) {
                const std::uint8_t* p = src.row(2 * cy + k / 2) + 4 * (2 * cx + k % 2);
                b += p[0] / 4.0;
                g += p[1] / 4.0;
                r += p[2] / 4.0;
            }
            const double yy = 0.2126 * r + 0.7152 * g + 0.0722 * b;
            meanU[std::size_t(cy * cw + cx)] = std::uint8_t(std::lround(128 + (b - yy) / 1.8556 * 224 / 255));
            meanV[std::size_t(cy * cw + cx)] = std::uint8_t(std::lround(128 + (r - yy) / 1.5748 * 224 / 255));
        }
    int oursOff = 0, meanOff = 0;
    for (int plane = 1; plane <= 2; ++plane) {
        const std::uint8_t* r = ref + w * h + (plane - 1) * cw * ch;
        const std::vector<std::uint8_t>& o = plane == 1 ? ours.u : ours.v;
        const std::vector<std::uint8_t>& m = plane == 1 ? meanU : meanV;
        for (int i = 0; i < cw * ch; ++i) {
            oursOff = std::max(oursOff, std::abs(o[std::size_t(i)] - r[i]));
            meanOff = std::max(meanOff, std::abs(m[std::size_t(i)] - r[i]));
        }
    }
    int lumaOff = 0;
    for (int i = 0; i < w * h; ++i)
        lumaOff = std::max(lumaOff, std::abs(ours.y[std::size_t(i)] - ref[i]));
    EXPECT_LE(lumaOff, 1);
    EXPECT_LE(oursOff, 1);
    EXPECT_GE(meanOff, 10);
}
