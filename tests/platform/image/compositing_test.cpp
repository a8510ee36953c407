#include "image_test_support.h"
#include "platform/image/filter.h"
#include "platform/image/image_node.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace tx::test {

namespace {
Image solid(double r, double g, double b, double a)
{
    return Image::color({r, g, b, a}).cropped({0, 0, 4, 4});
}

void expectPixel(const Pixel& p, float r, float g, float b, float a, float tol = 1e-6f)
{
    EXPECT_NEAR(p.r, r, tol);
    EXPECT_NEAR(p.g, g, tol);
    EXPECT_NEAR(p.b, b, tol);
    EXPECT_NEAR(p.a, a, tol);
}
} // namespace

TEST(Compositing, SourceOverIsPremultiplied)
{
    // (1, 0, 0) at alpha 0.5 over opaque blue.
    const Image red = solid(1, 0, 0, 0.5), blue = solid(0, 0, 1, 1);
    expectPixel(pixelAt(red.compositedOver(blue), 1, 1), 0.5f, 0, 0.5f, 1);
    const Image viaFilter = red.applyingFilter("CISourceOverCompositing", {{"inputBackgroundImage", blue}});
    expectPixel(pixelAt(viaFilter, 1, 1), 0.5f, 0, 0.5f, 1);
    // Outside the layer the background shows unchanged; the extent is the union.
    const Image small = Image::color({1, 0, 0, 1}).cropped({0, 0, 1, 1});
    expectPixel(pixelAt(small.compositedOver(blue), 2, 2), 0, 0, 1, 1);
    EXPECT_EQ(small.compositedOver(blue).extent(), (ImageRect {0, 0, 4, 4}));
}

TEST(Compositing, ASmallLayerOverAPictureChangesOnlyWhereItLies)
{
    // A half-transparent layer inside one tile of a wider picture, at a place no tile starts:
    // the layer's pixels are composited, all others are the picture's own.
    const Image picture = bgraImage(300, 70, [](int x, int y) {
        return Rgba8 {std::uint8_t(x % 256), std::uint8_t(y * 3), 200, 255};
    });
    const Image layer = Image::color({1, 0, 0, 0.5}).cropped({250, 60, 20, 6});
    const PixelGrid out = renderGrid(layer.compositedOver(picture), {0, 0, 300, 70});
    const PixelGrid below = renderGrid(picture, {0, 0, 300, 70});
    for (const auto& [x, y] : {std::pair {0, 0}, {249, 61}, {270, 61}, {255, 59}, {255, 66}, {299, 69}})
        EXPECT_EQ(out.at(x, y), below.at(x, y)) << x << "," << y;
    for (const auto& [x, y] : {std::pair {250, 60}, {269, 65}, {260, 63}}) {
        const Pixel& b = below.at(x, y);
        expectPixel(out.at(x, y), 0.5f + b.r * 0.5f, b.g * 0.5f, b.b * 0.5f, 1);
    }
}

TEST(Compositing, OneTranslucentPixelInAFullLayerLetsThePictureBelowThrough)
{
    // A layer covering every tile, opaque but for one pixel: wherever that pixel lies (a row's
    // first pixel, its last, any place in a group of eight, the part of a row past whole groups of
    // eight or four, the tile's last row), the picture below shows through it, and only there.
    const int w = 263, h = 70;
    for (const auto& [tx, ty] : {std::pair {0, 0}, {255, 0}, {3, 5}, {5, 1}, {130, 20}, {250, 2}, {254, 40},
             {256, 63}, {259, 3}, {262, 69}, {1, 64}}) {
        const Image layer = bgraImage(w, h, [tx = tx, ty = ty](int x, int y) {
            const bool hole = x == tx && y == ty;
            return hole ? Rgba8 {0, 0, 0, 0} : Rgba8 {10, 20, 30, 255};
        });
        const Image below = Image::color({0, 0, 1, 1}).cropped({0, 0, double(w), double(h)});
        const PixelGrid out = renderGrid(layer.compositedOver(below), {0, 0, w, h});
        expectPixel(out.at(tx, ty), 0, 0, 1, 1);
        for (const auto& [x, y] : {std::pair {(tx + 1) % w, ty}, {tx, (ty + 1) % h}, {(tx + 100) % w, ty}})
            expectPixel(out.at(x, y), 10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1);
    }
}

// Layers over an opaque picture that the caller marks opaque, and that picture laid over a
// background it hides: the render copies the picture's bytes around the layers and computes only
// where they lie. The bytes must be exactly those of the full computation, for a picture in
// picture, a blurred title, layers nested in crops and a render rectangle that is only part of the
// frame; a part of the picture over the background, which shows around it, is computed whole.
TEST(Compositing, LayersOverAMarkedOpaquePictureRenderTheSameBytesAsTheFullComputation)
{
    const int w = 203, h = 117;
    std::vector<std::uint8_t> bytes(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (i % 4 == 3) ? 255 : std::uint8_t((i * 37) ^ (i >> 7));
    auto picture = [&](bool opaque) {
        return Image::fromBgra(std::shared_ptr<const void>(), bytes.data(), w, h, w * 4, opaque);
    };
    const Image inset = bgraImage(40, 30, [](int x, int y) {
        return Rgba8 {std::uint8_t(x * 6), std::uint8_t(y * 8), 90, 255};
    }).transformed(AffineTransform::translation(131.25, 17.5));
    const Image title = Image::color({0.8, 0.8, 0.1, 0.6})
                            .cropped({20, 70, 60, 12})
                            .applyingFilter("CIGaussianBlur", {{"inputRadius", 3.0}});
    const ImageRect frame {0, 0, double(w), double(h)};
    const Image background = Image::color({0.1, 0.3, 0.9, 0.5}).cropped(frame);
    struct Scene {
        const char* name;
        std::function<Image(const Image&)> make;
        bool copies; // whether the marked picture's bytes are copied
    };
    const std::vector<Scene> scenes {
        {"picture in picture", [&](const Image& bg) { return inset.compositedOver(bg).cropped(frame); },
            true},
        {"blurred title over it",
            [&](const Image& bg) { return title.compositedOver(inset.compositedOver(bg).cropped(frame)); },
            true},
        {"nothing over it", [&](const Image& bg) { return bg.cropped(frame); }, true},
        {"laid over the background",
            [&](const Image& bg) {
                return inset.compositedOver(bg).cropped(frame).compositedOver(background).cropped(frame);
            },
            true},
        {"a title over it over the background",
            [&](const Image& bg) {
                return title.compositedOver(bg.compositedOver(background)).cropped(frame);
            },
            true},
        {"a part of it over the background",
            [&](const Image& bg) {
                return bg.cropped({30, 20, 100, 60}).compositedOver(background).cropped(frame);
            },
            false},
    };
    for (const auto& [name, scene, copies] : scenes)
        for (const PixelRect rect : {PixelRect {0, 0, w, h}, PixelRect {10, 5, 150, 100}}) {
            SCOPED_TRACE(testing::Message() << name << " over " << rect.x << "," << rect.y);
            EXPECT_EQ(scene(picture(true)).node()->backdrop(rect).has_value(), copies);
            std::vector<std::uint8_t> fast(std::size_t(rect.width) * rect.height * 4, 7);
            std::vector<std::uint8_t> full(fast.size(), 9);
            ImageRenderer().render(scene(picture(true)), rect, fast.data(), rect.width * 4);
            ImageRenderer().render(scene(picture(false)), rect, full.data(), rect.width * 4);
            EXPECT_EQ(fast, full);
        }
}

TEST(Compositing, DissolveIsExactAtBothEndsAndLinearBetween)
{
    const Image a = solid(0.3, 0.6, 0.9, 1), b = solid(0.1, 0.2, 0.7, 0.5);
    const Pixel pa = pixelAt(a, 0, 0), pb = pixelAt(b, 0, 0);
    struct Case {
        double t;
        float wa, wb;
    } cases[] = {{0, 1, 0}, {1, 0, 1}, {-2, 1, 0}, {7, 0, 1}, {0.25, 0.75f, 0.25f}};
    for (const auto& c : cases) {
        const Pixel p = pixelAt(
            a.applyingFilter("CIDissolveTransition", {{"inputTargetImage", b}, {"inputTime", c.t}}), 0, 0);
        if (c.wa == 1 || c.wb == 1) {
            EXPECT_EQ(p, c.wa == 1 ? pa : pb) << c.t;
        } else {
            expectPixel(p, pa.r * c.wa + pb.r * c.wb, pa.g * c.wa + pb.g * c.wb, pa.b * c.wa + pb.b * c.wb,
                pa.a * c.wa + pb.a * c.wb);
        }
    }
    // Without a target there is no output: the input comes back.
    EXPECT_TRUE(a.applyingFilter("CIDissolveTransition", {{"inputTime", 0.5}}).sameRecipe(a));
}

TEST(Compositing, BlendWithMaskFollowsTheMaskAndLeavesTheBackgroundOutsideIt)
{
    const Image img = solid(1, 0, 0, 1), bg = solid(0, 0, 1, 1);
    // Mask: white on the left half, black on the right, grey 0.25 in the top row.
    const Image mask = bgraImage(4, 4, [](int x, int y) {
        if (y == 3)
            return Rgba8 {64, 64, 64, 255};
        return x < 2 ? Rgba8 {255, 255, 255, 255} : Rgba8 {0, 0, 0, 255};
    });
    const Image out
        = img.applyingFilter("CIBlendWithMask", {{"inputBackgroundImage", bg}, {"inputMaskImage", mask}});
    expectPixel(pixelAt(out, 0, 0), 1, 0, 0, 1);
    expectPixel(pixelAt(out, 3, 0), 0, 0, 1, 1);
    const float m = 64.0f / 255;
    expectPixel(pixelAt(out, 1, 3), m, 0, 1 - m, 1, 1e-5f);
    // A mask smaller than the picture: outside it the background shows.
    const Image smallMask = Image::color(ImageColor::white()).cropped({0, 0, 1, 1});
    const Image out2 = img.applyingFilter(
        "CIBlendWithMask", {{"inputBackgroundImage", bg}, {"inputMaskImage", smallMask}});
    expectPixel(pixelAt(out2, 0, 0), 1, 0, 0, 1);
    expectPixel(pixelAt(out2, 2, 2), 0, 0, 1, 1);
}

TEST(Compositing, MultiplyAndAdditionCompositing)
{
    const Image a = solid(0.5, 0.25, 1, 1), b = solid(0.5, 1, 0.5, 1);
    expectPixel(pixelAt(a.applyingFilter("CIMultiplyCompositing", {{"inputBackgroundImage", b}}), 0, 0),
        0.25f, 0.25f, 0.5f, 1);
    // Addition is not clamped between steps (light builds up) but keeps alpha at most 1.
    expectPixel(pixelAt(a.applyingFilter("CIAdditionCompositing", {{"inputBackgroundImage", b}}), 0, 0), 1,
        1.25f, 1.5f, 1);
    // Multiply compositing is transparent where either side is.
    const Image small = Image::color(ImageColor::white()).cropped({0, 0, 2, 2});
    const Image m = small.applyingFilter("CIMultiplyCompositing", {{"inputBackgroundImage", b}});
    EXPECT_EQ(m.extent(), (ImageRect {0, 0, 2, 2}));
    expectPixel(pixelAt(m, 3, 3), 0, 0, 0, 0);
}

TEST(Filters, UnknownNamesAndMissingInputsGiveTheInputBack)
{
    const Image a = solid(0.5, 0.25, 1, 1);
    EXPECT_FALSE(Filter::named("CINoSuchFilter").has_value());
    EXPECT_TRUE(a.applyingFilter("CINoSuchFilter", {{"inputRadius", 3.0}}).sameRecipe(a));
    EXPECT_TRUE(a.applyingFilter("CIMultiplyBlendMode").sameRecipe(a)); // no background
    // A filter object without an input image has no output.
    auto f = Filter::named("CIColorInvert");
    ASSERT_TRUE(f.has_value());
    EXPECT_TRUE(f->outputImage().isNull());
    f->setValue("inputImage", a);
    expectPixel(pixelAt(f->outputImage(), 0, 0), 0.5f, 0.75f, 0, 1);

    for (const char* name : {"CIColorMatrix", "CIDissolveTransition", "CIGaussianBlur", "CIColorInvert",
             "CIColorClamp", "CIColorControls", "CIExposureAdjust", "CIBlendWithMask",
             "CISourceOverCompositing", "CIMultiplyCompositing", "CIAdditionCompositing", "CIRadialGradient",
             "CILinearGradient", "CIRoundedRectangleGenerator", "CIRandomGenerator"})
        EXPECT_TRUE(Filter::exists(name)) << name;
}

} // namespace tx::test
