/*
 * Draws one picture through the same feathered mask twice, once with a coverage cache and once
 * without, and checks that the two results agree to one 8-bit step. Each parameter case is turned
 * into mask settings, both masked layers are rendered over the same full-frame rectangle, and the
 * pixels are compared channel by channel. The uncached result is the reference, and a separate
 * alpha check keeps two blank layers from passing as equal.
 */
#include "platform/image/coverage_cache.h"
#include "platform/image/image_renderer.h"
#include "render/clip_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tx {

namespace {

constexpr QSize kFeatherFrame(480, 270);

// Opaque, every pixel different, so that a shifted or misshapen mask shows.
Image featherPicture()
{
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t(kFeatherFrame.width()) * 270 * 4);
    for (int y = 0; y < kFeatherFrame.height(); ++y)
        for (int x = 0; x < kFeatherFrame.width(); ++x) {
            std::uint8_t* p = bytes->data() + (std::size_t(y) * 480 + std::size_t(x)) * 4;
            p[0] = std::uint8_t(x / 2);
            // For rows 256 to 269 the subtraction goes below zero and wraps in the cast: y = 269
            // gives -14, stored as 242.
            p[1] = std::uint8_t(255 - y);
            p[2] = std::uint8_t((x + y) % 200 + 55);
            p[3] = 255;
        }
    // The aliasing shared_ptr points at the bytes but owns the vector, so the pixels outlive this
    // function for as long as that owner is held.
    return Image::fromBgra(
        std::shared_ptr<const void>(bytes, bytes->data()), bytes->data(), 480, 270, 480 * 4);
}

} // namespace

struct FeatheredMaskCase {
    const char* name;
    MaskSettings::Shape shape;
    double feather;
    // Cases are filled in by position, so one that sets the corner must spell out every value
    // before it.
    double cx = 0.45, w = 0.5, h = 0.6;
    bool invert = false;
    double corner = 0; // none at 0
};

class FeatheredMaskTest : public testing::TestWithParam<FeatheredMaskCase> { };

// A feathered mask kept in the cache is computed from its shape rather than rendered and blurred:
// the layer stays within a step of 8 bits of the recipe's, which the masks without a cache draw.
TEST_P(FeatheredMaskTest, AKeptMaskComputedFromItsShapeMatchesTheRecipe)
{
    const FeatheredMaskCase& c = GetParam();
    MaskSettings mask;
    mask.enabled = true;
    mask.shape = c.shape;
    mask.cx = Keyframed(c.cx);
    mask.w = Keyframed(c.w);
    mask.h = Keyframed(c.h);
    mask.feather = c.feather;
    mask.invert = c.invert;
    if (c.corner > 0)
        mask.corner = c.corner;
    const Image picture = featherPicture();
    CoverageCache cache;
    const Image kept = ClipLayer::applyMask(picture, mask, 0, kFeatherFrame, &cache, "clip");
    const Image recipe = ClipLayer::applyMask(picture, mask, 0, kFeatherFrame);
    const PixelRect all {0, 0, kFeatherFrame.width(), kFeatherFrame.height()};
    const ImageRenderer renderer;
    const std::vector<Pixel> got = renderer.renderPixels(kept.cropped({0, 0, 480, 270}), all);
    const std::vector<Pixel> want = renderer.renderPixels(recipe.cropped({0, 0, 480, 270}), all);
    // The uncached call is given no cache to count in, so the single computation belongs to the
    // first call.
    EXPECT_EQ(cache.computeCount(), 1u);
    float worst = 0, shown = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        worst = std::max({worst, std::abs(got[i].r - want[i].r), std::abs(got[i].g - want[i].g),
            std::abs(got[i].b - want[i].b), std::abs(got[i].a - want[i].a)});
        shown += want[i].a;
    }
    // Alpha summed over 129600 pixels must exceed 12960, an average of a tenth.
    EXPECT_GT(shown, 0.1f * float(got.size()));
    EXPECT_LE(worst, 1.0f / 255);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, FeatheredMaskTest,
    testing::Values(
        FeatheredMaskCase {"EllipseNarrowFeatherKeepsTheRecipe", MaskSettings::Shape::ellipse, 8.5},
        FeatheredMaskCase {"Ellipse", MaskSettings::Shape::ellipse, 12.5},
        FeatheredMaskCase {"EllipseWide", MaskSettings::Shape::ellipse, 20},
        FeatheredMaskCase {
            "EllipseInvertedNearTheEdge", MaskSettings::Shape::ellipse, 12, 0.2, 0.5, 0.6, true},
        FeatheredMaskCase {"Rectangle", MaskSettings::Shape::rectangle, 12},
        FeatheredMaskCase {"RectangleOverTheEdge", MaskSettings::Shape::rectangle, 20, 0.1},
        FeatheredMaskCase {"RoundedRectangle", MaskSettings::Shape::rectangle, 20, 0.45, 0.5, 0.6, false, 40},
        FeatheredMaskCase {
            "RoundedRectangleInverted", MaskSettings::Shape::rectangle, 6, 0.6, 0.4, 0.3, true, 25}),
    [](const testing::TestParamInfo<FeatheredMaskCase>& info) { return std::string(info.param.name); });

} // namespace tx
