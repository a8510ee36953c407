#include "effect_test_support.h"

#include <algorithm>
#include <cmath>

namespace tx::test {

class EveryEngine : public testing::TestWithParam<std::string> { };

TEST_P(EveryEngine, GivesFiniteOutputOverTheInputsExtentAtItsDefaults)
{
    const Engine* e = Engines::find(GetParam());
    ASSERT_NE(e, nullptr);
    RenderContext::Params defaults;
    for (const ParamDescriptor& s : e->params)
        defaults[s.key] = s.def;
    // A picture placed off the frame's origin, inside a 96 × 54 frame.
    const Image in = rampPicture(64, 36).transformed(AffineTransform::translation(12, 8));
    const Image out = e->render(in, RenderContext(0.5, {96, 54}, defaults));
    // The full-frame engines (the black-bar fill) draw on the whole frame instead.
    const bool fullFrame = Engines::fullFrameIDs().contains(e->id);
    EXPECT_EQ(out.extent(), (fullFrame ? ImageRect {0, 0, 96, 54} : in.extent()));
    const PixelGrid g = renderGrid(out, {12, 8, 64, 36});
    for (const Pixel& p : g.px)
        ASSERT_TRUE(std::isfinite(p.r) && std::isfinite(p.g) && std::isfinite(p.b) && std::isfinite(p.a));
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryEngine, testing::ValuesIn([] {
    std::vector<std::string> ids;
    for (const Engine& e : Engines::all())
        ids.push_back(e.id);
    return ids;
}()),
    [](const testing::TestParamInfo<std::string>& i) {
        std::string name = i.param; // "rt.skin" → "rt_skin": test names take letters, digits and '_'
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

TEST(StylizeEngines, EmbossLiftsColourOnlyWithTopLeftWeightFirst)
{
    // A flat black opaque picture embosses to mid-grey and stays opaque: the 0.5 lift never
    // reaches alpha.
    const Image black = Image::color({0, 0, 0, 1}).cropped({0, 0, 16, 16});
    const Pixel flat = pixelAt(renderEngine("emboss", black), 8, 8);
    EXPECT_NEAR(flat.r, 0.5, 1e-5);
    EXPECT_NEAR(flat.a, 1, 1e-6);
    // One white pixel at (8, 8) on black: the weight −2s sits top-left, so the pixel below-right of
    // the dot (which reads the dot through that weight) is darkest, and the one above-left brightest.
    const Image dot = Image::color({1, 1, 1, 1}).cropped({8, 8, 1, 1}).compositedOver(black);
    const Image out = renderEngine("emboss", dot, {{"s", 0.1}});
    EXPECT_NEAR(pixelAt(out, 9, 7).r, 0.5 - 0.2, 1e-5);
    EXPECT_NEAR(pixelAt(out, 7, 9).r, 0.5 + 0.2, 1e-5);
    EXPECT_NEAR(pixelAt(out, 7, 7).r, 0.5, 1e-5); // top-right weight 0
}

struct WallCase {
    double n;
    int copies;
};

class VideoWall : public testing::TestWithParam<WallCase> { };

TEST_P(VideoWall, RoundsTheTileCountHalfAwayFromZero)
{
    // A frame whose left half is white: a row of the wall crosses one white run per copy; one whose
    // bottom half is white: a column does.
    const Image black = Image::color({0, 0, 0, 1}).cropped({0, 0, 60, 60});
    const Image left = Image::color({1, 1, 1, 1}).cropped({0, 0, 30, 60}).compositedOver(black);
    const Image bottom = Image::color({1, 1, 1, 1}).cropped({0, 0, 60, 30}).compositedOver(black);
    const auto runs = [](const Image& out, bool alongRow) {
        const PixelGrid g = renderGrid(out, {0, 0, 60, 60});
        int count = 0;
        bool in = false;
        for (int i = 0; i < 60; ++i) {
            const bool white = (alongRow ? g.at(i, 20) : g.at(20, i)).r > 0.5f;
            count += white && !in;
            in = white;
        }
        return count;
    };
    const RenderContext::Params p {{"n", GetParam().n}};
    EXPECT_EQ(runs(renderEngine("tile", left, p, 0, {60, 60}), true), GetParam().copies);
    EXPECT_EQ(runs(renderEngine("tile", bottom, p, 0, {60, 60}), false), GetParam().copies);
}

INSTANTIATE_TEST_SUITE_P(Counts, VideoWall,
    testing::Values(WallCase {2.5, 3}, WallCase {2.4, 2}, WallCase {3, 3}),
    [](const testing::TestParamInfo<WallCase>& i) {
        return std::string("n").append(std::to_string(int(i.param.n * 10)));
    });

struct MirrorCase {
    double mode;
    bool leftRight, topBottom;
};

class Mirror : public testing::TestWithParam<MirrorCase> { };

TEST_P(Mirror, TruncatesTheMode)
{
    const Image in = rampPicture(64, 36);
    const Image out = renderEngine("mirror", in, {{"mode", GetParam().mode}}, 0, {64, 36});
    const Pixel a = pixelAt(out, 60, 30),
                expected = pixelAt(in, GetParam().leftRight ? 3 : 60, GetParam().topBottom ? 5 : 30);
    EXPECT_EQ(a, expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, Mirror,
    testing::Values(MirrorCase {0, true, false}, MirrorCase {1.7, false, true}, MirrorCase {2, true, true},
        MirrorCase {NAN, true, false}),
    [](const testing::TestParamInfo<MirrorCase>& i) {
        return std::string("case").append(std::to_string(i.index));
    });

class CellEngine : public testing::TestWithParam<const char*> { };

TEST_P(CellEngine, CellsStayPutWhenThePictureMoves)
{
    // The same endless pattern shifted by 7 pixels: the cell boundaries stay where they were, so
    // pixels within one cell agree in the unshifted output but not necessarily after the shift.
    const Image pattern = bgraImage(200, 120, [](int x, int y) {
        return Rgba8 {std::uint8_t(x * 7 + y), std::uint8_t(y * 5), std::uint8_t(x * 3), 255};
    });
    const RenderSize size {200, 120};
    const Image a = renderEngine(GetParam(), pattern, {}, 0, size);
    const Image moved = pattern.transformed(AffineTransform::translation(7, 0)).cropped({0, 0, 200, 120});
    const Image b = renderEngine(GetParam(), moved.clampedToExtent().cropped({0, 0, 200, 120}), {}, 0, size);
    // Where two neighbouring pixels share a cell in one render they share it in the other.
    const PixelGrid ga = renderGrid(a, {40, 30, 120, 60}), gb = renderGrid(b, {40, 30, 120, 60});
    int same = 0, agree = 0;
    for (int y = 30; y < 90; ++y)
        for (int x = 40; x < 159; ++x) {
            const bool sa = ga.at(x, y) == ga.at(x + 1, y), sb = gb.at(x, y) == gb.at(x + 1, y);
            same += sa;
            agree += sa == sb;
        }
    EXPECT_GT(same, 0);
    EXPECT_GT(agree, 119 * 60 * 97 / 100);
}

INSTANTIATE_TEST_SUITE_P(Cells, CellEngine, testing::Values("crystal", "pixel", "hexpixel", "pointil"),
    [](const testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

TEST(StylizeEngines, NeonEdgesOverlayOnlyWithMix)
{
    const Image in = Image::color({0.3, 0.6, 0.9, 1}).cropped({0, 0, 64, 36});
    const Image plain = renderEngine("edges", in);
    EXPECT_EQ(maxDifference(renderEngine("edges", in, {{"mix", 0.0}}), plain, {0, 0, 64, 36}), 0);
    // Flat areas have no edges: black without the overlay, the darkened picture with it.
    EXPECT_NEAR(pixelAt(plain, 20, 20).g, 0, 0.05);
    const Pixel over = pixelAt(renderEngine("edges", in, {{"mix", 1.0}}), 20, 10);
    EXPECT_NEAR(over.g, pixelAt(in, 20, 10).g * std::pow(2.0, -1.5), 0.05);
}

TEST(StylizeEngines, GlowTakesTheChosenHue)
{
    const Image bright = Image::color({1, 1, 1, 1}).cropped({0, 0, 32, 32});
    const Pixel own = pixelAt(renderEngine("glow", bright, {{"sat", 0.0}}), 16, 16);
    EXPECT_NEAR(own.r, own.b, 1e-4);
    const Pixel blue = pixelAt(renderEngine("glow", Image::color({0.8, 0.8, 0.8, 1}).cropped({0, 0, 32, 32}),
                                   {{"sat", 1.0}, {"h", 200.0}, {"th", 0.0}}),
        16, 16);
    EXPECT_GT(blue.b, blue.r + 0.1);
}

TEST(StylizeEngines, ThresholdSplitsOnLuma)
{
    const Image hi = Image::color({0.6, 0.6, 0.6, 1}).cropped({0, 0, 2, 2});
    const Image lo = Image::color({0.4, 0.4, 0.4, 1}).cropped({0, 0, 2, 2});
    EXPECT_EQ(pixelAt(renderEngine("threshold", hi), 0, 0), (Pixel {1, 1, 1, 1}));
    EXPECT_EQ(pixelAt(renderEngine("threshold", lo), 0, 0), (Pixel {0, 0, 0, 1}));
    const auto absent = test::kernelsAbsent();
    EXPECT_TRUE(renderEngine("threshold", hi).sameRecipe(hi));
    EXPECT_TRUE(renderEngine("mirror", hi).sameRecipe(hi));
    EXPECT_TRUE(renderEngine("tile", hi).sameRecipe(hi));
}

TEST(StylizeEngines, KaleidoscopeSpinAddsDegreesPerSecond)
{
    // spin 30 at t = 2 equals angle 60 without spin.
    const Image in = rampPicture();
    const Image spun = renderEngine("kaleido", in, {{"spin", 30.0}}, 2.0);
    const Image turned = renderEngine("kaleido", in, {{"a", 60.0}}, 0.0);
    EXPECT_LT(maxDifference(spun, turned, {0, 0, 64, 36}), 1e-5);
}

TEST(StylizeEngines, VignetteRadiusFollowsTheFrameWidth)
{
    // Size 1 on a 1920-wide frame: radius 864; beyond it full darkness (intensity 1 → black).
    const Image grey = Image::color({0.5, 0.5, 0.5, 1}).cropped({0, 0, 1920, 1080});
    const Image out = renderEngine("vignette", grey, {}, 0, {1920, 1080});
    EXPECT_NEAR(pixelAt(out, 960 + 870, 540).r, 0, 1e-5);
    EXPECT_NEAR(pixelAt(out, 960, 540).r, 0.5, 1e-5);
}

TEST(StylizeEngines, ComicAndInkSketchFollowTheirDefinitions)
{
    // The comic effect: the picture softened (Gaussian 1), posterised to four levels and inked where
    // the Sobel gradient of its luma is strong. The ink sketch: white paper with dark lines where the
    // luma of a blur at the line width exceeds that of one at half of it. Both rows of every tile are
    // computed a row at a time now; the definitions give the same pixels.
    const int w = 70, h = 50;
    const Image in = bgraImage(w, h, [](int x, int y) {
        return Rgba8 {std::uint8_t((x * 37 + y * 11) % 256), std::uint8_t(((x / 4 + y / 3) % 2) * 220),
            std::uint8_t(x > y ? 200 : 60), std::uint8_t(y > 40 ? 160 : 255)};
    });
    const PixelRect all {0, 0, w, h};
    const PixelGrid soft = renderGrid(in.clampedToExtent().applyingGaussianBlur(1.0), {-1, -1, w + 2, h + 2});
    const auto luma = [&](int x, int y) {
        const Pixel& q = soft.at(x, y);
        return 0.2126f * q.r + 0.7152f * q.g + 0.0722f * q.b;
    };
    const PixelGrid comic = renderGrid(renderEngine("comic", in, {}, 0, {double(w), double(h)}), all);
    float worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float gx = luma(x + 1, y + 1) + 2 * luma(x + 1, y) + luma(x + 1, y - 1) - luma(x - 1, y + 1)
                - 2 * luma(x - 1, y) - luma(x - 1, y - 1);
            const float gy = luma(x - 1, y + 1) + 2 * luma(x, y + 1) + luma(x + 1, y + 1) - luma(x - 1, y - 1)
                - 2 * luma(x, y - 1) - luma(x + 1, y - 1);
            const float u = std::clamp((std::sqrt(gx * gx + gy * gy) - 0.25f) / 0.35f, 0.0f, 1.0f);
            const float ink = 1 - u * u * (3 - 2 * u);
            const Pixel& q = soft.at(x, y);
            const auto channel = [&](float v) {
                return std::round(std::clamp(q.a > 0 ? v / q.a : 0.0f, 0.0f, 1.0f) * 3) / 3 * ink * q.a;
            };
            const Pixel& p = comic.at(x, y);
            worst = std::max({worst, std::abs(p.r - channel(q.r)), std::abs(p.g - channel(q.g)),
                std::abs(p.b - channel(q.b)), std::abs(p.a - q.a)});
        }
    EXPECT_LT(worst, 1e-5);

    for (const double r : {0.5, 3.0, 7.9}) {
        const PixelGrid fine = renderGrid(in.clampedToExtent().applyingGaussianBlur(r / 2), all);
        const PixelGrid wide = renderGrid(in.clampedToExtent().applyingGaussianBlur(r), all);
        const PixelGrid sketch
            = renderGrid(renderEngine("edgework", in, {{"r", r}}, 0, {double(w), double(h)}), all);
        float worstLine = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const auto lumaOf
                    = [](const Pixel& p) { return 0.2126f * p.r + 0.7152f * p.g + 0.0722f * p.b; };
                const float u = std::clamp(
                    (lumaOf(wide.at(x, y)) - lumaOf(fine.at(x, y)) - 0.005f) / 0.02f, 0.0f, 1.0f);
                const float line = u * u * (3 - 2 * u);
                // White paper under the inverted line.
                const Pixel& p = sketch.at(x, y);
                worstLine = std::max({worstLine, std::abs(p.r - (1 - line)), std::abs(p.a - 1.0f)});
            }
        EXPECT_LT(worstLine, 1e-4) << r;
    }
}

TEST(StylizeEngines, NeonEdgesAndInkSketchHoldAcrossTilesAndOddSizes)
{
    // Pictures wider than a tile and of odd sizes: rows end part-way through a vector, tiles meet
    // inside the picture and some have an odd number of rows. Neon edges: each colour channel's
    // Sobel gradient (the picture transparent beyond its edges) times 0.25 × the intensity, limited
    // to 1, opaque. The ink sketch: white paper with dark lines as in the test above.
    struct Case {
        int w, h;
        double r;
    } cases[] = {{300, 45, 3.0}, {33, 17, 0.5}, {257, 131, 1.7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " × " + std::to_string(c.h));
        const Image in = bgraImage(c.w, c.h, [](int x, int y) {
            return Rgba8 {std::uint8_t((x * 37 + y * 11) % 256), std::uint8_t(((x / 4 + y / 3) % 2) * 220),
                std::uint8_t(x > 2 * y ? 200 : 60), std::uint8_t(y % 7 == 3 ? 160 : 255)};
        });
        const PixelRect all {0, 0, c.w, c.h};
        const RenderSize size {double(c.w), double(c.h)};
        const PixelGrid src = renderGrid(in, {-1, -1, c.w + 2, c.h + 2});
        const float k = 6.5f;
        const PixelGrid edges = renderGrid(renderEngine("edges", in, {{"i", double(k)}}, 0, size), all);
        float worstEdge = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const auto channel = [&](float Pixel::*ch) {
                    const auto v = [&](int dx, int dy) { return src.at(x + dx, y + dy).*ch; };
                    const float gx = v(1, 1) + 2 * v(1, 0) + v(1, -1) - v(-1, 1) - 2 * v(-1, 0) - v(-1, -1);
                    const float gy = v(-1, 1) + 2 * v(0, 1) + v(1, 1) - v(-1, -1) - 2 * v(0, -1) - v(1, -1);
                    return std::min(std::sqrt(gx * gx + gy * gy) * 0.25f * k, 1.0f);
                };
                const Pixel& p = edges.at(x, y);
                worstEdge = std::max(
                    {worstEdge, std::abs(p.r - channel(&Pixel::r)), std::abs(p.g - channel(&Pixel::g)),
                        std::abs(p.b - channel(&Pixel::b)), std::abs(p.a - 1)});
            }
        EXPECT_LT(worstEdge, 1e-5);

        const PixelGrid fine = renderGrid(in.clampedToExtent().applyingGaussianBlur(c.r / 2), all);
        const PixelGrid wide = renderGrid(in.clampedToExtent().applyingGaussianBlur(c.r), all);
        const PixelGrid sketch = renderGrid(renderEngine("edgework", in, {{"r", c.r}}, 0, size), all);
        const auto lumaOf = [](const Pixel& p) { return 0.2126f * p.r + 0.7152f * p.g + 0.0722f * p.b; };
        float worstLine = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const float u = std::clamp(
                    (lumaOf(wide.at(x, y)) - lumaOf(fine.at(x, y)) - 0.005f) / 0.02f, 0.0f, 1.0f);
                const float line = u * u * (3 - 2 * u);
                const Pixel& p = sketch.at(x, y);
                worstLine = std::max({worstLine, std::abs(p.r - (1 - line)), std::abs(p.b - (1 - line)),
                    std::abs(p.a - 1.0f)});
            }
        EXPECT_LT(worstLine, 1e-4);
    }
}

TEST(StylizeEngines, KaleidoscopeReadsEachPixelFromItsFoldedPosition)
{
    // Each pixel reads the picture bilinearly at its position turned into the first wedge (angles
    // turn … turn + π / count about the centre, mirrored every other wedge), worked out here with
    // the standard library's arc tangent, sine and cosine. Whole and fractional counts, angles past
    // a turn.
    const int w = 96, h = 64;
    const Image in = bgraImage(w, h, [](int x, int y) {
        return Rgba8 {
            std::uint8_t((x * 37 + y * 11) % 256), std::uint8_t((x * y) % 251), std::uint8_t(y * 4), 255};
    });
    const PixelGrid src = renderGrid(in, {0, 0, w, h});
    struct Case {
        double count, angle;
    } cases[] = {{6, 0}, {5.5, 0.7}, {3, -7.9}, {16, 100.25}};
    for (const Case& c : cases) {
        const double cx = 47.3, cy = 30.6, wedge = M_PI / c.count;
        const Image out = in.applyingFilter("CIKaleidoscope",
            {{"inputCount", c.count}, {"inputCenter", ImageVector(cx, cy)}, {"inputAngle", c.angle}});
        const PixelGrid got = renderGrid(out, {0, 0, w, h});
        float worst = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, rho = std::hypot(dx, dy);
                double theta = std::atan2(dy, dx) - c.angle;
                theta -= 2 * wedge * std::floor(theta / (2 * wedge));
                if (theta > wedge)
                    theta = 2 * wedge - theta;
                const double sx = cx + rho * std::cos(theta + c.angle) - 0.5,
                             sy = cy + rho * std::sin(theta + c.angle) - 0.5;
                const int xa = int(std::floor(sx)), ya = int(std::floor(sy));
                const auto at = [&](int px, int py) {
                    return px >= 0 && px < w && py >= 0 && py < h ? src.at(px, py) : Pixel {};
                };
                const double tx = sx - xa, ty = sy - ya;
                const auto mix = [&](float Pixel::*ch) {
                    const double top = at(xa, ya).*ch + (at(xa + 1, ya).*ch - at(xa, ya).*ch) * tx;
                    const double bottom
                        = at(xa, ya + 1).*ch + (at(xa + 1, ya + 1).*ch - at(xa, ya + 1).*ch) * tx;
                    return top + (bottom - top) * ty;
                };
                const Pixel& p = got.at(x, y);
                worst = std::max(
                    {worst, float(std::abs(p.r - mix(&Pixel::r))), float(std::abs(p.g - mix(&Pixel::g))),
                        float(std::abs(p.b - mix(&Pixel::b))), float(std::abs(p.a - mix(&Pixel::a)))});
            }
        EXPECT_LT(worst, 1e-4) << c.count << " " << c.angle;
    }
}

} // namespace tx::test
