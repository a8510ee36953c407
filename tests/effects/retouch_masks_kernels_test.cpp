#include "effect_test_support.h"
#include "effects/retouch.h"
#include "effects/retouch_kernels.h"
#include "effects/retouch_mask.h"

namespace tx::test {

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

// A face's mask drawn small (and feathered before it is stretched back) is the mask drawn at full
// size and feathered there, within a hundredth, with a cut and a dim part inside it: the bitmap's
// pixels span the mask's rectangle exactly, however its sides were rounded.
TEST(RTMask, FeatheredSmallAsAtFullSize)
{
    Points oval;
    for (int i = 0; i < 40; ++i)
        oval.push_back({500 + 300 * std::cos(i * M_PI / 20), 400 + 360 * std::sin(i * M_PI / 20)});
    const std::vector<Points> cut {rect(380, 450, 460, 490)}, dim {rect(450, 150, 560, 260)};
    for (const double feather : {12.0, 17.0}) {
        SCOPED_TRACE(feather);
        const auto small = RTMask::shapes({oval}, 0, cut, 6, dim, feather, 320);
        const auto full = RTMask::shapes({oval}, 0, cut, 6, dim, feather, 4000);
        ASSERT_TRUE(small && full);
        ASSERT_LT(small->bitmapWidth, full->bitmapWidth / 2);
        ASSERT_EQ(small->rect, full->rect);
        const PixelGrid a
            = renderGrid(RTMask::overBlack(small->image, small->rect), PixelRect::covering(small->rect));
        const PixelGrid b
            = renderGrid(RTMask::overBlack(full->image, full->rect), PixelRect::covering(full->rect));
        float worst = 0;
        for (std::size_t i = 0; i < a.px.size(); ++i)
            worst = std::max(worst, std::abs(a.px[i].r - b.px[i].r));
        EXPECT_LT(worst, 0.01f);
    }
}

// Masks are drawn once for the same polygons and settings, and a mask that kernels read is kept
// across renders for the same rectangle: a kept mask is its own shape's red, exactly, whether it is
// computed or found kept, and a face whose eye has moved gets a mask of its own, not the one kept
// for the face before it.
TEST(RTMask, KeptMasksAreTheirOwnShapes)
{
    Points oval;
    for (int i = 0; i < 32; ++i)
        oval.push_back({200 + 120 * std::cos(i * M_PI / 16), 200 + 150 * std::sin(i * M_PI / 16)});
    const std::vector<Points> eyeHere {rect(150, 220, 190, 240)}, eyeMoved {rect(162, 220, 202, 240)};
    const ImageRect r {70, 41, 261, 317};
    const PixelRect pixels = PixelRect::covering(r);
    struct Case {
        const char* what;
        std::vector<Points> cut;
    };
    std::vector<PixelGrid> kept;
    for (const Case& c :
        {Case {"eye here", eyeHere}, Case {"eye moved", eyeMoved}, Case {"here again", eyeHere}}) {
        SCOPED_TRACE(c.what);
        const auto shape = RTMask::shapes({oval}, 0, c.cut, 6, {}, 9, 320);
        ASSERT_TRUE(shape);
        kept.push_back(renderGrid(RTMask::kept(*shape, r), pixels));
        const PixelGrid drawn = renderGrid(shape->image.cropped(r), pixels);
        for (std::size_t i = 0; i < drawn.px.size(); ++i)
            ASSERT_EQ(kept.back().px[i].r, drawn.px[i].r) << i;
    }
    EXPECT_GT(std::abs(kept[0].at(196, 230).r - kept[1].at(196, 230).r), 0.1f); // the eye shows where it is
}

// Once the kept shapes and masks are let go, a shape is drawn again and a mask computed again: a
// mask kept under a shape's key is read for another picture with that key until then.
TEST(RTMask, ClearedShapesAndMasksAreMadeAgain)
{
    const std::vector<Points> polygons {rect(20, 20, 120, 90)};
    const auto drawn = RTMask::shapes(polygons, 0, {}, 0, {}, 0, 320);
    ASSERT_TRUE(drawn);
    const auto again = RTMask::shapes(polygons, 0, {}, 0, {}, 0, 320);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->image.node(), drawn->image.node()); // found among the recent shapes
    RTMask::clearKept();
    const auto redrawn = RTMask::shapes(polygons, 0, {}, 0, {}, 0, 320);
    ASSERT_TRUE(redrawn);
    EXPECT_NE(redrawn->image.node(), drawn->image.node());

    const ImageRect r {0, 0, 140, 110};
    const PixelRect pixels = PixelRect::covering(r);
    const auto grey = [&](double v) {
        return RTMask::Shape {Image::color({v, v, v, 1}).cropped(r), r, 140, 110, "rtmask-test-cleared"};
    };
    EXPECT_FLOAT_EQ(renderGrid(RTMask::kept(grey(0.25), r), pixels).at(50, 50).r, 0.25f);
    EXPECT_FLOAT_EQ(renderGrid(RTMask::kept(grey(0.75), r), pixels).at(50, 50).r, 0.25f); // kept
    RTMask::clearKept();
    EXPECT_FLOAT_EQ(renderGrid(RTMask::kept(grey(0.75), r), pixels).at(50, 50).r, 0.75f);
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

// Where its mask is 0 the blemish pass gives the picture's own pixels exactly, also where they are
// partly transparent (no unpremultiplying and premultiplying again), whether a run of pixels lies
// wholly outside the mask or straddles its edge (x = 21); inside it the dark spots lighten.
TEST(RetouchKernels, BlemishKeepsThePixelsOutsideItsMaskExactly)
{
    const Image o = bgraImage(37, 9, [](int x, int y) {
        const std::uint8_t dark = (x + y) % 5 == 0 ? 60 : 170;
        return Rgba8 {std::uint8_t(dark * 3 / 4), std::uint8_t(dark / 2), std::uint8_t(dark / 2),
            std::uint8_t(x % 3 == 0 ? 255 : 97 + 7 * y)};
    });
    const ImageRect e = o.extent();
    const Image around = Image::color({0.8, 0.6, 0.55, 1}).cropped(e);
    const Image calm = Image::color({0, 0, 0, 1}).cropped(e);
    const Image mask = Image::color({1, 1, 1, 1})
                           .cropped({21, 0, 16, 9})
                           .compositedOver(Image::color({0, 0, 0, 1}))
                           .cropped(e);
    const PixelGrid out = renderGrid(KA::blemish()->apply(e, {o, around, calm, mask}, {1.0}), {0, 0, 37, 9});
    const PixelGrid in = renderGrid(o, {0, 0, 37, 9});
    bool changed = false;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 37; ++x) {
            const Pixel p = out.at(x, y), q = in.at(x, y);
            if (x < 21) {
                ASSERT_EQ(p.r, q.r) << x << "," << y;
                ASSERT_EQ(p.g, q.g) << x << "," << y;
                ASSERT_EQ(p.b, q.b) << x << "," << y;
                ASSERT_EQ(p.a, q.a) << x << "," << y;
            } else {
                changed = changed || p.r > q.r + 0.05f;
            }
        }
    EXPECT_TRUE(changed);
}

// The skin blend and the blemish pass over pictures that vary across the frame (and with alpha below
// 1), checked against their formulas pixel by pixel: the row path works on several pixels at once.
TEST(RetouchKernels, SkinBlendAndBlemishFollowTheirFormulas)
{
    const auto ramp = [](int k, std::uint8_t a) {
        return bgraImage(37, 9, [k, a](int x, int y) {
            const auto v = [&](int c) {
                return std::uint8_t((x * (k + c) * 7 + y * (c + 3) * 11 + k * 40) % (a + 1));
            };
            return Rgba8 {v(1), v(2), v(3), a};
        });
    };
    const Image o = ramp(1, 230), sm = ramp(2, 255), fine = ramp(3, 200), busy = ramp(4, 255),
                m = ramp(5, 255);
    const ImageRect e = o.extent();
    const double amt = 0.8, tex = 0.6;
    const Image skin = KA::skinBlend()->apply(e, {o, sm, fine, busy, m}, {amt, tex});
    const Image spots = KA::blemish()->apply(e, {o, sm, busy, m}, {amt});
    const auto ss = [](double a, double b, double x) {
        const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
        return t * t * (3 - 2 * t);
    };
    const auto rgb = [](const Pixel& p) {
        return std::array<double, 3> {p.r / double(p.a), p.g / double(p.a), p.b / double(p.a)};
    };
    const auto luma
        = [](const std::array<double, 3>& c) { return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]; };
    const PixelGrid gs = renderGrid(skin, {0, 0, 37, 9}), gb = renderGrid(spots, {0, 0, 37, 9});
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 37; ++x) {
            const Pixel po = pixelAt(o, x, y);
            const auto co = rgb(po), csm = rgb(pixelAt(sm, x, y)), cf = rgb(pixelAt(fine, x, y));
            const double b = pixelAt(busy, x, y).r, mr = pixelAt(m, x, y).r;
            const double cb = -0.1687 * co[0] - 0.3313 * co[1] + 0.5 * co[2] + 0.5;
            const double cr = 0.5 * co[0] - 0.4187 * co[1] - 0.0813 * co[2] + 0.5;
            const double skinTone = ss(0.22, 0.27, cb) * (1 - ss(0.52, 0.56, cb)) * ss(0.505, 0.525, cr)
                * (1 - ss(0.70, 0.74, cr)) * ss(0.03, 0.10, luma(co));
            const double w
                = std::clamp(mr * (0.12 + 0.88 * skinTone) * (1 - 0.9 * ss(0.011, 0.026, b)) * amt, 0.0, 1.0);
            const double red = (co[0] - co[1]) - (csm[0] - csm[1]);
            const double spot = ss(0.012, 0.055, luma(csm) - luma(co)) + 0.6 * ss(0.03, 0.09, red);
            const double wb = std::clamp(spot * mr * amt * (1 - ss(0.011, 0.024, b)), 0.0, 1.0);
            const Pixel ps = gs.at(x, y), pb = gb.at(x, y);
            const float out[2][3] = {{ps.r, ps.g, ps.b}, {pb.r, pb.g, pb.b}};
            for (int c = 0; c < 3; ++c) {
                const double res = std::clamp(
                    csm[std::size_t(c)] + (co[std::size_t(c)] - cf[std::size_t(c)]) * tex, 0.0, 1.0);
                const double want = co[std::size_t(c)] + (res - co[std::size_t(c)]) * w;
                const double wantB = co[std::size_t(c)] + (csm[std::size_t(c)] - co[std::size_t(c)]) * wb;
                ASSERT_NEAR(out[0][c], want * po.a, 2e-5) << "skin " << x << "," << y << " channel " << c;
                ASSERT_NEAR(out[1][c], wantB * po.a, 2e-5) << "blemish " << x << "," << y << " channel " << c;
            }
            ASSERT_FLOAT_EQ(ps.a, po.a);
            ASSERT_FLOAT_EQ(pb.a, po.a);
        }
}

// The blur over a rectangle against the image layer's blur, which is exact below a sigma of 4: for an
// opaque picture (whose alpha is not blurred) and one partly transparent, extended or not.
TEST(RetouchKernels, BlurOverARectangleIsTheGaussianBlur)
{
    const auto picture = [](bool opaque) {
        return bgraImage(90, 60, [opaque](int x, int y) {
            const std::uint8_t a = std::uint8_t(opaque ? 255 : 140 + (x * 3 + y) % 116);
            return Rgba8 {std::uint8_t((x * 29 + y * 7) % (a + 1)), std::uint8_t((x * y) % (a + 1)),
                std::uint8_t((y * 13) % (a + 1)), a};
        });
    };
    const ImageRect r {5, 8, 70, 40};
    for (const bool opaque : {true, false})
        for (const bool extended : {true, false})
            for (const double sigma : {0.8, 3.0}) {
                SCOPED_TRACE(testing::Message() << opaque << extended << sigma);
                const Image in = extended ? picture(opaque).clampedToExtent() : picture(opaque);
                const Image got = KA::gaussianOver(in, r, sigma);
                EXPECT_EQ(got.extent(), r);
                EXPECT_LT(
                    maxDifference(got, in.applyingGaussianBlur(sigma).cropped(r), {5, 8, 70, 40}), 1e-5);
            }
}

void textureMapMatchesTheFilters(const Image& V)
{
    const ImageRect r {20, 10, 80, 60};
    struct Case {
        double fine, wide, tolerance; // the blur of the chain is exact below a sigma of 4
    };
    for (const Case& c : {Case {1.5, 2.0, 1e-5}, Case {3.4, 4.6, 2e-3}}) {
        SCOPED_TRACE(c.wide);
        const Image diff
            = f("CIDifferenceBlendMode", V, {{"inputBackgroundImage", V.applyingGaussianBlur(c.fine)}});
        const Image chain = f("CIColorMatrix", diff, {{"inputRVector", ImageVector(0.3, 0.59, 0.11, 0)}})
                                .applyingGaussianBlur(c.wide)
                                .cropped(r);
        const Image map = KA::textureMap(V, r, c.fine, c.wide);
        EXPECT_EQ(map.extent(), r);
        const PixelGrid got = renderGrid(map, {20, 10, 80, 60}), want = renderGrid(chain, {20, 10, 80, 60});
        float largest = 0, peak = 0;
        for (std::size_t i = 0; i < got.px.size(); ++i) {
            largest = std::max(largest, std::abs(got.px[i].r - want.px[i].r));
            peak = std::max(peak, want.px[i].r);
        }
        EXPECT_GT(peak, 0.02f); // there is texture to find
        EXPECT_LT(largest, c.tolerance);
    }
}

// The texture map in one pass against the filters it stands for: the difference of the picture and
// its blur, the luma of that in red, blurred. Partly transparent, so the blend's alpha terms count,
// and opaque, whose colour alone is blurred.
TEST(RetouchKernels, TextureMapIsTheBlurredLumaOfTheDifferenceFromTheBlur)
{
    for (const bool opaque : {false, true}) {
        SCOPED_TRACE(opaque ? "opaque" : "partly transparent");
        const Image in = bgraImage(120, 80, [opaque](int x, int y) {
            const std::uint8_t a = std::uint8_t(y < 40 || opaque ? 255 : 150 + (x * 5) % 100);
            return Rgba8 {std::uint8_t((x * 37 + y * 11) % (a + 1)), std::uint8_t((x * x + y * 3) % (a + 1)),
                std::uint8_t((y * y * 7) % (a + 1)), a};
        });
        textureMapMatchesTheFilters(in.clampedToExtent());
    }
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

// Near the edges of a picture that is not extended, a run whose taps reach past it is smoothed pixel
// by pixel, and a single pixel of the same run rendered alone takes the row path: both read what
// lies beyond the picture as transparent and weigh the taps alike.
TEST(RetouchKernels, SmoothingPixelByPixelNearEdgesMatchesTheRowPath)
{
    const Image in = bgraImage(200, 90, [](int x, int y) {
        const std::uint8_t a = std::uint8_t(y < 45 ? 255 : 170 + (x * 7 + y) % 86);
        const auto v = [&](int k) { return std::uint8_t((x * k + y * (k + 3)) % (a + 1)); };
        return Rgba8 {v(31), v(13), v(5), a};
    });
    const double radius = 9.5, margin = radius + 2;
    const Image sm = KA::bilateral()->apply(in.extent(),
        [margin](int, const ImageRect& d) { return d.insetBy(-margin, -margin); }, {in}, {radius, 0.1});
    const PixelGrid whole = renderGrid(sm, {0, 0, 200, 90});
    float largest = 0;
    for (int y = 0; y < 90; y += 5)
        for (int x = 0; x < 200; x += 3) {
            const Pixel one = pixelAt(sm, x, y), w = whole.at(x, y);
            largest = std::max({largest, std::abs(one.r - w.r), std::abs(one.g - w.g), std::abs(one.b - w.b),
                std::abs(one.a - w.a)});
        }
    EXPECT_LT(largest, 1e-5);
}

} // namespace

} // namespace tx::test
