#include "effect_test_support.h"

namespace tx::test {

namespace {
}

class DistortEngine : public testing::TestWithParam<const char*> { };

// A uniform picture stays uniform under any warp of its clamped self; nothing grows past it.
TEST_P(DistortEngine, UniformPictureStaysUniformWithinItsExtent)
{
    const Image flat = Image::color({0.2, 0.5, 0.8, 1}).cropped({0, 0, 64, 36});
    const Image out = renderEngine(GetParam(), flat, {}, 0.7);
    EXPECT_EQ(out.extent().intersected(flat.extent()), out.extent()) << GetParam();
    if (std::string_view(GetParam()) == "hole")
        return; // its middle is empty: tested below
    const PixelGrid g = renderGrid(out, kFrame);
    float worst = 0;
    for (const Pixel& p : g.px) {
        ASSERT_TRUE(std::isfinite(p.r) && std::isfinite(p.a));
        worst = std::max({worst, std::abs(p.r - 0.2f), std::abs(p.g - 0.5f), std::abs(p.b - 0.8f)});
    }
    EXPECT_LT(worst, 1e-3) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(All, DistortEngine,
    testing::Values("bulge", "pinch", "twirl", "vortex", "splash", "hole", "lens", "droste", "wave", "ripple",
        "torus", "stretch"),
    [](const testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

struct Identity {
    const char* name;
    const char* id;
    RenderContext::Params p;
};

class DistortIdentity : public testing::TestWithParam<Identity> { };

// Zero strengths give the input back at any time.
TEST_P(DistortIdentity, GivesTheInput)
{
    const Image in = rampPicture();
    for (const double t : {0.0, 1.3})
        EXPECT_LT(maxDifference(renderEngine(GetParam().id, in, GetParam().p, t), in, kFrame), 1e-5)
            << GetParam().name << " at " << t;
}

INSTANTIATE_TEST_SUITE_P(All, DistortIdentity,
    testing::Values(Identity {"StretchOne", "stretch", {{"x", 1.0}}},
        Identity {"WaveNoAmount", "wave", {{"amp", 0.0}}},
        Identity {"HazeNoStrength", "ripple", {{"s", 0.0}}}),
    [](const testing::TestParamInfo<Identity>& i) { return std::string(i.param.name); });

struct Still {
    const char* name;
    const char* id;
    RenderContext::Params p;
};

class DistortStill : public testing::TestWithParam<Still> { };

// Without speed the picture does not change over time.
TEST_P(DistortStill, SameAtEveryTime)
{
    const Image in = rampPicture();
    const Image first = renderEngine(GetParam().id, in, GetParam().p, 0);
    for (const double t : {0.4, 2.75})
        EXPECT_EQ(maxDifference(renderEngine(GetParam().id, in, GetParam().p, t), first, kFrame), 0)
            << GetParam().name << " at " << t;
}

INSTANTIATE_TEST_SUITE_P(All, DistortStill,
    testing::Values(Still {"TwirlNoSpin", "twirl", {{"anim", 0.0}}},
        Still {"HazeNoSpeed", "ripple", {{"speed", 0.0}}}, Still {"WaveNoSpeed", "wave", {{"speed", 0.0}}}),
    [](const testing::TestParamInfo<Still>& i) { return std::string(i.param.name); });

TEST(DistortEngines, StretchMovesPointsAwayFromTheCentre)
{
    // A one-pixel-wide white column 8 px right of the frame centre lands 16 px right of it at x = 2.
    const Image in = bgraImage(64, 36, [](int x, int) {
        return x == 40 ? Rgba8 {255, 255, 255, 255} : Rgba8 {0, 0, 0, 255};
    });
    const PixelGrid g = renderGrid(renderEngine("stretch", in, {{"x", 2.0}}), {0, 18, 64, 1});
    double sum = 0, mass = 0;
    for (int x = 0; x < 64; ++x) {
        sum += g.px[std::size_t(x)].r * (x + 0.5);
        mass += g.px[std::size_t(x)].r;
    }
    ASSERT_GT(mass, 0);
    EXPECT_NEAR(sum / mass, 32 + 2 * 8.5, 0.05);
}

TEST(DistortEngines, NarrowedStretchLeavesTransparentBands)
{
    const PixelGrid g = renderGrid(renderEngine("stretch", rampPicture(), {{"x", 0.5}}), {0, 10, 64, 1});
    EXPECT_EQ(g.px.front().a, 0);
    EXPECT_EQ(g.px.back().a, 0);
    EXPECT_NEAR(g.px[32].a, 1, 1e-6);
}

TEST(DistortEngines, TwirlSpinTurnsTheAngleEachSecond)
{
    // Spin 1 at t = 2 is the still twirl of angle a + 2.
    const Image in = rampPicture();
    EXPECT_EQ(maxDifference(renderEngine("twirl", in, {{"a", 1.0}, {"anim", 1.0}}, 2),
                  renderEngine("twirl", in, {{"a", 3.0}}, 0), kFrame),
        0);
}

TEST(DistortEngines, BlackHoleEmptiesItsMiddleAndKeepsItsEdges)
{
    const Image flat = Image::color({0.2, 0.5, 0.8, 1}).cropped({0, 0, 64, 36});
    // Radius 0.12 of a 64-px frame is 3.84 px around (32, 18).
    const Image out = renderEngine("hole", flat);
    EXPECT_EQ(renderGrid(out, {31, 17, 2, 2}).px[0].a, 0);
    const Pixel corner = renderGrid(out, {0, 0, 1, 1}).px[0];
    EXPECT_NEAR(corner.b, 0.8f, 1e-4);
    EXPECT_NEAR(corner.a, 1, 1e-4);
}

struct Centred {
    const char* id;
    RenderContext::Params p;
};

class DistortCentred : public testing::TestWithParam<Centred> { };

// The warps about the frame centre move a mirror-symmetric picture into a mirror-symmetric one.
TEST_P(DistortCentred, KeepsMirrorSymmetry)
{
    const Image in = bgraImage(64, 36, [](int x, int y) {
        const int dx = std::abs(2 * x + 1 - 64), dy = std::abs(2 * y + 1 - 36);
        return Rgba8 {std::uint8_t((dx * 7 + dy * 3) % 256), std::uint8_t((dx * dy) % 256), 90, 255};
    });
    const PixelGrid g = renderGrid(renderEngine(GetParam().id, in, GetParam().p), kFrame);
    float worst = 0;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 64; ++x) {
            const Pixel& a = g.px[std::size_t(y * 64 + x)];
            const Pixel& b = g.px[std::size_t((35 - y) * 64 + (63 - x))];
            worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g)});
        }
    EXPECT_LT(worst, 2e-3) << GetParam().id;
    // And each changes the picture.
    EXPECT_GT(maxDifference(renderEngine(GetParam().id, in, GetParam().p), in, kFrame), 0.02)
        << GetParam().id;
}

INSTANTIATE_TEST_SUITE_P(All, DistortCentred,
    testing::Values(Centred {"bulge", {}}, Centred {"pinch", {}}, Centred {"splash", {}},
        Centred {"hole", {}}, Centred {"lens", {}}, Centred {"torus", {}}, Centred {"droste", {}},
        Centred {"stretch", {}}, Centred {"twirl", {{"a", 2.0}}}, Centred {"vortex", {}}),
    [](const testing::TestParamInfo<Centred>& i) { return std::string(i.param.id); });

TEST(DistortEngines, TunnelRepeatsEveryPeriodOfItsSpeed)
{
    // Speed 0.2: the zoom runs from 1 to 2 over five seconds, and zoom 2 is zoom 1 again.
    const Image in = rampPicture();
    const Image start = renderEngine("droste", in, {{"anim", 0.2}}, 0);
    EXPECT_LT(maxDifference(renderEngine("droste", in, {{"anim", 0.2}}, 5), start, kFrame), 1e-6);
    EXPECT_LT(maxDifference(renderEngine("droste", in, {{"anim", 0.2}}, 4.999), start, kFrame), 0.05);
    EXPECT_GT(maxDifference(renderEngine("droste", in, {{"anim", 0.2}}, 2.5), start, kFrame), 0.05);
}

// The wave's rows turn the cosine along x step by step: the same picture as the formula evaluated
// point by point, over rows wider than one run and at a steep frequency.
TEST(DistortEngines, WaveMatchesItsFormulaPointByPoint)
{
    const Image in = rampPicture(300, 36);
    const RenderContext::Params p {{"amp", 9.0}, {"freq", 0.08}, {"speed", 3.0}};
    const double t = 1.7;
    const WarpKernel formula([](ImagePoint d, std::span<const ImageVector> a) {
        const double amp = float(a[0].x()), freq = float(a[1].x()), ph = float(a[2].x());
        return ImagePoint {
            d.x + amp * std::sin(d.y * freq + ph), d.y + amp * 0.35 * std::cos(d.x * freq * 0.7 + ph * 1.3)};
    });
    const Image want = formula.apply(in.extent(), [](int, const ImageRect& r) { return r.insetBy(-11, -11); },
        in.clampedToExtent(), {ImageVector(9.0), ImageVector(0.08), ImageVector(3.0 * t)});
    EXPECT_LT(maxDifference(renderEngine("wave", in, p, t, {300, 36}), want, {0, 0, 300, 36}), 2e-6);
}

} // namespace tx::test
