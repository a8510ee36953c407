/*
 * Runs the light and film engines by id on a small picture and checks what must hold whatever
 * their look: finite pixels inside the input's extent, and the input itself when the strength is
 * 0. These suites take their cases from value lists, so a new engine is covered by adding an
 * entry. The leak's resting place and the letterbox bar heights are checked by number.
 */
#include "effect_test_support.h"

namespace tx::test {

namespace {
}

class LightFilmEngine : public testing::TestWithParam<const char*> { };

TEST_P(LightFilmEngine, StaysWithinTheInputAndFinite)
{
    const Image in = rampPicture();
    for (const double t : {0.0, 0.9}) {
        const Image out = renderEngine(GetParam(), in, {}, t);
        EXPECT_EQ(out.extent().intersected(in.extent()), out.extent()) << GetParam();
        // The assertion ends the test at the first bad pixel instead of reporting each one.
        for (const Pixel& p : renderGrid(out, kFrame).px)
            ASSERT_TRUE(std::isfinite(p.r) && std::isfinite(p.g) && std::isfinite(p.b) && std::isfinite(p.a));
    }
}

INSTANTIATE_TEST_SUITE_P(All, LightFilmEngine,
    testing::Values(
        "leak", "flare", "sunbeams", "godrays", "grain", "scratch", "letterbox", "gate", "halation"),
    [](const testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

struct FilmIdentity {
    const char* name;
    const char* id;
    RenderContext::Params p;
};

class LightFilmIdentity : public testing::TestWithParam<FilmIdentity> { };

TEST_P(LightFilmIdentity, GivesTheInput)
{
    const Image in = rampPicture();
    // The later time catches a moving part that the zero strength fails to switch off.
    for (const double t : {0.0, 1.3})
        EXPECT_LT(maxDifference(renderEngine(GetParam().id, in, GetParam().p, t), in, kFrame), 1e-5)
            << GetParam().name << " at " << t;
}

INSTANTIATE_TEST_SUITE_P(All, LightFilmIdentity,
    testing::Values(FilmIdentity {"FlareWithoutIntensity", "flare", {{"i", 0.0}}},
        FilmIdentity {"LeakWithoutIntensity", "leak", {{"i", 0.0}}},
        FilmIdentity {"GateWithoutWeave", "gate", {{"amt", 0.0}}},
        FilmIdentity {"GrainWithoutAmount", "grain", {{"amt", 0.0}}},
        FilmIdentity {"HalationWithoutIntensity", "halation", {{"i", 0.0}}}),
    [](const testing::TestParamInfo<FilmIdentity>& i) { return std::string(i.param.name); });

TEST(LightEngines, LeakWithoutDriftStandsStill)
{
    const Image in = rampPicture();
    const Image first = renderEngine("leak", in, {{"speed", 0.0}}, 0);
    EXPECT_EQ(maxDifference(renderEngine("leak", in, {{"speed", 0.0}}, 3.3), first, kFrame), 0);
    // At (0.5 W, 0.8 H) = (32, 28.8): the brightest point of the leak over black.
    const Image black = Image::color({0, 0, 0, 1}).cropped({0, 0, 64, 36});
    // Over black the brightest red can only come from the leak; the ramp's own colours would shift
    // the maximum.
    const PixelGrid g = renderGrid(renderEngine("leak", black, {{"speed", 0.0}}, 3.3), kFrame);
    int bx = 0, by = 0;
    float best = -1;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 64; ++x)
            if (g.at(x, y).r > best) {
                best = g.at(x, y).r;
                bx = x;
                by = y;
            }
    // Pixel n has its centre at n + 0.5, so the point (32, 28.8) is index (31.5, 28.3). The
    // tolerance accepts columns 31 and 32 and rows 28 and 29.
    EXPECT_NEAR(bx, 31.5, 1);
    EXPECT_NEAR(by, 28.3, 1);
}

struct Bars {
    const char* name;
    RenderSize size;
    double ratio, bar;
};

class LetterboxBar : public testing::TestWithParam<Bars> { };

TEST_P(LetterboxBar, Height)
{
    EXPECT_NEAR(letterboxBar(GetParam().size, GetParam().ratio), GetParam().bar, 0.05);
}

INSTANTIATE_TEST_SUITE_P(All, LetterboxBar,
    testing::Values(Bars {"Scope", {1920, 1080}, 2.39, 138.3}, Bars {"AlmostWide", {1920, 1080}, 1.78, 0.7},
        Bars {"AlreadyWider", {2400, 800}, 2.39, 0}),
    [](const testing::TestParamInfo<Bars>& i) { return std::string(i.param.name); });

} // namespace tx::test
