/*
 * Checks that holding a shared step with materialized() changes how often its pixels are computed
 * and not what they are. A counting pass-through kernel wraps a test picture, threeUsers() reads
 * that one image along three paths, and a render pulls pixels through them, so the count tells how
 * much work was repeated. The remaining tests cover repeated and concurrent renders, images with
 * nothing to hold, and a layer over an opaque frame.
 */
#include "image_test_support.h"
#include "platform/image/color_kernel.h"
#include "platform/image/general_kernel.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace tx::test {

namespace {

// Counts the pixels a pass-through kernel computes.
struct Counter {
    // Atomic because renders on several threads run the kernel at once.
    std::atomic<long> count {0};
    // The kernel keeps a pointer to this counter, so the counter has to outlive every render of
    // the returned image.
    Image wrap(const Image& src)
    {
        const ColorKernel k([this](std::span<const Pixel> in, ImagePoint, std::span<const ImageVector>) {
            ++count;
            return in[0];
        });
        return k.apply(src.extent(), {src});
    }
};

Image gradient()
{
    // Red rises across the full width (x = 299 gives 255), blue equals the row, and green wraps at
    // 256, so a misplaced pixel shows up as a different value.
    return bgraImage(300, 200, [](int x, int y) {
        return Rgba8 {
            std::uint8_t(x * 255 / 299), std::uint8_t((x * 7 + y * 13) % 256), std::uint8_t(y), 255};
    });
}

// A recipe whose shared step is read over three different rectangles: by a kernel that reads 6
// pixels around each output pixel, by a blur (over its whole region, before the tiles) and in
// place.
Image threeUsers(const Image& shared)
{
    const GeneralKernel spread(
        [](std::span<const KernelSampler> in, ImagePoint p, std::span<const ImageVector>) {
            const Pixel a = in[0].sample(p.x - 6, p.y + 6), b = in[0].sample(p.x + 6, p.y - 6);
            return Pixel {(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2, (a.a + b.a) / 2};
        });
    const ImageRect e = shared.extent();
    // The negative inset grows the region asked for by 7 pixels on each side, which covers the 6
    // the kernel reaches plus one. Clamping the source lets samples past the edge repeat the edge
    // pixels.
    const Image around = spread.apply(
        e, [](int, const ImageRect& d) { return d.insetBy(-7, -7); }, {shared.clampedToExtent()});
    // The blur spreads beyond its source, so it is cut back to the extent the other two inputs
    // have.
    const Image blurred = shared.applyingGaussianBlur(2.5).cropped(e);
    const ColorKernel mean([](std::span<const Pixel> in, ImagePoint, std::span<const ImageVector>) {
        return Pixel {(in[0].r + in[1].r + in[2].r) / 3, (in[0].g + in[1].g + in[2].g) / 3,
            (in[0].b + in[1].b + in[2].b) / 3, (in[0].a + in[1].a + in[2].a) / 3};
    });
    return mean.apply(e, {around, blurred, shared});
}

} // namespace

TEST(MaterializedImage, SharedStepIsComputedOncePerPixelWithTheSamePixels)
{
    struct Case {
        const char* what;
        PixelRect render;
    };
    const Case cases[] = {
        {"the whole picture", {0, 0, 300, 200}},
        {"a corner, with the picture's edge inside the reach", {0, 150, 40, 50}},
        {"a middle part crossing tiles", {100, 40, 170, 100}},
        {"reaching past the picture", {-20, -20, 340, 240}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Counter plain, once;
        const PixelGrid expected = renderGrid(threeUsers(plain.wrap(gradient())), c.render);
        const PixelGrid got = renderGrid(threeUsers(once.wrap(gradient()).materialized()), c.render);
        // Has to hold before the loop, which indexes both grids by the same i.
        ASSERT_EQ(got.px.size(), expected.px.size());
        for (std::size_t i = 0; i < got.px.size(); ++i) {
            // Exact equality, without a tolerance: holding the step must not alter a single bit of
            // rounding.
            ASSERT_EQ(got.px[i].r, expected.px[i].r) << i;
            ASSERT_EQ(got.px[i].g, expected.px[i].g) << i;
            ASSERT_EQ(got.px[i].b, expected.px[i].b) << i;
            ASSERT_EQ(got.px[i].a, expected.px[i].a) << i;
        }
        // At most once per pixel of the picture near the rendered rectangle (the blur's reach).
        const PixelRect reach = c.render.outset(12, 12).intersected({0, 0, 300, 200});
        // For the corner case, outsetting {0, 150, 40, 50} by 12 and clipping to the picture gives
        // {0, 138, 52, 62}, so at most 3224 computations are allowed.
        EXPECT_LE(once.count.load(), reach.area());
        // Without holding, the users compute overlapping pixels again for themselves, so the plain
        // count must be higher.
        EXPECT_GT(plain.count.load(), once.count.load());
    }
}

TEST(MaterializedImage, RepeatedAndConcurrentRendersAgree)
{
    Counter counter;
    const Image recipe = threeUsers(counter.wrap(gradient()).materialized());
    const PixelGrid first = renderGrid(recipe, {0, 0, 300, 200});
    std::vector<std::thread> threads;
    std::atomic<int> differing {0};
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            // The threads share one recipe and only read `first`; they are joined before the
            // locals they capture by reference go away.
            const PixelGrid again = renderGrid(recipe, {0, 0, 300, 200});
            for (std::size_t i = 0; i < again.px.size(); ++i)
                if (again.px[i].r != first.px[i].r || again.px[i].a != first.px[i].a)
                    ++differing;
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(differing.load(), 0);
    // One render plus three in threads, each computing all 60000 pixels once, makes 240000. Held
    // pixels therefore serve a single render: they are neither kept for the next nor shared
    // between concurrent ones.
    EXPECT_EQ(counter.count.load(), 4 * 300 * 200);
}

TEST(MaterializedImage, NothingToHoldGivesTheSameRecipe)
{
    const Image infinite = Image::color({0.2, 0.4, 0.6, 1});
    // A null image, an empty one and a colour without bounds have no finite area to hold, so the
    // same recipe comes back.
    for (const Image& image : {Image(), Image::empty(), infinite})
        EXPECT_TRUE(image.materialized().sameRecipe(image));
    const Image picture = gradient();
    // A bounded picture does gain a step, with its extent unchanged.
    EXPECT_FALSE(picture.materialized().sameRecipe(picture));
    EXPECT_EQ(picture.materialized().extent(), picture.extent());
}

TEST(MaterializedImage, OpaquePictureBelowIsStillCopiedAroundTheLayer)
{
    // A layer over an opaque frame renders the same whether the result is held or not.
    std::vector<std::uint8_t> bytes(std::size_t(64) * 48 * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = i % 4 == 3 ? 255 : std::uint8_t(i * 37 % 251);
    const Image frame = Image::fromBgra(nullptr, bytes.data(), 64, 48, 64 * 4, true);
    // The half-transparent layer covers only 20 × 12 of the 64 × 48 frame, so the comparison takes
    // in both blended pixels and frame pixels beside them.
    const Image layer = Image::color({1, 0, 0, 0.5}).cropped({10, 10, 20, 12});
    const Image held = layer.compositedOver(frame).materialized();
    std::vector<std::uint8_t> a(bytes.size()), b(bytes.size());
    ASSERT_TRUE(ImageRenderer().render(layer.compositedOver(frame), {0, 0, 64, 48}, a.data(), 64 * 4));
    ASSERT_TRUE(ImageRenderer().render(held, {0, 0, 64, 48}, b.data(), 64 * 4));
    EXPECT_EQ(a, b);
    EXPECT_EQ(b[0], bytes[0]); // the top left, outside the layer, is the frame's own
}

} // namespace tx::test
