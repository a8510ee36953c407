#include "platform/image/pixel_convert.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace tx {

namespace {
// The conversions' definitions, one value at a time.
float byteToFloat(std::uint8_t b)
{
    return float(b) / 255.0f;
}

std::uint8_t floatToByte(float v, float alpha)
{
    const float a = std::max(0.0f, std::min(alpha, 1.0f));
    v = std::max(0.0f, std::min(v, a));
    return std::uint8_t(int(v * 255.0f + 0.5f));
}

// Run lengths that leave every remainder after the vector widths (4, 8 and 16), and long runs.
const int kLengths[] = {1, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 31, 64, 67};
} // namespace

TEST(PixelConvert, BytesToFloatsAreExactQuotients)
{
    // Every byte in every channel position, at every place in runs of every remainder.
    std::vector<std::uint8_t> bytes(256 * 4);
    for (int i = 0; i < 256 * 4; ++i)
        bytes[std::size_t(i)] = std::uint8_t((i * 37 + i / 256) % 256);
    for (int n : kLengths) {
        for (int start = 0; start + n <= 256; start += n) {
            const std::uint8_t* s = bytes.data() + start * 4;
            std::vector<float> out(std::size_t(n) * 4, -1.0f);
            bgraToFloats(s, out.data(), n);
            for (int p = 0; p < n; ++p) {
                const std::uint8_t* b = s + p * 4;
                const float* o = out.data() + p * 4;
                // Bitwise equal to the quotient: a multiply by the reciprocal would be one step off
                // for about half the bytes.
                ASSERT_EQ(o[0], byteToFloat(b[2])) << "n " << n << " pixel " << start + p;
                ASSERT_EQ(o[1], byteToFloat(b[1])) << "n " << n << " pixel " << start + p;
                ASSERT_EQ(o[2], byteToFloat(b[0])) << "n " << n << " pixel " << start + p;
                ASSERT_EQ(o[3], byteToFloat(b[3])) << "n " << n << " pixel " << start + p;
            }
        }
    }
}

TEST(PixelConvert, BytesToPlanesGiveTheFloatsOfBytesToFloats)
{
    // As above: every byte in every channel, runs of every remainder after the vector width (the
    // short runs go through the plain loop alone, the long ones through both).
    std::vector<std::uint8_t> bytes(256 * 4);
    for (int i = 0; i < 256 * 4; ++i)
        bytes[std::size_t(i)] = std::uint8_t((i * 53 + i / 256) % 256);
    for (int n : kLengths) {
        for (int start = 0; start + n <= 256; start += n) {
            const std::uint8_t* s = bytes.data() + start * 4;
            std::vector<float> interleaved(std::size_t(n) * 4);
            bgraToFloats(s, interleaved.data(), n);
            std::vector<float> planes(std::size_t(n) * 4, -1.0f);
            float* const p[4]
                = {planes.data(), planes.data() + n, planes.data() + 2 * n, planes.data() + 3 * n};
            bgraToPlanes(s, p[0], p[1], p[2], p[3], n);
            for (int j = 0; j < n; ++j)
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(p[c][j], interleaved[std::size_t(j) * 4 + std::size_t(c)])
                        << "n " << n << " pixel " << start + j << " channel " << c;
        }
    }
}

TEST(PixelConvert, FloatsToBytesClampRoundAndStayPremultiplied)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Colour values at the edges: out of range, NaN, the exact steps and the halfway points between
    // them, against alphas transparent, partial and opaque (and out of range).
    std::vector<float> colours = {0.0f, -0.0f, 1.0f, -0.5f, 1.5f, nan, inf, -inf, 1e-9f, 0.999999f};
    for (int k : {0, 1, 63, 64, 127, 128, 200, 254, 255}) {
        colours.push_back(float(k) / 255.0f);
        colours.push_back((float(k) + 0.5f) / 255.0f);
        colours.push_back(std::nextafter((float(k) + 0.5f) / 255.0f, 0.0f));
    }
    const float alphas[] = {0.0f, 0.25f, 0.5f, 128.0f / 255.0f, 1.0f, 1.25f, -0.1f, nan};
    std::vector<float> pixels;
    for (float a : alphas)
        for (std::size_t i = 0; i < colours.size(); ++i)
            pixels.insert(pixels.end(),
                {colours[i], colours[(i + 3) % colours.size()], colours[(i + 7) % colours.size()], a});
    // And a stretch of ordinary values.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-0.05f, 1.05f);
    for (int i = 0; i < 400; ++i)
        pixels.push_back(unit(rng));
    const int total = int(pixels.size() / 4);
    for (int n : kLengths) {
        for (int start = 0; start + n <= total; start += n) {
            const float* s = pixels.data() + start * 4;
            std::vector<std::uint8_t> out(std::size_t(n) * 4, 0xab);
            floatsToBgra(s, out.data(), n);
            for (int p = 0; p < n; ++p) {
                const float* f = s + p * 4;
                const std::uint8_t* o = out.data() + p * 4;
                const std::uint8_t want[4] = {floatToByte(f[2], f[3]), floatToByte(f[1], f[3]),
                    floatToByte(f[0], f[3]), floatToByte(f[3], f[3])};
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(int(o[c]), int(want[c]))
                        << "n " << n << " pixel " << start + p << " channel " << c << " from " << f[0] << ' '
                        << f[1] << ' ' << f[2] << ' ' << f[3];
            }
        }
    }
}

} // namespace tx
