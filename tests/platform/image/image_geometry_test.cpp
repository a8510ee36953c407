#include "image_test_support.h"
#include "platform/image/color_kernel.h"
#include "platform/image/filter_params.h"
#include "platform/image/image.h"
#include "platform/image/image_renderer.h"

#include <QImage>
#include <gtest/gtest.h>
#include <random>

namespace tx::test {

namespace {
const ImageColor kOrange {1, 0.5, 0.25, 1};
bool isColor(const Pixel& p, const ImageColor& c)
{
    return p == Pixel {float(c.r), float(c.g), float(c.b), float(c.a)};
}
bool isClear(const Pixel& p)
{
    return p == Pixel {};
}
} // namespace

TEST(ImageGeometry, CroppingAnInfiniteColourGivesExactlyTheRectangle)
{
    struct Case {
        ImageRect crop;
        PixelRect inside;
    } cases[] = {
        {{10, 20, 30, 5}, {10, 20, 30, 5}},
        {{-3, -4, 2, 9}, {-3, -4, 2, 9}},
        // Pixels count when their centres lie inside: 0.4 … 3.6 holds the centres 0.5 … 3.5.
        {{0.4, 0.4, 3.2, 1.2}, {0, 0, 4, 2}},
        {{0.6, 0.6, 1.8, 0.8}, {1, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        const Image img = Image::color(kOrange).cropped(c.crop);
        EXPECT_EQ(img.extent(), c.crop);
        const PixelRect around = c.inside.outset(3, 3);
        const PixelGrid g = renderGrid(img, around);
        int inside = 0;
        for (int y = around.y; y < around.maxY(); ++y)
            for (int x = around.x; x < around.maxX(); ++x) {
                const bool in = c.inside.contains(PixelRect {x, y, 1, 1});
                inside += in;
                EXPECT_TRUE(in ? isColor(g.at(x, y), kOrange) : isClear(g.at(x, y))) << x << "," << y;
            }
        EXPECT_EQ(inside, c.inside.area());
    }
    EXPECT_TRUE(Image::color(kOrange).extent().isInfinite());
    EXPECT_TRUE(Image::color(kOrange).cropped({0, 0, 5, 5}).cropped({10, 10, 5, 5}).extent().isEmpty());
}

TEST(ImageGeometry, ClampingRepeatsTheEdgePixelsWithoutEnd)
{
    // 3 × 2 picture: every pixel a different colour.
    const Image src = bgraImage(3, 2, [](int x, int y) {
        return Rgba8 {std::uint8_t(80 * x), std::uint8_t(200 * y), 7, 255};
    });
    const Image clamped = src.clampedToExtent();
    EXPECT_TRUE(clamped.extent().isInfinite());
    const PixelGrid g = renderGrid(clamped, {-5, -4, 13, 10});
    const PixelGrid s = renderGrid(src, {0, 0, 3, 2});
    for (int y = -4; y < 6; ++y)
        for (int x = -5; x < 8; ++x)
            EXPECT_EQ(g.at(x, y), s.at(std::clamp(x, 0, 2), std::clamp(y, 0, 1))) << x << "," << y;
    // Far away, still the corner.
    EXPECT_EQ(pixelAt(clamped, 100000, -100000), s.at(2, 0));
}

TEST(ImageGeometry, QuarterTurnAboutTheOriginMovesAMarkedPixelWhereTheMathsSays)
{
    // 4 × 2 blue picture with pixel (3, 0) red. Turning by +90° (anticlockwise, y up) maps the
    // centre (3.5, 0.5) to (−0.5, 3.5): pixel (−1, 3).
    const Image src = bgraImage(4, 2, [](int x, int y) {
        return x == 3 && y == 0 ? Rgba8 {255, 0, 0, 255} : Rgba8 {0, 0, 255, 255};
    });
    const Image turned = src.transformed(AffineTransform::rotation(M_PI / 2));
    const ImageRect e = turned.extent();
    EXPECT_NEAR(e.x, -2, 1e-9);
    EXPECT_NEAR(e.y, 0, 1e-9);
    EXPECT_NEAR(e.width, 2, 1e-9);
    EXPECT_NEAR(e.height, 4, 1e-9);
    const PixelGrid g = renderGrid(turned, {-2, 0, 2, 4});
    for (int y = 0; y < 4; ++y)
        for (int x = -2; x < 0; ++x) {
            const Pixel p = g.at(x, y);
            if (x == -1 && y == 3) {
                EXPECT_NEAR(p.r, 1, 1e-5);
                EXPECT_NEAR(p.b, 0, 1e-5);
            } else {
                EXPECT_NEAR(p.b, 1, 1e-5) << x << "," << y;
                EXPECT_NEAR(p.r, 0, 1e-5) << x << "," << y;
            }
        }
}

TEST(ImageGeometry, TransformsSampleBilinearlyAndScaleAboutTheOrigin)
{
    // Two columns, black and white, three rows; doubled in size.
    const Image src = bgraImage(2, 3, [](int x, int) {
        return x ? Rgba8 {255, 255, 255, 255} : Rgba8 {0, 0, 0, 255};
    });
    const Image big = src.transformed(AffineTransform::scale(2, 2));
    EXPECT_EQ(big.extent(), (ImageRect {0, 0, 4, 6}));
    const PixelGrid g = renderGrid(big, {0, 0, 4, 6});
    // Output centres 1.5 and 2.5 sample at 0.75 and 1.25: a quarter and three quarters white.
    EXPECT_NEAR(g.at(1, 2).r, 0.25, 1e-6);
    EXPECT_NEAR(g.at(2, 2).r, 0.75, 1e-6);
    EXPECT_NEAR(g.at(2, 2).a, 1, 1e-6);
    // Outside an unclamped picture is transparent: the bottom row (centre 0.5 reads 0.25) fades.
    EXPECT_NEAR(g.at(2, 0).a, 0.75, 1e-6);
    EXPECT_NEAR(g.at(3, 0).a, 0.75 * 0.75, 1e-6); // the corner fades both ways
    // An integral translation copies exactly.
    const Image moved = src.transformed(AffineTransform::translation(5, -3));
    EXPECT_EQ(pixelAt(moved, 6, -3), pixelAt(src, 1, 0));
    EXPECT_TRUE(isClear(pixelAt(moved, 4, -3)));
}

TEST(ImageGeometry, AMapAfterAMapSamplesOnceAsTheirProduct)
{
    // A checkerboard fitted up twice over (clamped, cut to the fitted rectangle), then halved and
    // moved by whole pixels: sampled once as the product it comes back exactly, where sampling
    // twice would smear each square into its neighbours.
    const Image board = bgraImage(6, 4, [](int x, int y) {
        return (x + y) % 2 ? Rgba8 {255, 255, 255, 255} : Rgba8 {0, 0, 0, 255};
    });
    const Image fitted
        = board.clampedToExtent().transformed(AffineTransform::scale(2, 2)).cropped({0, 0, 12, 8});
    for (const bool throughCrop : {true, false}) {
        const Image up = throughCrop ? fitted : board.transformed(AffineTransform::scale(2, 2));
        const Image back = up.transformed(AffineTransform::scale(0.5, 0.5).translatedBy(3, -2));
        EXPECT_EQ(back.extent(), (ImageRect {3, -2, 6, 4})) << throughCrop;
        const PixelGrid g = renderGrid(back, {2, -3, 8, 6});
        const PixelGrid want = renderGrid(board, {-1, -1, 8, 6});
        for (int y = -3; y < 3; ++y)
            for (int x = 2; x < 10; ++x)
                EXPECT_EQ(g.at(x, y), want.at(x - 3, y + 2)) << x << "," << y << " " << throughCrop;
    }
}

TEST(ImageGeometry, OrientationsStandThePictureUpright)
{
    // Stored picture 3 × 2 (rows top first): the marked pixel is the top-left one as stored.
    // For each EXIF orientation, where the marked pixel lands in the upright picture, written as
    // (column from the left, row from the top), and the upright size.
    struct Case {
        int orientation;
        int col, rowFromTop, width, height;
    } cases[] = {
        {1, 0, 0, 3, 2},
        {2, 2, 0, 3, 2},
        {3, 2, 1, 3, 2},
        {4, 0, 1, 3, 2},
        {5, 0, 0, 2, 3},
        {6, 1, 0, 2, 3},
        {7, 1, 2, 2, 3},
        {8, 0, 2, 2, 3},
    };
    const Image src = bgraImage(3, 2, [](int x, int y) {
        return x == 0 && y == 1 ? Rgba8 {255, 0, 0, 255} : Rgba8 {0, 255, 0, 255};
    });
    for (const auto& c : cases) {
        const Image up = src.oriented(c.orientation);
        EXPECT_EQ(up.extent(), (ImageRect {0, 0, double(c.width), double(c.height)})) << c.orientation;
        const PixelGrid g = renderGrid(up, {0, 0, c.width, c.height});
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const bool marked = x == c.col && c.height - 1 - y == c.rowFromTop;
                EXPECT_EQ(g.at(x, y).r, marked ? 1.0f : 0.0f)
                    << "orientation " << c.orientation << " at " << x << "," << y;
                EXPECT_EQ(g.at(x, y).a, 1.0f);
            }
    }
    EXPECT_TRUE(src.oriented(0).sameRecipe(src));
    EXPECT_TRUE(src.oriented(9).sameRecipe(src));
}

TEST(ImageGeometry, BgraToImageToBgraIsBitExact)
{
    std::mt19937 rng(7);
    const int w = 333, h = 177;
    std::vector<std::uint8_t> bytes(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint8_t a = std::uint8_t(rng() % 256);
        for (int c = 0; c < 3; ++c)
            bytes[i + std::size_t(c)] = std::uint8_t(rng() % (a + 1)); // premultiplied: colour ≤ alpha
        bytes[i + 3] = a;
    }
    const Image img = Image::fromBgra(bytes.data(), w, h, w * 4);
    std::vector<std::uint8_t> out(bytes.size(), 0xAB);
    ImageRenderer().render(img, {0, 0, w, h}, out.data(), w * 4);
    EXPECT_EQ(out, bytes);

    // Through QImage too, and a sub-rectangle lands at the right rows (top row first).
    QImage q(bytes.data(), w, h, w * 4, QImage::Format_ARGB32_Premultiplied);
    const QImage back = ImageRenderer().renderToQImage(Image::fromQImage(q), {10, 20, 50, 40});
    ASSERT_EQ(back.size(), QSize(50, 40));
    // Working row 20 + 39 is stored row h − 1 − 59 of the source.
    EXPECT_EQ(back.pixel(0, 0), q.copy(10, h - 60, 50, 40).pixel(0, 0));
    EXPECT_EQ(back, q.copy(10, h - 60, 50, 40));
}

TEST(ImageGeometry, EveryByteReadsAsExactlyItsQuotientBy255)
{
    // Bytes b and 255 − b in each channel of 256 pixels (one row, so that the last ones take the
    // one-at-a-time path too when the row is cut short).
    for (int w : {256, 255}) {
        SCOPED_TRACE(w);
        const Image img = bgraImage(w, 1, [](int x, int) {
            const std::uint8_t b = std::uint8_t(x);
            return Rgba8 {b, b, std::uint8_t(255 - x), 255};
        });
        const Image alpha = bgraImage(w, 1, [](int x, int) { return Rgba8 {0, 0, 0, std::uint8_t(x)}; });
        const PixelGrid colours = renderGrid(img, {0, 0, w, 1}), alphas = renderGrid(alpha, {0, 0, w, 1});
        for (int x = 0; x < w; ++x) {
            ASSERT_EQ(colours.at(x, 0).r, float(x) / 255.0f) << x;
            ASSERT_EQ(colours.at(x, 0).g, float(x) / 255.0f) << x;
            ASSERT_EQ(colours.at(x, 0).b, float(255 - x) / 255.0f) << x;
            ASSERT_EQ(alphas.at(x, 0).a, float(x) / 255.0f) << x;
        }
    }
}

TEST(ImageGeometry, RenderingInPiecesMatchesRenderingWhole)
{
    // Tiles, regions of interest and resampling must not leave seams: a rotated, scaled, blurred
    // picture rendered in one go equals the same rendered as four quarters.
    const Image src = bgraImage(97, 61, [](int x, int y) {
        return Rgba8 {std::uint8_t(x * 2), std::uint8_t(y * 4), std::uint8_t((x * y) % 256), 255};
    });
    const Image img = src.transformed(AffineTransform::rotation(0.3).scaledBy(3.1, 2.7).translatedBy(40, -20))
                          .applyingGaussianBlur(4.5)
                          .compositedOver(Image::color({0.1, 0.2, 0.3, 1}));
    const PixelRect whole {-30, -40, 600, 330};
    const PixelGrid all = renderGrid(img, whole);
    for (const PixelRect part : {PixelRect {-30, -40, 300, 165}, PixelRect {270, -40, 300, 165},
             PixelRect {-30, 125, 300, 165}, PixelRect {270, 125, 300, 165}}) {
        const PixelGrid g = renderGrid(img, part);
        int bad = 0;
        for (int y = part.y; y < part.maxY(); ++y)
            for (int x = part.x; x < part.maxX(); ++x)
                bad += !(g.at(x, y) == all.at(x, y));
        EXPECT_EQ(bad, 0) << part.x << "," << part.y;
    }
}

TEST(ImageGeometry, TransformsAgreeWhetherTheySampleBytesOrComputedPixels)
{
    // A picture made from bytes is sampled straight from them; the same picture after a colour
    // filter is sampled from computed pixels. Both roads must give the same result.
    const Image bytes = bgraImage(23, 17, [](int x, int y) {
        return Rgba8 {std::uint8_t(x * 11), std::uint8_t(y * 15), std::uint8_t((x + y) * 5), 255};
    });
    const Image computed = bytes.applyingFilter("CIColorMatrix", FilterParams {});
    const AffineTransform cases[] = {
        AffineTransform::scale(2.5, 1.5),
        AffineTransform::scale(0.37, 0.61).translatedBy(3.3, -1.2),
        AffineTransform::scale(-1, 1).translatedBy(23, 0),
        AffineTransform::rotation(0.7).scaledBy(1.3, 1.3),
    };
    for (const auto& t : cases) {
        const PixelRect r = PixelRect::enclosing(bytes.transformed(t).extent()).outset(2, 2);
        const PixelGrid a = renderGrid(bytes.transformed(t), r), b = renderGrid(computed.transformed(t), r);
        float worst = 0;
        for (std::size_t i = 0; i < a.px.size(); ++i)
            worst = std::max({worst, std::abs(a.px[i].r - b.px[i].r), std::abs(a.px[i].g - b.px[i].g),
                std::abs(a.px[i].b - b.px[i].b), std::abs(a.px[i].a - b.px[i].a)});
        EXPECT_LT(worst, 1e-5f) << t.a << " " << t.b << " " << t.c << " " << t.d;
    }
}

TEST(ImageRenderer, FinalBytesAreClampedToValidPremultipliedValues)
{
    // Working values are unclamped between steps (a brightened or added half-transparent pixel may
    // hold colour above its alpha); the 8-bit render clamps to 0…1 and colour to alpha. Five
    // pixels a row, so both the vector path and the scalar tail are used.
    struct Case {
        Pixel in;
        std::uint8_t r, g, b, a;
    } cases[] = {
        {{0.25f, 0.5f, 0.75f, 1}, 64, 128, 191, 255},
        {{0.9f, 0.2f, 0.65f, 0.5f}, 128, 51, 128, 128},
        {{1.3f, -0.2f, 2, 1.5f}, 255, 0, 255, 255},
        {{0.3f, 0.3f, 0.3f, -0.5f}, 0, 0, 0, 0},
        {{NAN, 0.4f, 0.1f, 0.4f}, 0, 102, 26, 102},
        {{0.2f, 0.2f, 0.2f, NAN}, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const ColorKernel constant(
            [p = c.in](std::span<const Pixel>, ImagePoint, std::span<const ImageVector>) { return p; });
        const Image img = constant.apply({0, 0, 5, 1}, {});
        std::uint8_t out[5 * 4];
        ImageRenderer().render(img, {0, 0, 5, 1}, out, 5 * 4);
        for (int i = 0; i < 5; ++i) {
            const std::uint8_t* o = out + i * 4;
            EXPECT_EQ(o[2], c.r) << c.in.r << " at " << i;
            EXPECT_EQ(o[1], c.g) << c.in.g << " at " << i;
            EXPECT_EQ(o[0], c.b) << c.in.b << " at " << i;
            EXPECT_EQ(o[3], c.a) << c.in.a << " at " << i;
        }
    }
    // Converting such a render to straight alpha does not overflow into other channels.
    const Image bright = Image::color({0.8, 0.2, 0.4, 0.5})
                             .cropped({0, 0, 5, 1})
                             .applyingFilter("CIColorControls", {{"inputBrightness", 0.5}});
    const QImage q = ImageRenderer().renderToQImage(bright, {0, 0, 5, 1});
    const QRgb straight = q.convertToFormat(QImage::Format_ARGB32).pixel(4, 0);
    EXPECT_EQ(qRed(straight), 255);
    EXPECT_NEAR(qGreen(straight), 0.7 * 255, 2);
    EXPECT_NEAR(qBlue(straight), 0.9 * 255, 2);
    EXPECT_EQ(qAlpha(straight), 128);
}

} // namespace tx::test
