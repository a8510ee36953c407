#include "effect_test_support.h"
#include "effects/retouch.h"
#include "effects/retouch_kernels.h"
#include "effects/retouch_mask.h"

using namespace tx;
using namespace tx::test;

namespace {

Points rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

float maskAt(const RTMask::Shape& m, double x, double y)
{
    return pixelAt(RTMask::overBlack(m.image, m.rect), int(x), int(y)).r;
}

TEST(RTMask, DrawnAtMostMaxSidePixelsAndStretchedBack)
{
    struct Case {
        Points polygon;
        int w, h;
    };
    for (const Case& c : {Case {rect(2, 2, 1998, 998), 320, 160}, Case {rect(2, 2, 1998, 8), 320, 4},
             Case {rect(2, 2, 98, 48), 100, 50}}) {
        const auto m = RTMask::shapes({c.polygon}, 0, {}, 0, {}, 0, 320);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->bitmapWidth, c.w);
        EXPECT_EQ(m->bitmapHeight, c.h);
        EXPECT_EQ(m->image.extent(), m->rect);
    }
    EXPECT_FALSE(RTMask::shapes({rect(0, 0, 1, 50)}, 0, {}, 0, {}, 0));
    EXPECT_FALSE(RTMask::shapes({}, 0, {}, 0, {}, 0));
}

TEST(RTMask, WhiteDimAndCutLayers)
{
    const auto m
        = RTMask::shapes({rect(10, 10, 60, 60)}, 0, {rect(40, 40, 50, 50)}, 0, {rect(30, 10, 50, 50)}, 0);
    ASSERT_TRUE(m);
    EXPECT_NEAR(maskAt(*m, 20, 20), 1, 0.01);
    EXPECT_NEAR(maskAt(*m, 35, 20), 0.35, 0.01);
    EXPECT_NEAR(maskAt(*m, 45, 45), 0, 0.01);
    EXPECT_NEAR(maskAt(*m, 5, 5), 0, 0.01);

    // A two-point line is never filled: black without grow; a 10 px stroke with grow 5 (at scale 1).
    const Points line {{10, 20}, {60, 40}};
    const auto thin = RTMask::shapes({line}, 0, {}, 0, {}, 0);
    ASSERT_TRUE(thin);
    EXPECT_NEAR(maskAt(*thin, 35, 29), 0, 0.01);
    const auto wide = RTMask::shapes({line}, 5, {}, 0, {}, 0);
    ASSERT_TRUE(wide);
    EXPECT_NEAR(maskAt(*wide, 35, 32), 1, 0.01); // 2.8 px from the line
    EXPECT_NEAR(maskAt(*wide, 35, 37), 0, 0.01); // 6.5 px from it
}

TEST(RTMask, FeatherAboveHalfAPixelBlurs)
{
    const auto hard = RTMask::shapes({rect(10, 10, 40, 40)}, 0, {}, 0, {}, 0.5);
    const auto soft = RTMask::shapes({rect(10, 10, 40, 40)}, 0, {}, 0, {}, 0.6);
    ASSERT_TRUE(hard && soft);
    EXPECT_NEAR(maskAt(*hard, 41, 25), 0, 0.01);
    EXPECT_GT(maskAt(*soft, 40, 25), 0.01);
}

TEST(RTMask, BlendOutsideThePictureKeepsTheBase)
{
    const Image base = rampPicture();
    const Image white = Image::color({1, 1, 1, 1});
    EXPECT_TRUE(RTMask::blend(white, base, white, {100, 100, 10, 10}).sameRecipe(base));
    const Image blended = RTMask::blend(white, base, white, {0, 0, 10, 10});
    EXPECT_NEAR(pixelAt(blended, 5, 5).g, 1, 1e-4);
    EXPECT_LT(maxDifference(blended, base, {20, 0, 40, 36}), 1e-6);
}

TEST(RetouchRgb, HuesWrapAround)
{
    const Rgb a = Retouch::rgb(-30, 0.7, 0.8), b = Retouch::rgb(330, 0.7, 0.8),
              c = Retouch::rgb(690, 0.7, 0.8);
    EXPECT_NEAR(a.r, b.r, 1e-12);
    EXPECT_NEAR(a.b, c.b, 1e-12);
    EXPECT_EQ(Retouch::rgb(0, 1, 1), (Rgb {1, 0, 0}));
    const Rgb lip = Retouch::rgb(350, 0.75, 0.75), wrapped = Retouch::rgb(-10, 0.75, 0.75);
    EXPECT_NEAR(lip.r, wrapped.r, 1e-12);
    EXPECT_NEAR(lip.g, wrapped.g, 1e-12);
    EXPECT_NEAR(lip.b, wrapped.b, 1e-12);
}

TEST(RetouchKernels, ColourKernelsAtAmountZeroReturnTheirInput)
{
    const Image o = rampPicture();
    const Image white = Image::color({1, 1, 1, 1}).cropped(o.extent());
    const Image grey = Image::color({0.3, 0.3, 0.3, 1}).cropped(o.extent());
    const ImageRect e = o.extent();
    struct Case {
        const char* name;
        Image out;
    };
    const Case cases[] = {
        {"skin", KA::skinBlend()->apply(e, {o, grey, grey, grey, white}, {0.0, 0.5})},
        {"blemish", KA::blemish()->apply(e, {o, grey, grey, white}, {0.0})},
        {"teeth", KA::teeth()->apply(e, {o, white}, {0.0})},
        {"tint", KA::tint()->apply(e, {o, white}, {ImageVector(1, 0, 0), 0.0})},
    };
    for (const Case& c : cases)
        EXPECT_LT(maxDifference(c.out, o, {0, 0, 64, 36}), 1e-6) << c.name;
}

TEST(RetouchKernels, SmoothingKeepsAFlatPictureAndTheSlimWarpAtZeroIsIdentity)
{
    const Image flat = Image::color({0.4, 0.5, 0.6, 1});
    const Image sm = KA::bilateral()->apply(
        {0, 0, 16, 16}, [](int, const ImageRect& d) { return d.insetBy(-8, -8); }, {flat}, {6.0, 0.1});
    EXPECT_NEAR(pixelAt(sm, 8, 8).g, 0.5, 1e-3);

    const Image in = rampPicture();
    const Image warped = KA::slim()->apply({0, 0, 64, 36}, [](int, const ImageRect& d) { return d; }, in,
        {ImageVector(32, 18), ImageVector(1, 0), ImageVector(0, -1), 20.0, 20.0, 0.0});
    EXPECT_LT(maxDifference(warped, in, {0, 0, 64, 36}), 1e-5);
}

TEST(RetouchKernels, SmoothingGivesTheSamePixelsWhicheverWayTheFrameIsCut)
{
    // Textured, partly transparent, so that each row's taps read different values; the smoothing
    // of the whole frame (tiles of many rows) must match each pixel smoothed on its own.
    const auto picture = [](int seed) {
        return bgraImage(300, 150, [seed](int x, int y) {
            const std::uint8_t a = std::uint8_t(155 + (x * 13 + y * 29 + seed) % 101);
            const auto v = [&](int k) { return std::uint8_t((x * k + y * (k + 5) + seed * 7) % (a + 1)); };
            return Rgba8 {v(37), v(11), v(23), a};
        });
    };
    const Image mask = Image::color({1, 1, 1, 1})
                           .cropped({40, 20, 200, 100})
                           .compositedOver(Image::color({0, 0, 0, 1}))
                           .cropped({0, 0, 300, 150});
    const double radius = 10.5, margin = radius + 2; // the outer taps fall between rows
    struct Case {
        const char* what;
        bool clamped;
        // Where both renders smooth a pixel in runs of the row (runs whose taps reach past an
        // unclamped edge are taken pixel by pixel, which rounds differently).
        PixelRect compared;
    };
    for (const Case& c : {Case {"clamped, with a mask", true, {0, 0, 300, 150}},
             Case {"edges inside the frame: whole rows and single runs", false, {64, 12, 192, 126}}})
        for (const int seed : {1, 2}) {
            SCOPED_TRACE(c.what);
            const Image in = picture(seed);
            const Image source = c.clamped ? in.clampedToExtent() : in;
            const std::vector<Image> inputs
                = c.clamped ? std::vector<Image> {source, mask} : std::vector<Image> {source};
            const Image sm = KA::bilateral()->apply(in.extent(),
                [margin](int i, const ImageRect& d) { return i == 0 ? d.insetBy(-margin, -margin) : d; },
                inputs, {radius, 0.1});
            const PixelGrid whole = renderGrid(sm, {0, 0, 300, 150});
            const PixelRect& r = c.compared;
            for (int y = r.y; y < r.maxY(); y += 7)
                for (int x = r.x; x < r.maxX(); x += 11) {
                    const Pixel one = pixelAt(sm, x, y), w = whole.at(x, y);
                    ASSERT_EQ(one.r, w.r) << x << "," << y;
                    ASSERT_EQ(one.g, w.g) << x << "," << y;
                    ASSERT_EQ(one.b, w.b) << x << "," << y;
                    ASSERT_EQ(one.a, w.a) << x << "," << y;
                }
            // A band of rows starting part way up a tile, rendered after the rest.
            const PixelGrid band = renderGrid(sm, {0, 37, 300, 5});
            for (int y = 37; y < 42; ++y)
                for (int x = r.x; x < r.maxX(); ++x)
                    ASSERT_EQ(band.at(x, y).g, whole.at(x, y).g) << x << "," << y;
        }
}

} // namespace
