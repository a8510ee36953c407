#include "platform/media/ffmpeg_support.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/yuv_conversion.h"

#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace tx {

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
        std::uint8_t* planes[4] = {y.data(), u.data(), v.data(), nullptr};
        const int strides[4] = {width, (width + 1) / 2, (width + 1) / 2, 0};
        ASSERT_TRUE(bgraToYuv(src, YuvLayout::yuv420, m, planes, strides));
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

// An odd width or height is converted as the even-sized picture that repeats its last column and
// row (as the encoders' frames are padded), cropped: every chroma sample sits over its own 2×2
// block, the last ones over a block half outside the picture.
TEST(BgraToYuv420, AnOddSizeIsTheEvenPictureThatRepeatsItsEdge)
{
    const std::pair<int, int> sizes[] = {{5, 3}, {33, 17}, {34, 17}, {33, 18}, {641, 361}};
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        const int ew = w + w % 2, eh = h + h % 2;
        PixelBuffer odd(w, h), even(ew, eh);
        std::uint32_t seed = std::uint32_t(w * 31 + h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                seed = seed * 1664525u + 1013904223u;
                reinterpret_cast<std::uint32_t*>(odd.row(y))[x] = seed | 0xff000000u;
            }
        for (int y = 0; y < eh; ++y)
            for (int x = 0; x < ew; ++x)
                reinterpret_cast<std::uint32_t*>(even.row(y))[x]
                    = reinterpret_cast<const std::uint32_t*>(odd.row(std::min(y, h - 1)))[std::min(x, w - 1)];
        Planes a(w, h), b(ew, eh);
        a.convert(odd, YuvMatrix::bt709);
        b.convert(even, YuvMatrix::bt709);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(a.y[std::size_t(y * w + x)], b.y[std::size_t(y * ew + x)]) << x << "," << y;
        const int cw = (w + 1) / 2, ch = (h + 1) / 2;
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                ASSERT_EQ(a.u[std::size_t(y * cw + x)], b.u[std::size_t(y * (ew / 2) + x)]) << x << "," << y;
                ASSERT_EQ(a.v[std::size_t(y * cw + x)], b.v[std::size_t(y * (ew / 2) + x)]) << x << "," << y;
            }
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

namespace {

// The planes of one layout, each row padded past its samples (the padding is not compared).
struct LayoutPlanes {
    AVPixelFormat format;
    int width, height;
    std::vector<std::vector<std::uint8_t>> data;
    int strides[4] = {};
    int rowBytes[4] = {};
    int rows[4] = {};

    LayoutPlanes(AVPixelFormat f, int w, int h)
        : format(f)
        , width(w)
        , height(h)
    {
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(f);
        for (int k = 0; k < av_pix_fmt_count_planes(f); ++k) {
            rowBytes[k] = av_image_get_linesize(f, w, k);
            strides[k] = rowBytes[k] + 40;
            rows[k] = k == 1 || k == 2 ? AV_CEIL_RSHIFT(h, desc->log2_chroma_h) : h;
            data.emplace_back(std::size_t(strides[k] * rows[k]), std::uint8_t(0xa5));
        }
    }
    std::uint8_t* plane(int k) { return k < int(data.size()) ? data[std::size_t(k)].data() : nullptr; }

    // Rows of any plane that differ from `o`'s, and the largest difference of a sample in them.
    std::pair<int, int> differences(const LayoutPlanes& o) const
    {
        const bool wide = av_pix_fmt_desc_get(format)->comp[0].depth > 8;
        int differing = 0, most = 0;
        for (std::size_t k = 0; k < data.size(); ++k)
            for (int y = 0; y < rows[k]; ++y) {
                const std::uint8_t* a = data[k].data() + y * strides[k];
                const std::uint8_t* b = o.data[k].data() + y * strides[k];
                if (std::memcmp(a, b, std::size_t(rowBytes[k])) == 0)
                    continue;
                ++differing;
                for (int x = 0; x < rowBytes[k]; x += wide ? 2 : 1) {
                    const int va = wide ? a[x] | a[x + 1] << 8 : a[x];
                    const int vb = wide ? b[x] | b[x + 1] << 8 : b[x];
                    most = std::max(most, std::abs(va - vb));
                }
            }
        return {differing, most};
    }
};

} // namespace

// Converted in bands over the work pool, every layout the movie writer encodes gives the bytes of
// the one-pass conversion on one thread (libswscale's, but for 8-bit 4:2:0, which is our own):
// noise (every filter tap counts) at the export sizes, odd widths and heights where the
// layout allows them, band counts from the pool's own to one band per chroma-aligned strip, and a
// scaler reused for a second picture.
TEST(BgraToYuv, BandsGiveTheBytesOfOnePass)
{
    struct Case {
        YuvLayout layout;
        int width, height;
        YuvMatrix matrix = YuvMatrix::bt709;
    } cases[] = {
        {YuvLayout::yuv420, 1920, 2},
        {YuvLayout::yuv420, 1920, 4},
        {YuvLayout::yuv420, 1920, 90},
        {YuvLayout::yuv420, 640, 360, YuvMatrix::bt601},
        {YuvLayout::yuv420, 1920, 1080},
        {YuvLayout::yuv420, 3840, 2160},
        {YuvLayout::yuv420, 1922, 1082},
        {YuvLayout::yuv420, 1921, 1081},
        {YuvLayout::yuv420, 37, 9},
        {YuvLayout::yuv422p10, 1920, 2},
        {YuvLayout::yuv422p10, 1920, 90},
        {YuvLayout::yuv422p10, 640, 360, YuvMatrix::bt601},
        {YuvLayout::yuv422p10, 1920, 1080},
        {YuvLayout::yuv422p10, 1920, 1081},
        {YuvLayout::yuv422p10, 3840, 2160},
        {YuvLayout::yuva444p10, 1921, 2},
        {YuvLayout::yuva444p10, 1921, 5},
        {YuvLayout::yuva444p10, 1920, 90},
        {YuvLayout::yuva444p10, 641, 361, YuvMatrix::bt601},
        {YuvLayout::yuva444p10, 1921, 1080},
        {YuvLayout::yuva444p10, 3840, 2160},
    };
    for (const Case& c : cases) {
        const AVPixelFormat format = c.layout == YuvLayout::yuv420 ? AV_PIX_FMT_YUV420P
            : c.layout == YuvLayout::yuv422p10                     ? AV_PIX_FMT_YUV422P10LE
                                                                   : AV_PIX_FMT_YUVA444P10LE;
        PixelBuffer src(c.width, c.height);
        std::uint32_t seed = std::uint32_t(c.width * 7919 + c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width * 4; ++x) {
                seed = seed * 1664525u + 1013904223u;
                src.row(y)[x] = std::uint8_t(seed >> 24);
            }
        // The one pass, made as the writer made it: on the calling thread.
        LayoutPlanes reference(format, c.width, c.height);
        if (c.layout == YuvLayout::yuv420) {
            std::uint8_t* out[4] = {reference.plane(0), reference.plane(1), reference.plane(2), nullptr};
            ASSERT_TRUE(bgraToYuv(src, c.layout, c.matrix, out, reference.strides, 1));
        } else {
            const int* coefs
                = sws_getCoefficients(c.matrix == YuvMatrix::bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601);
            const bool yuv420 = c.layout == YuvLayout::yuv420;
            SwsContext* sws = sws_getContext(c.width, c.height, AV_PIX_FMT_BGRA, c.width, c.height, format,
                yuv420 ? SWS_BICUBIC | SWS_FULL_CHR_H_INP : SWS_BICUBIC, nullptr, nullptr, nullptr);
            ASSERT_TRUE(sws);
            sws_setColorspaceDetails(
                sws, yuv420 ? sws_getCoefficients(SWS_CS_DEFAULT) : coefs, 1, coefs, 0, 0, 1 << 16, 1 << 16);
            const std::uint8_t* in[4] = {src.data(), nullptr, nullptr, nullptr};
            const int inStride[4] = {src.bytesPerRow(), 0, 0, 0};
            std::uint8_t* out[4]
                = {reference.plane(0), reference.plane(1), reference.plane(2), reference.plane(3)};
            EXPECT_EQ(sws_scale(sws, in, inStride, 0, c.height, out, reference.strides), c.height);
            sws_freeContext(sws);
        }
        for (int bands : {0, 1, 2, 3, 7, c.height / 16, c.height}) {
            SCOPED_TRACE(testing::Message() << av_get_pix_fmt_name(format) << " " << c.width << "x"
                                            << c.height << " in " << bands << " bands");
            LayoutPlanes ours(format, c.width, c.height);
            std::uint8_t* out[4] = {ours.plane(0), ours.plane(1), ours.plane(2), ours.plane(3)};
            ASSERT_TRUE(bgraToYuv(src, c.layout, c.matrix, out, ours.strides, bands));
            if (bands == 0) { // again, on the scalers of the first
                ASSERT_TRUE(bgraToYuv(src, c.layout, c.matrix, out, ours.strides, bands));
            }
            const auto [rows, most] = ours.differences(reference);
            EXPECT_EQ(rows, 0) << "largest difference " << most;
        }
    }
}

// Even-sized 8-bit 4:2:0, converted by our own code rather than libswscale, gives libswscale's
// conversion (bicubic chroma from full-resolution input, as the writer asked of it) within a code
// value on every sample of noise, where every filter tap counts, up to the picture's edges.
TEST(BgraToYuv420, WithinACodeValueOfLibswscale)
{
    struct Case {
        int width, height;
        YuvMatrix matrix;
    } cases[] = {{1920, 1080, YuvMatrix::bt709}, {640, 360, YuvMatrix::bt601}, {64, 18, YuvMatrix::bt709},
        // Widths that leave runs past the last whole vector (46) or give no whole vector at all
        // (14): the plain loops, which a processor without AVX2 runs throughout, are checked too.
        {46, 18, YuvMatrix::bt709}, {14, 10, YuvMatrix::bt601}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        PixelBuffer src(c.width, c.height);
        std::uint32_t seed = 17;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                seed = seed * 1664525u + 1013904223u;
                reinterpret_cast<std::uint32_t*>(src.row(y))[x] = seed | 0xff000000u;
            }
        LayoutPlanes reference(AV_PIX_FMT_YUV420P, c.width, c.height);
        SwsContext* sws = sws_getContext(c.width, c.height, AV_PIX_FMT_BGRA, c.width, c.height,
            AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_FULL_CHR_H_INP, nullptr, nullptr, nullptr);
        ASSERT_TRUE(sws);
        sws_setColorspaceDetails(sws, sws_getCoefficients(SWS_CS_DEFAULT), 1,
            sws_getCoefficients(c.matrix == YuvMatrix::bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601), 0, 0, 1 << 16,
            1 << 16);
        const std::uint8_t* in[4] = {src.data(), nullptr, nullptr, nullptr};
        const int inStride[4] = {src.bytesPerRow(), 0, 0, 0};
        std::uint8_t* refOut[4] = {reference.plane(0), reference.plane(1), reference.plane(2), nullptr};
        EXPECT_EQ(sws_scale(sws, in, inStride, 0, c.height, refOut, reference.strides), c.height);
        sws_freeContext(sws);

        LayoutPlanes ours(AV_PIX_FMT_YUV420P, c.width, c.height);
        std::uint8_t* out[4] = {ours.plane(0), ours.plane(1), ours.plane(2), nullptr};
        ASSERT_TRUE(bgraToYuv(src, YuvLayout::yuv420, c.matrix, out, ours.strides));
        EXPECT_LE(ours.differences(reference).second, 1);
    }
}

} // namespace tx

namespace tx {

namespace {

// Planes of exactly the size bgraToYuv states (rows of their samples alone, one after another) in
// one block, with guard bytes before, between and after them.
struct ExactPlanes {
    static constexpr std::size_t kGuard = 256;
    static constexpr std::uint8_t kUntouched = 0x5a;
    std::vector<std::uint8_t> block;
    std::size_t offset[4] = {};
    int strides[4] = {};
    int rows[4] = {};
    int count = 0;

    ExactPlanes(YuvLayout layout, int w, int h)
    {
        count = layout == YuvLayout::yuva444p10 ? 4 : 3;
        const int bytes = layout == YuvLayout::yuv420 ? 1 : 2;
        std::size_t at = kGuard;
        for (int k = 0; k < count; ++k) {
            const bool half = (k == 1 || k == 2) && layout != YuvLayout::yuva444p10;
            strides[k] = bytes * (half ? (w + 1) / 2 : w);
            rows[k] = (k == 1 || k == 2) && layout == YuvLayout::yuv420 ? (h + 1) / 2 : h;
            offset[k] = at;
            at += std::size_t(strides[k]) * std::size_t(rows[k]) + kGuard;
        }
        block.assign(at, kUntouched);
    }
    void planes(std::uint8_t* out[4])
    {
        for (int k = 0; k < 4; ++k)
            out[k] = k < count ? block.data() + offset[k] : nullptr;
    }
    bool guardsUntouched() const
    {
        const auto untouched = [this](std::size_t from) {
            return std::all_of(block.begin() + std::ptrdiff_t(from),
                block.begin() + std::ptrdiff_t(from + kGuard),
                [](std::uint8_t b) { return b == kUntouched; });
        };
        bool all = untouched(0);
        for (int k = 0; k < count; ++k)
            all = untouched(offset[k] + std::size_t(strides[k]) * std::size_t(rows[k])) && all;
        return all;
    }
};

} // namespace

// Planes of exactly the stated size (rows of their samples alone) are written only within
// themselves, in every layout and at odd sizes, where libswscale would write whole vectors past
// a row's last sample, and hold the samples that planes with room to spare get.
TEST(BgraToYuv, WritesOnlyWithinPlanesOfTheStatedSize)
{
    struct Case {
        YuvLayout layout;
        int width, height;
    } cases[] = {
        {YuvLayout::yuv420, 5, 3},
        {YuvLayout::yuv420, 33, 17},
        {YuvLayout::yuv420, 64, 18},
        {YuvLayout::yuv422p10, 5, 3},
        {YuvLayout::yuv422p10, 1921, 9},
        {YuvLayout::yuv422p10, 64, 4},
        {YuvLayout::yuva444p10, 7, 3},
        {YuvLayout::yuva444p10, 1921, 5},
    };
    for (const Case& c : cases) {
        const AVPixelFormat format = c.layout == YuvLayout::yuv420 ? AV_PIX_FMT_YUV420P
            : c.layout == YuvLayout::yuv422p10                     ? AV_PIX_FMT_YUV422P10LE
                                                                   : AV_PIX_FMT_YUVA444P10LE;
        SCOPED_TRACE(testing::Message() << av_get_pix_fmt_name(format) << " " << c.width << "x" << c.height);
        PixelBuffer src(c.width, c.height);
        std::uint32_t seed = 99;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                seed = seed * 1664525u + 1013904223u;
                reinterpret_cast<std::uint32_t*>(src.row(y))[x] = seed;
            }
        LayoutPlanes roomy(format, c.width, c.height);
        std::uint8_t* roomyOut[4] = {roomy.plane(0), roomy.plane(1), roomy.plane(2), roomy.plane(3)};
        ASSERT_TRUE(bgraToYuv(src, c.layout, YuvMatrix::bt709, roomyOut, roomy.strides));
        for (const int bands : {0, 1}) {
            ExactPlanes exact(c.layout, c.width, c.height);
            std::uint8_t* out[4];
            exact.planes(out);
            ASSERT_TRUE(bgraToYuv(src, c.layout, YuvMatrix::bt709, out, exact.strides, bands));
            EXPECT_TRUE(exact.guardsUntouched());
            for (int k = 0; k < exact.count; ++k)
                for (int y = 0; y < exact.rows[k]; ++y)
                    ASSERT_EQ(std::memcmp(out[k] + std::ptrdiff_t(y) * exact.strides[k],
                                  roomy.plane(k) + std::ptrdiff_t(y) * roomy.strides[k],
                                  std::size_t(exact.strides[k])),
                        0)
                        << "plane " << k << " row " << y;
        }
    }
}

} // namespace tx
