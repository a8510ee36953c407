// The disc sums in whole numbers against the weighted sums over every pixel of the discs, for row
// lengths that leave every remainder of the vectors and strips; the refusal of values that are not
// bytes; and the bokeh over a picture of other values, which takes the float sums.
#include "image_test_support.h"

#include "platform/image/filter.h"
#include "platform/image/whole_discs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace tx::test {

namespace {
// A tile of bytes over 255 (each value exactly a byte over 255, as a decoded frame's), seeded.
struct ByteTile {
    std::vector<float> px;
    TileView view;

    ByteTile(const PixelRect& r, int seed)
        : px(std::size_t(r.width) * std::size_t(r.height) * 4)
        , view {px.data(), r.width * 4, r}
    {
        for (std::size_t i = 0; i < px.size(); ++i) {
            const std::size_t k = (i * 2654435761u + std::size_t(seed) * 40503u) >> 7;
            // Mostly dark, with full highlights and the odd middle value.
            const int step = k % 11 == 0 ? 255 : k % 7 == 0 ? int(k % 256) : int(k % 9);
            px[i] = float(step) / 255.0f;
        }
    }
};

// weights[k] times every pixel of disc k about (x, y), over the total weight, computed directly.
void directDiscs(const TileView& in, int x, int y, const std::vector<double>& radii,
    const std::vector<float>& weights, int reach, double out[4])
{
    double sum[4] = {}, total = 0;
    for (std::size_t k = 0; k < radii.size(); ++k)
        for (int dy = -reach; dy <= reach; ++dy) {
            const double s = radii[k] * radii[k] - double(dy) * dy;
            if (s < 0 || std::abs(dy) > int(std::floor(radii[k])))
                continue;
            const int hw = int(std::floor(std::sqrt(s)));
            for (int dx = -hw; dx <= hw; ++dx) {
                const float* p = in.at(x + dx, y + dy);
                for (int c = 0; c < 4; ++c)
                    sum[c] += weights[k] * double(p[c]);
                total += weights[k];
            }
        }
    for (int c = 0; c < 4; ++c)
        out[c] = sum[c] / total;
}
} // namespace

TEST(WholeDiscs, MatchTheDirectSumsForEveryRowLength)
{
    struct Case {
        std::vector<double> radii;
        std::vector<float> weights;
        std::vector<int> widths;
    } cases[] = {
        // The bokeh's defaults: widths over every remainder of four, eight, sixteen and thirty-two
        // pixels, and past a strip of sixty-four.
        {{14, 12.6}, {2.6f, -1.6f},
            {1, 2, 3, 4, 5, 7, 8, 9, 13, 15, 16, 17, 23, 31, 32, 33, 47, 63, 64, 65, 97}},
        // One small disc, every width to forty.
        {{2.5}, {1}, {}},
        // A radius whose runs fill several words' groups, and a disc that has only its centre row.
        {{60}, {1}, {1, 6, 19, 40}},
        {{0.5, 3}, {1, 1}, {5, 18}},
    };
    for (int w = 1; w <= 40; ++w)
        cases[1].widths.push_back(w);
    int seed = 0;
    for (const Case& c : cases) {
        const int reach = int(std::ceil(*std::max_element(c.radii.begin(), c.radii.end())));
        for (const int w : c.widths) {
            const PixelRect out {3, -2, w, 5};
            const ByteTile in(out.outset(reach, reach), ++seed);
            std::vector<float> got(std::size_t(w) * 5 * 4, -1.0f);
            ASSERT_TRUE(wholeDiscSums(in.view, out, c.radii, c.weights, reach, got.data(), w * 4)) << w;
            double worst = 0;
            for (int y = 0; y < out.height; ++y)
                for (int x = 0; x < w; ++x) {
                    double want[4];
                    directDiscs(in.view, out.x + x, out.y + y, c.radii, c.weights, reach, want);
                    for (int ch = 0; ch < 4; ++ch)
                        worst = std::max(worst,
                            std::abs(double(got[std::size_t(y * w + x) * 4 + std::size_t(ch)]) - want[ch]));
                }
            EXPECT_LT(worst, 1e-6) << "radius " << c.radii[0] << " width " << w;
        }
    }
}

TEST(WholeDiscs, RefuseValuesThatAreNotBytesAndLeaveTheOutputAlone)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const PixelRect out {0, 0, 9, 4};
    const int reach = 3;
    const std::vector<double> radii {3};
    const std::vector<float> weights {1};
    struct Case {
        float value;
        bool taken;
    } cases[] = {
        {0, true},
        {1, true},
        {77.0f / 255.0f, true},
        {0.5f, false},
        {77.5f / 255.0f, false},
        {77.0f / 255.0f + 1e-4f, false},
        {-1.0f / 255.0f, false},
        {256.0f / 255.0f, false},
        {2.0f, false},
        {nan, false},
        {std::numeric_limits<float>::infinity(), false},
    };
    for (const Case& c : cases)
        // The value first, last, and in a middle row, of the pixels read.
        for (const int at : {0, 1, 2}) {
            ByteTile in(out.outset(reach, reach), 7);
            const std::size_t place = at == 0 ? 0 : at == 1 ? in.px.size() - 1 : in.px.size() / 2 + 2;
            in.px[place] = c.value;
            std::vector<float> got(std::size_t(out.width) * std::size_t(out.height) * 4, -1.0f);
            EXPECT_EQ(wholeDiscSums(in.view, out, radii, weights, reach, got.data(), out.width * 4), c.taken)
                << c.value << " at " << place;
            if (!c.taken) {
                EXPECT_TRUE(std::all_of(got.begin(), got.end(), [](float v) { return v == -1.0f; }))
                    << c.value;
            }
        }
    // A reach whose runs would not fit a word.
    const ByteTile wide(out.outset(129, 129), 3);
    std::vector<float> got(std::size_t(out.width) * std::size_t(out.height) * 4);
    EXPECT_FALSE(wholeDiscSums(wide.view, out, {129}, {1}, 129, got.data(), out.width * 4));
}

TEST(WholeDiscs, RunningSumsOfEveryRowLength)
{
    // Every length to twenty pixels (the vectors take two at a time), running sums past a word
    // (they wrap), and the one value that is not a byte at the last place.
    for (int n = 1; n <= 20; ++n) {
        std::vector<float> src(static_cast<std::size_t>(n) * 4);
        for (std::size_t i = 0; i < src.size(); ++i)
            src[i] = float((i * 37 + 200) % 256) / 255.0f;
        std::vector<std::uint16_t> sums((static_cast<std::size_t>(n) + 1) * 4, 7);
        ASSERT_TRUE(bytePrefixOfRow(src.data(), sums.data(), n)) << n;
        std::uint32_t want[4] = {};
        for (int x = 0; x <= n; ++x)
            for (int c = 0; c < 4; ++c) {
                ASSERT_EQ(sums[std::size_t(x) * 4 + std::size_t(c)], want[c] % 65536) << n << " " << x;
                if (x < n)
                    want[c] += (std::uint32_t(x * 4 + c) * 37 + 200) % 256;
            }
        src.back() = 0.25f;
        EXPECT_FALSE(bytePrefixOfRow(src.data(), sums.data(), n)) << n;
    }
    // Sums that wrap: a long row of 255s.
    const int n = 300;
    std::vector<float> src(std::size_t(n) * 4, 1.0f);
    std::vector<std::uint16_t> sums((std::size_t(n) + 1) * 4);
    ASSERT_TRUE(bytePrefixOfRow(src.data(), sums.data(), n));
    EXPECT_EQ(sums[std::size_t(n) * 4 + 2], (n * 255) % 65536);
}

TEST(BokehBlur, OtherValuesThanBytesTakeTheFloatSums)
{
    // The picture brightened by a third of a stop (its values no longer bytes over 255), with the
    // ring: the sums made in floats must still be the weighted mean over both discs, at every
    // pixel. 49 and 17 columns leave a last strip of 17 pixels, which ends its rows with a vector
    // that must stop at the row's end.
    for (const int width : {70, 49, 17}) {
        const int height = 24;
        const Image in = bgraImage(width, height, [](int x, int y) {
            return Rgba8 {std::uint8_t((x * 37 + y * 11) % 200), std::uint8_t((x * y) % 181),
                std::uint8_t(((x / 5 + y / 7) % 2) * 150), 255};
        }).applyingFilter("CIExposureAdjust", {{"inputEV", 1.0 / 3}});
        const double r = 6.5, ring = 0.4, size = 0.25;
        const Image out = Filter::apply("CIBokehBlur",
            {{"inputImage", in}, {"inputRadius", r}, {"inputRingAmount", ring}, {"inputRingSize", size},
                {"inputSoftness", 0.0}});
        const PixelRect all {0, 0, width, height};
        const PixelGrid src = renderGrid(in, all), got = renderGrid(out, all);
        const auto at = [&](int x, int y) {
            return x >= 0 && x < width && y >= 0 && y < height ? src.at(x, y) : Pixel {};
        };
        const double radii[2] = {r, r * (1 - size)}, weights[2] = {1 + 4 * ring, -4 * ring};
        float worst = 0, offBytes = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                double sum[4] = {}, total = 0;
                for (int k = 0; k < 2; ++k)
                    for (int dy = -7; dy <= 7; ++dy) {
                        const double s = radii[k] * radii[k] - dy * dy;
                        if (s < 0)
                            continue;
                        const int hw = int(std::floor(std::sqrt(s)));
                        for (int dx = -hw; dx <= hw; ++dx) {
                            const Pixel p = at(x + dx, y + dy);
                            sum[0] += weights[k] * p.r;
                            sum[1] += weights[k] * p.g;
                            sum[2] += weights[k] * p.b;
                            sum[3] += weights[k] * p.a;
                            total += weights[k];
                        }
                    }
                const Pixel& p = got.at(x, y);
                for (const float d : {p.r - float(sum[0] / total), p.g - float(sum[1] / total),
                         p.b - float(sum[2] / total), p.a - float(sum[3] / total)})
                    worst = std::max(worst, std::abs(d));
                const float step = src.at(x, y).r * 255;
                offBytes = std::max(offBytes, std::abs(step - std::round(step)));
            }
        EXPECT_GT(offBytes, 0.01f) << width; // the picture's values are not bytes
        EXPECT_LT(worst, 2e-5) << width;
    }
}

} // namespace tx::test
