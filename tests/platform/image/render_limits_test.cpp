// Renders that cannot be met (a region of interest past memory, an allocation that fails on a
// worker) fail that render, never the process; warps over clamped pictures hold no more than the
// picture however far they reach.
#include "image_test_support.h"
#include "platform/image/filter_params.h"
#include "platform/image/float_buffer_pool.h"
#include "platform/image/image_node.h"
#include "platform/image/warp_kernel.h"
#include "platform/image/work_pool.h"

#include <QImage>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <thread>

namespace tx::test {

namespace {
const PixelRect kFrame {0, 0, 64, 36};

Image limitsGradient()
{
    return bgraImage(64, 36, [](int x, int y) {
        return Rgba8 {std::uint8_t(4 * x), std::uint8_t(7 * y), std::uint8_t((x * y) % 256), 255};
    });
}

bool allZero(const std::vector<std::uint8_t>& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

float maxDifference(const std::vector<Pixel>& a, const std::vector<Pixel>& b)
{
    float worst = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        worst = std::max({worst, std::abs(a[i].r - b[i].r), std::abs(a[i].g - b[i].g),
            std::abs(a[i].b - b[i].b), std::abs(a[i].a - b[i].a)});
    return worst;
}

// Opaque white, except that a tile reaching past x = 256 fails as an allocation memory cannot
// meet would: on a frame of several tiles the failure happens on the pool's threads.
class FailingNode : public ImageNode {
public:
    FailingNode()
        : ImageNode({0, 0, 1024, 128}, {})
    {
    }
    void evaluate(EvalContext&, const TileView& out) const override
    {
        if (out.rect.maxX() > 256)
            throw std::bad_alloc();
        for (int y = out.rect.y; y < out.rect.maxY(); ++y)
            std::fill(out.row(y), out.row(y) + std::size_t(out.rect.width) * 4, 1.0f);
    }
};
} // namespace

TEST(RenderLimits, ARegionPastWhatARenderMayHoldFailsTheRenderAndLeavesItTransparent)
{
    // A warp that declares it reads all of an unbounded picture.
    const WarpKernel identity([](ImagePoint d, std::span<const ImageVector>) { return d; });
    const Image red = Image::color({1, 0, 0, 1});
    const Image everything = identity.apply(
        kFrame.toImageRect(), [](int, const ImageRect&) { return ImageRect::infinite(); }, red);
    const ImageRenderer renderer;
    std::vector<std::uint8_t> bytes(std::size_t(kFrame.area()) * 4, 0x7f);
    EXPECT_FALSE(renderer.render(everything, kFrame, bytes.data(), kFrame.width * 4));
    EXPECT_TRUE(allZero(bytes));
    EXPECT_FALSE(renderer.tryRenderPixels(everything, kFrame).has_value());
    EXPECT_EQ(renderer.renderPixels(everything, {0, 0, 2, 2}), std::vector<Pixel>(4));
    EXPECT_EQ(renderer.renderToQImage(everything, kFrame).pixel(3, 3), 0u);

    // Declaring only what it reads, the same warp renders.
    const Image some = identity.apply(
        kFrame.toImageRect(), [](int, const ImageRect& r) { return r; }, red);
    EXPECT_TRUE(renderer.render(some, kFrame, bytes.data(), kFrame.width * 4));
    EXPECT_EQ(bytes[2], 255); // red of the first pixel (BGRA)
}

// Threads: run with --gtest_repeat=200.
TEST(RenderLimits, AnAllocationFailingOnAWorkerFailsTheRenderNotTheProcess)
{
    WorkPool pool(3);
    FloatBufferPool buffers(std::size_t(16) << 20);
    const ImageRenderer renderer(pool, buffers);
    const PixelRect frame {0, 0, 1024, 128};
    std::vector<std::uint8_t> bytes(std::size_t(frame.area()) * 4, 0x7f);
    EXPECT_FALSE(
        renderer.render(Image(std::make_shared<FailingNode>()), frame, bytes.data(), frame.width * 4));
    EXPECT_TRUE(allZero(bytes));

    // The pool carries on with the next frame.
    EXPECT_TRUE(renderer.render(Image::color(ImageColor::white()), frame, bytes.data(), frame.width * 4));
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 255; }));
}

// Threads: run with --gtest_repeat=200.
TEST(WorkPool, AnItemsExceptionReachesTheCallerOnceNoItemIsRunning)
{
    WorkPool pool(3);
    std::atomic<int> running {0};
    const auto item = [&](int i) {
        ++running;
        const bool fails = i == 5;
        if (!fails)
            std::this_thread::yield();
        --running;
        if (fails)
            throw std::runtime_error("item 5");
    };
    EXPECT_THROW(pool.parallelFor(64, item), std::runtime_error);
    EXPECT_EQ(running.load(), 0);

    std::atomic<int> ran {0};
    pool.parallelFor(64, [&](int) { ++ran; });
    EXPECT_EQ(ran.load(), 64);
}

TEST(WorkPool, WithoutWorkersAnItemsExceptionStopsTheLoop)
{
    WorkPool pool(0);
    int ran = 0;
    EXPECT_THROW(pool.parallelFor(10,
                     [&](int i) {
                         if (i == 3)
                             throw std::bad_alloc();
                         ++ran;
                     }),
        std::bad_alloc);
    EXPECT_EQ(ran, 3);
}

struct ClampedWarpCase {
    const char* name;
    const char* filter;
    double radius;
    const char* key; // the strength or angle input, or null
    double value;
};

class ClampedWarp : public testing::TestWithParam<ClampedWarpCase> { };

// Over a clamped picture the warp computes the picture alone and reads its edge pixels beyond it:
// the same values as from the clamp's surroundings made finite (cropped far beyond the reach).
TEST_P(ClampedWarp, ShowsWhatTheClampedSurroundingsShow)
{
    const ClampedWarpCase& c = GetParam();
    FilterParams params {{"inputCenter", ImageVector(32, 18)}, {"inputRadius", c.radius}};
    if (c.key)
        params.set(c.key, c.value);
    const Image clamped = limitsGradient().clampedToExtent();
    const Image surroundings = clamped.cropped({-300, -300, 664, 636});
    const PixelRect around {-8, -8, 80, 52};
    const ImageRenderer renderer;
    const std::optional<std::vector<Pixel>> fromClamp
        = renderer.tryRenderPixels(clamped.applyingFilter(c.filter, params), around);
    const std::optional<std::vector<Pixel>> fromSurroundings
        = renderer.tryRenderPixels(surroundings.applyingFilter(c.filter, params), around);
    ASSERT_TRUE(fromClamp && fromSurroundings);
    EXPECT_LT(maxDifference(*fromClamp, *fromSurroundings), 1e-6) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Filters, ClampedWarp,
    testing::Values(ClampedWarpCase {"BumpOut", "CIBumpDistortion", 200, "inputScale", 0.8},
        ClampedWarpCase {"BumpIn", "CIBumpDistortion", 40, "inputScale", -3},
        ClampedWarpCase {"Pinch", "CIPinchDistortion", 150, "inputScale", 1.5},
        ClampedWarpCase {"Twirl", "CITwirlDistortion", 250, "inputAngle", 4},
        ClampedWarpCase {"Splash", "CICircleSplashDistortion", 10, nullptr, 0},
        ClampedWarpCase {"Hole", "CIHoleDistortion", 12, nullptr, 0}),
    [](const testing::TestParamInfo<ClampedWarpCase>& i) { return std::string(i.param.name); });

TEST(ClampedWarpReach, AFarReachHoldsNoMoreThanThePicture)
{
    const FilterParams params {
        {"inputCenter", ImageVector(32, 18)}, {"inputRadius", 1e5}, {"inputScale", 0.8}};
    const Image clamped = limitsGradient().clampedToExtent();
    const ImageRenderer renderer;
    const std::optional<std::vector<Pixel>> px
        = renderer.tryRenderPixels(clamped.applyingFilter("CIBumpDistortion", params), kFrame);
    ASSERT_TRUE(px.has_value());
    for (const Pixel& p : *px)
        ASSERT_TRUE(std::isfinite(p.r) && std::isfinite(p.a) && p.a > 0.999f);
    // Surroundings that really are that large cannot be held.
    const Image vast = clamped.cropped({-1e5, -1e5, 2e5, 2e5});
    EXPECT_FALSE(renderer.tryRenderPixels(vast.applyingFilter("CIBumpDistortion", params), kFrame));
}

// The region of a kaleidoscope walks the quarter turns its wedge spans: at most two, at any angle.
TEST(KaleidoscopeRegion, AnyFiniteAngleRenders)
{
    const ImageRenderer renderer;
    for (const double angle : {1e30, -1e30, 1e308, 12345.678}) {
        const Image out = limitsGradient().applyingFilter("CIKaleidoscope",
            {{"inputCount", 6.0}, {"inputCenter", ImageVector(32, 18)}, {"inputAngle", angle}});
        const std::optional<std::vector<Pixel>> px = renderer.tryRenderPixels(out, kFrame);
        ASSERT_TRUE(px.has_value()) << angle;
        for (const Pixel& p : *px)
            ASSERT_TRUE(std::isfinite(p.r) && std::isfinite(p.a)) << angle;
    }
}

} // namespace tx::test
