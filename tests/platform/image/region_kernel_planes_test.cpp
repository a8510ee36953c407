// A region kernel that reads a mask as one value a pixel: a mask kept by a CoverageCache read in
// place, one kept over less than the kernel reads, and a mask recipe, all give the kernel the mask's
// own values, 0 beyond its extent.
#include "image_test_support.h"
#include "platform/image/coverage_cache.h"
#include "platform/image/region_kernel.h"

#include <gtest/gtest.h>

namespace tx::test {

namespace {

constexpr int kPlaneReach = 3;

Image planePicture()
{
    return bgraImage(90, 70, [](int x, int y) {
        return Rgba8 {std::uint8_t(x * 2), std::uint8_t(y * 3), std::uint8_t((x * y) % 256), 255};
    });
}

// A grey mask (every channel alike) that varies from pixel to pixel, over black, cropped.
Image planeTestMask(const ImageRect& crop)
{
    return bgraImage(90, 70, [](int x, int y) {
        const auto v = std::uint8_t((x * 13 + y * 7) % 256);
        return Rgba8 {v, v, v, 255};
    }).cropped(crop);
}

// Each pixel: the picture's red, the mask kPlaneReach pixels to the left, the mask kPlaneReach
// pixels to the right and two up, opaque.
const RegionKernel kPlaneReader(
    [](std::span<const TileView> in, std::span<const CoverageView> planes, const TileView& out,
        std::span<const ImageVector>, const RegionKernel::ParallelFor& parallelFor) {
        parallelFor(out.rect.height, [&](int j) {
            const int y = out.rect.y + j;
            for (int x = out.rect.x; x < out.rect.maxX(); ++x) {
                float* o = out.at(x, y);
                o[0] = in[0].at(x, y)[0];
                o[1] = *planes[1].at(x - kPlaneReach, y);
                o[2] = *planes[1].at(x + kPlaneReach, y + 2);
                o[3] = 1;
            }
        });
    },
    {1});

TEST(RegionKernelPlanes, AMaskReadAsAPlaneGivesItsOwnValues)
{
    const ImageRect maskRect {12, 9, 61, 47};
    const ImageRect out {17, 13, 43, 31};
    struct Case {
        const char* what;
        bool kept;
        ImageRect keptOver; // the region the cache keeps the mask over
    };
    const Case cases[] = {
        {"kept over all the kernel reads", true, {10, 8, 70, 55}},
        {"kept over less than the kernel reads", true, {19, 12, 38, 30}},
        {"a recipe", false, {}},
    };
    const PixelRect pixels {17, 13, 43, 31};
    const PixelGrid mask = renderGrid(planeTestMask(maskRect), {0, 0, 90, 70});
    CoverageCache cache;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImageRect seen = c.kept ? c.keptOver.intersected(maskRect) : maskRect;
        const auto value
            = [&](int x, int y) { return seen.contains(x + 0.5, y + 0.5) ? mask.at(x, y).r : 0.0f; };
        const Image m
            = c.kept ? cache.kept(planeTestMask(maskRect), c.what, c.keptOver) : planeTestMask(maskRect);
        // Twice: a kept mask is computed by the first render and found kept by the second.
        for (int i = 0; i < 2; ++i) {
            const PixelGrid g = renderGrid(kPlaneReader.apply(out, kPlaneReach, {planePicture(), m}), pixels);
            for (int y = pixels.y; y < pixels.maxY(); ++y)
                for (int x = pixels.x; x < pixels.maxX(); ++x) {
                    ASSERT_EQ(g.at(x, y).g, value(x - kPlaneReach, y)) << x << "," << y;
                    ASSERT_EQ(g.at(x, y).b, value(x + kPlaneReach, y + 2)) << x << "," << y;
                }
        }
    }
}

} // namespace

} // namespace tx::test
