// Conversions in bands over the work pool, against one pass.
#include "platform/media/ffmpeg_support.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace tx::ff {
namespace {

FramePtr randomFrame(int width, int height, AVPixelFormat format, std::uint32_t seed)
{
    FramePtr f = makeFrame();
    f->width = width;
    f->height = height;
    f->format = format;
    if (av_frame_get_buffer(f.get(), 0) < 0)
        return {};
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    for (int plane = 0; plane < av_pix_fmt_count_planes(format); ++plane) {
        const bool chroma = plane == 1 || plane == 2;
        const int rows = chroma ? AV_CEIL_RSHIFT(height, desc->log2_chroma_h) : height;
        const int bytes = chroma ? AV_CEIL_RSHIFT(width, desc->log2_chroma_w) : width;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < bytes; ++x) {
                seed = seed * 1664525u + 1013904223u;
                f->data[plane][y * f->linesize[plane] + x] = std::uint8_t(seed >> 24);
            }
    }
    return f;
}

// Any split into bands gives the bytes of one pass: odd sizes, one-row bands, a scaled picture (the
// 4K-to-HD case), alpha premultiplied band by band, and the work pool's own count.
TEST(SlicedBgraConversion, BandsGiveTheBytesOfOnePass)
{
    struct Case {
        int srcWidth, srcHeight, dstWidth, dstHeight;
        AVPixelFormat format;
        int bands;
    } cases[] = {
        {64, 48, 64, 48, AV_PIX_FMT_YUV420P, 2},
        {63, 47, 63, 47, AV_PIX_FMT_YUV420P, 3},
        {63, 47, 63, 47, AV_PIX_FMT_YUV420P, 47}, // one row each
        {33, 1, 33, 1, AV_PIX_FMT_YUV420P, 4}, // one row: one band whatever is asked
        {640, 361, 320, 181, AV_PIX_FMT_YUV420P, 7},
        {1921, 1081, 1921, 1081, AV_PIX_FMT_YUV420P, 0},
        {3840, 2160, 1920, 1080, AV_PIX_FMT_YUV420P, 0},
        {35, 19, 35, 19, AV_PIX_FMT_YUVA420P, 19},
        {100, 61, 100, 61, AV_PIX_FMT_YUV422P10LE, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.srcWidth << "x" << c.srcHeight << " to " << c.dstWidth << "x"
                                        << c.dstHeight << " in " << c.bands);
        const FramePtr frame = randomFrame(c.srcWidth, c.srcHeight, c.format, 99);
        ASSERT_TRUE(frame);
        PixelBuffer one(c.dstWidth, c.dstHeight), many(c.dstWidth, c.dstHeight);
        many.fill(0x12345678u);
        BgraConverter a, b;
        ASSERT_TRUE(a.convert(frame.get(), one, 1));
        ASSERT_TRUE(b.convert(frame.get(), many, c.bands));
        // Twice: the second run reuses the scalers of the first.
        ASSERT_TRUE(b.convert(frame.get(), many, c.bands));
        int differing = 0;
        for (int y = 0; y < c.dstHeight; ++y)
            differing += std::memcmp(one.row(y), many.row(y), std::size_t(c.dstWidth) * 4) != 0;
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(one.isOpaque(), many.isOpaque());
    }
}

// 4:2:0 output in overlapped bands gives the bytes of one pass from subsampled and deep sources
// too (their chroma rows offset with the band; a deep source is dithered on an 8-row pattern), and
// with the width scaled; a changed height stays one pass.
TEST(SlicedYuvConversion, OverlappedBandsGiveTheBytesOfOnePass)
{
    struct Case {
        int srcWidth, srcHeight, dstWidth, dstHeight;
        AVPixelFormat srcFormat;
        int bands;
    } cases[] = {
        {1920, 1080, 1920, 1080, AV_PIX_FMT_YUV420P10LE, 0},
        {1920, 1080, 1920, 1080, AV_PIX_FMT_YUV420P10LE, 1080},
        {1920, 1080, 1280, 1080, AV_PIX_FMT_YUV420P, 5},
        {1280, 720, 1920, 720, AV_PIX_FMT_NV12, 9},
        {720, 480, 720, 480, AV_PIX_FMT_YUV444P, 4},
        {720, 480, 720, 478, AV_PIX_FMT_YUV420P, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
            << av_get_pix_fmt_name(c.srcFormat) << " " << c.srcWidth << "x" << c.srcHeight << " to "
            << c.dstWidth << "x" << c.dstHeight << " in " << c.bands);
        const FramePtr frame = randomFrame(c.srcWidth, c.srcHeight, c.srcFormat, 7);
        ASSERT_TRUE(frame);
        SlicedScaler::Setup setup;
        setup.srcWidth = c.srcWidth;
        setup.srcHeight = c.srcHeight;
        setup.srcFormat = c.srcFormat;
        setup.dstWidth = c.dstWidth;
        setup.dstHeight = c.dstHeight;
        setup.dstFormat = AV_PIX_FMT_YUV420P;
        setup.flags = SWS_BICUBIC;
        setup.srcMatrix = setup.dstMatrix = SWS_CS_ITU709;
        FramePtr one = makeFrame(), many = makeFrame();
        for (AVFrame* f : {one.get(), many.get()}) {
            f->width = c.dstWidth;
            f->height = c.dstHeight;
            f->format = AV_PIX_FMT_YUV420P;
            ASSERT_GE(av_frame_get_buffer(f, 0), 0);
        }
        SlicedScaler a, b;
        ASSERT_TRUE(a.scale(setup, *frame, one->data, one->linesize, 1));
        std::vector<int> written(std::size_t(c.dstHeight), 0);
        ASSERT_TRUE(b.scale(setup, *frame, many->data, many->linesize, c.bands, [&](int first, int count) {
            for (int y = first; y < first + count; ++y)
                ++written[std::size_t(y)];
        }));
        EXPECT_EQ(std::count(written.begin(), written.end(), 1), c.dstHeight); // each row once
        int differing = 0;
        for (int k = 0; k < 3; ++k) {
            const int rows = k == 0 ? c.dstHeight : c.dstHeight / 2;
            const int bytes = k == 0 ? c.dstWidth : c.dstWidth / 2;
            for (int y = 0; y < rows; ++y)
                differing += std::memcmp(one->data[k] + y * one->linesize[k],
                                 many->data[k] + y * many->linesize[k], std::size_t(bytes))
                    != 0;
        }
        EXPECT_EQ(differing, 0);
    }
}

} // namespace
} // namespace tx::ff
