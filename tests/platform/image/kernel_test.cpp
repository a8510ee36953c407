#include "image_test_support.h"
#include "platform/image/color_kernel.h"
#include "platform/image/filter_params.h"
#include "platform/image/general_kernel.h"
#include "platform/image/warp_kernel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

namespace tx::test {

namespace {
float smoothstep(float e0, float e1, float v)
{
    const float u = std::clamp((v - e0) / (e1 - e0), 0.0f, 1.0f);
    return u * u * (3 - 2 * u);
}

// The luma keyer the frame renderer applies, as an own colour kernel: args lo, hi.
const ColorKernel kLumaKey([](std::span<const Pixel> in, ImagePoint, std::span<const ImageVector> args) {
    const Pixel s = in[0];
    const float k = s.a > 0 ? 1 / s.a : 1;
    const float r = s.r * k, g = s.g * k, b = s.b * k;
    const float lo = float(args[0].x()), hi = float(args[1].x());
    const float l = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const float a = smoothstep(lo, std::max(hi, lo + 0.001f), l) * s.a;
    return Pixel {r * a, g * a, b * a, a};
});

// Records every position a kernel is evaluated at: how many, and their bounding box.
struct Probe {
    std::atomic<long> count {0};
    std::atomic<int> minX {1 << 30}, minY {1 << 30}, maxX {-(1 << 30)}, maxY {-(1 << 30)};
    static void lower(std::atomic<int>& a, int v)
    {
        int cur = a.load();
        while (v < cur && !a.compare_exchange_weak(cur, v)) { }
    }
    static void raise(std::atomic<int>& a, int v)
    {
        int cur = a.load();
        while (v > cur && !a.compare_exchange_weak(cur, v)) { }
    }
    Image wrap(const Image& src)
    {
        const ColorKernel k([this](std::span<const Pixel> in, ImagePoint p, std::span<const ImageVector>) {
            ++count;
            const int x = int(std::floor(p.x)), y = int(std::floor(p.y));
            lower(minX, x);
            lower(minY, y);
            raise(maxX, x);
            raise(maxY, y);
            return in[0];
        });
        return k.apply(src.extent(), {src});
    }
    void reset()
    {
        count = 0;
        minX = minY = 1 << 30;
        maxX = maxY = -(1 << 30);
    }
    PixelRect box() const { return {minX, minY, maxX - minX + 1, maxY - minY + 1}; }
};
} // namespace

TEST(Kernels, ColourKernelLumaKeyKeepsBrightAndCutsDark)
{
    const Image img = bgraImage(3, 1, [](int x, int) {
        const std::uint8_t v[] = {20, 128, 250};
        return Rgba8 {v[x], v[x], v[x], 255};
    });
    const Image keyed = kLumaKey.apply(img.extent(), {img}, {0.3, 0.6});
    EXPECT_EQ(pixelAt(keyed, 0, 0).a, 0.0f);
    EXPECT_NEAR(pixelAt(keyed, 1, 0).a, smoothstep(0.3f, 0.6f, 128 / 255.0f), 1e-6);
    EXPECT_EQ(pixelAt(keyed, 2, 0).a, 1.0f);
    // lo equal to hi still gives an edge 0.001 wide: half way up at lo + 0.0005.
    const Image grey = Image::color({0.5005, 0.5005, 0.5005, 1}).cropped({0, 0, 1, 1});
    EXPECT_NEAR(pixelAt(kLumaKey.apply(grey.extent(), {grey}, {0.5, 0.5}), 0, 0).a, 0.5, 1e-3);
    // A null input gives no image.
    EXPECT_TRUE(kLumaKey.apply(grey.extent(), {Image()}, {0.5, 0.5}).isNull());
}

TEST(Kernels, WarpKernelReadsTheSourcePositionItReturns)
{
    // Mirror: the right half shows the left half mirrored (x → w − x beyond the middle).
    const WarpKernel mirrorX([](ImagePoint d, std::span<const ImageVector> a) {
        const double w = a[0].x();
        return ImagePoint {d.x > w * 0.5 ? w - d.x : d.x, d.y};
    });
    const Image src = bgraImage(20, 2, [](int x, int) { return Rgba8 {std::uint8_t(x * 10), 0, 0, 255}; });
    const Image out = mirrorX.apply(src.extent(),
        [](int, const ImageRect& r) {
            return ImageRect {0, r.y, 20, r.height};
        },
        src, {20.0});
    EXPECT_EQ(pixelAt(out, 15, 0), pixelAt(src, 4, 0)); // centre 15.5 reads 4.5
    EXPECT_EQ(pixelAt(out, 5, 1), pixelAt(src, 5, 1));
}

TEST(Kernels, DiscWarpMovesWhatThePointByPointWarpMoves)
{
    // A swirl that leaves everything outside its disc where it is, mapped only along each row's
    // chord of the disc and mapped at every pixel: the same picture wherever the disc lies, on a
    // picture of odd width wider than a tile, over the picture and the clamped surroundings.
    const Image src = bgraImage(301, 67, [](int x, int y) {
        return Rgba8 {
            std::uint8_t(x * 7 % 256), std::uint8_t(y * 13 % 256), std::uint8_t((x * y) % 256), 255};
    });
    struct Case {
        const char* what;
        double cx, cy, r;
    } cases[] = {
        {"inside", 150.3, 33.2, 25},
        {"across a tile edge", 256.5, 30, 41.7},
        {"past the left and the lower edges", -10.2, 3.5, 60},
        {"around the whole picture", 150, 33, 400},
        {"not a number", std::nan(""), 30, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImagePoint centre {c.cx, c.cy};
        const double r = c.r;
        const auto swirl = [centre, r](ImagePoint d, std::span<const ImageVector>) {
            const double dx = d.x - centre.x, dy = d.y - centre.y, t = std::sqrt(dx * dx + dy * dy) / r;
            const double a = 2 * (1 - t) * (1 - t), cs = std::cos(a), sn = std::sin(a);
            const bool inside = t < 1;
            return ImagePoint {
                inside ? centre.x + dx * cs - dy * sn : d.x, inside ? centre.y + dx * sn + dy * cs : d.y};
        };
        const auto everywhere = [](int, const ImageRect& rect) { return rect.insetBy(-450, -450); };
        for (const Image& in : {src, src.clampedToExtent()}) {
            const Image disc
                = WarpKernel::inlinedWithinDisc(centre, r, swirl).apply(src.extent(), everywhere, in);
            const Image whole = WarpKernel::inlined(swirl).apply(src.extent(), everywhere, in);
            const PixelGrid a = renderGrid(disc, {0, 0, 301, 67}), b = renderGrid(whole, {0, 0, 301, 67});
            EXPECT_EQ(worstDifference(a, b), 0.0f);
        }
    }
}

TEST(Kernels, GeneralKernelSamplesAnywhereInsideItsRegionOfInterest)
{
    // Shift right by 3 pixels: output (x, y) reads input (x − 3, y). The ROI says so.
    const GeneralKernel shift([](std::span<const KernelSampler> in, ImagePoint p,
                                  std::span<const ImageVector>) { return in[0].sample(p.x - 3, p.y); });
    const Image src = bgraImage(10, 4, [](int x, int y) {
        return Rgba8 {std::uint8_t(x * 20), std::uint8_t(y * 50), 0, 255};
    });
    Probe probe;
    const Image probed = probe.wrap(src);
    const Image out = shift.apply({3, 0, 10, 4},
        [](int, const ImageRect& r) {
            return ImageRect {r.x - 3, r.y, r.width, r.height};
        },
        {probed});
    EXPECT_EQ(pixelAt(out, 7, 2), pixelAt(src, 4, 2));
    EXPECT_EQ(pixelAt(out, 3, 0), pixelAt(src, 0, 0));
    // Rendering output column 7 read only input columns 3 … 5 (the ROI and one pixel for the taps).
    probe.reset();
    (void)renderGrid(out, {7, 0, 1, 4});
    EXPECT_GE(probe.box().x, 3);
    EXPECT_LE(probe.box().maxX(), 6);
}

// A kernel reading 300 px sideways computes its input once for the whole render rather than per
// tile; the pixels are the same either way, in its per-pixel and its row form, at half-pixel
// positions and near the window's edges.
TEST(Kernels, WideReachingGeneralKernelReadsTheSamePixelsAsANarrowOne)
{
    const Image src = bgraImage(700, 20, [](int x, int y) {
        return Rgba8 {std::uint8_t(x % 251), std::uint8_t(y * 12), std::uint8_t(x / 3 % 256), 255};
    });
    const auto read = [](std::span<const KernelSampler> in, ImagePoint p, std::span<const ImageVector>) {
        return in[0].sample(p.x + 300.5, p.y - 0.25);
    };
    const GeneralKernel perPixel(read);
    const GeneralKernel rows = GeneralKernel::inlined(read);
    const auto roi
        = [](double reach) { return [reach](int, const ImageRect& r) { return r.insetBy(-reach, -2); }; };
    const Image narrowReach = perPixel.apply({0, 0, 700, 20}, roi(302), {src.clampedToExtent()});
    const Image wideReach = rows.apply({0, 0, 700, 20}, roi(1200), {src.clampedToExtent()});
    const PixelGrid a = renderGrid(narrowReach, {0, 0, 700, 20}), b = renderGrid(wideReach, {0, 0, 700, 20});
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 700; ++x)
            ASSERT_EQ(a.at(x, y), b.at(x, y)) << x << ", " << y;
    EXPECT_EQ(a.at(10, 5).r, pixelAt(src, 310, 5).r * 0.5f + pixelAt(src, 311, 5).r * 0.5f);
}

TEST(RegionOfInterest, RenderingComputesOnlyTheNeededPixels)
{
    struct Case {
        const char* what;
        std::function<Image(const Image&)> recipe;
        PixelRect render;
        PixelRect allowed; // no evaluation outside this
        long maxCount;
    };
    const Case cases[] = {
        {"crop",
            [](const Image& p) {
                return p.cropped({10, 20, 30, 40});
            },
            {0, 0, 100, 100}, {10, 20, 30, 40}, 1200},
        {"render rect inside a bigger crop",
            [](const Image& p) {
                return p.cropped({0, 0, 1000, 1000});
            },
            {100, 200, 50, 60}, {100, 200, 50, 60}, 3000},
        {"scaled up 4×",
            [](const Image& p) {
                return p.cropped({0, 0, 100, 100}).transformed(AffineTransform::scale(4, 4));
            },
            // Two tiles of rows, each reading the source rows its own pixels fall between: 12
            // columns of 14 rows, two of them read by both.
            {40, 40, 40, 40}, {9, 9, 12, 12}, 12 * 14},
        {"blurred, sigma 3",
            [](const Image& p) {
                return p.cropped({0, 0, 1000, 1000}).applyingGaussianBlur(3).cropped({300, 300, 20, 20});
            },
            {0, 0, 1000, 1000}, PixelRect {300, 300, 20, 20}.outset(14, 14), 48 * 48},
        {"blurred, sigma 20 (reduced scale)",
            [](const Image& p) {
                return p.cropped({0, 0, 1000, 1000}).applyingGaussianBlur(20).cropped({300, 300, 20, 20});
            },
            {0, 0, 1000, 1000}, PixelRect {300, 300, 20, 20}.outset(100, 100), 220 * 220},
        {"clamped",
            [](const Image& p) {
                return p.cropped({0, 0, 50, 50}).clampedToExtent().cropped({-500, -500, 10, 1000});
            },
            // Each tile reads the edge pixels it repeats.
            {-600, -600, 1200, 1200}, {0, 0, 1, 50}, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Probe probe;
        const Image img = c.recipe(probe.wrap(Image::color({0.5, 0.5, 0.5, 1})));
        (void)renderGrid(img, c.render);
        ASSERT_GT(probe.count.load(), 0);
        EXPECT_TRUE(c.allowed.contains(probe.box()))
            << probe.box().x << "," << probe.box().y << " " << probe.box().width << "×" << probe.box().height;
        EXPECT_LE(probe.count.load(), c.maxCount);
    }
}

TEST(ImageRendererThreads, ConcurrentRendersGiveTheSameFrame)
{
    const Image src = bgraImage(64, 36, [](int x, int y) {
        return Rgba8 {std::uint8_t(x * 4), std::uint8_t(y * 7), 90, 255};
    });
    const Image frame = src.transformed(AffineTransform::scale(5, 5).rotatedBy(0.1))
                            .applyingGaussianBlur(6)
                            .applyingFilter("CIMultiplyBlendMode",
                                {{"inputBackgroundImage", Image::color({0.9, 0.8, 0.7, 1})}})
                            .cropped({0, 0, 320, 180});
    const PixelGrid expected = renderGrid(frame, {0, 0, 320, 180});
    std::vector<std::thread> threads;
    std::atomic<int> mismatches {0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 3; ++i)
                if (renderGrid(frame, {0, 0, 320, 180}).px != expected.px)
                    ++mismatches;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace tx::test
