// The encoders' 4:2:0 conversion at every level this run takes (see
// tests/platform/image/kernel_levels.h): a picture n pixels wide of random bytes into limited-range
// Y'CbCr, every plane row between guard bytes, against the plain loops: the same samples.
#include "platform/image/kernel_levels.h"

#include "platform/media/pixel_buffer.h"
#include "platform/media/yuv_conversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace tx::test::levels {
namespace {

// Each source row into its luma and full-resolution chroma, and the chroma filtered down across and
// down, for both matrices. The rows out: the luma plane's, then the chroma planes' (their samples,
// zeros after).
KernelRun yuv420Run(std::mt19937& rng, int n, YuvMatrix matrix)
{
    constexpr int kH = 5;
    const int cw = (n + 1) / 2, ch = (kH + 1) / 2;
    auto src = std::make_shared<PixelBuffer>(n, kH);
    for (int y = 0; y < kH; ++y) {
        const std::vector<std::uint8_t> bytes = randomBytes(rng, std::size_t(n) * 4);
        std::memcpy(src->row(y), bytes.data(), bytes.size());
    }
    auto inner = std::make_shared<std::string>();
    return KernelRun {Unit::Bytes, 0, kH + 2 * ch, std::size_t(n),
        [src, inner, n, cw, ch, matrix](Guarded& o) {
            Guarded chroma(2 * ch, std::size_t(cw), o.fill());
            std::uint8_t* planes[4] = {o.row(0), chroma.row(0), chroma.row(ch), nullptr};
            const int strides[4] = {int(o.stride()), int(chroma.stride()), int(chroma.stride()), 0};
            EXPECT_TRUE(bgraToYuv(*src, YuvLayout::yuv420, matrix, planes, strides, 1));
            if (const std::string d = chroma.damage(); !d.empty())
                *inner = "chroma " + d;
            for (int k = 0; k < 2 * ch; ++k) {
                std::memset(o.row(kH + k), 0, std::size_t(n));
                std::memcpy(o.row(kH + k), chroma.row(k), std::size_t(cw));
            }
        },
        inner};
}

TEST(MediaKernelLevels, Yuv420ConversionGivesThePlainLoopsSamples)
{
    std::mt19937 rng(420);
    const KernelCase cases[] = {
        {"4:2:0 rows, BT.709", "bgraToYuvRowV3 halveAcrossV3 halveDownV3",
            [](std::mt19937& r, int n) { return yuv420Run(r, n, YuvMatrix::bt709); }},
        {"4:2:0 rows, BT.601", "bgraToYuvRowV3 halveAcrossV3 halveDownV3",
            [](std::mt19937& r, int n) { return yuv420Run(r, n, YuvMatrix::bt601); }},
    };
    for (const KernelCase& c : cases)
        for (const int n : kLengths)
            checkAtEveryLevel(c, rng, n);
}

} // namespace
} // namespace tx::test::levels
