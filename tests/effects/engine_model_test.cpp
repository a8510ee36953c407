#include "effect_test_support.h"

namespace tx::test {

TEST(RenderContext, ReadsPresentKeysWhateverTheirRangeAndZeroOtherwise)
{
    RenderContext empty;
    EXPECT_EQ(empty.v("x"), 0);
    const RenderContext c {0, {1920, 1080}, {{"x", 250.0}}};
    EXPECT_EQ(c.v("x"), 250);
    EXPECT_EQ(c.v("y"), 0);
    EXPECT_EQ(c.extent(), (ImageRect {0, 0, 1920, 1080}));
    EXPECT_EQ(c.cx(), 960);
    EXPECT_EQ(c.cy(), 540);
}

struct HsvCase {
    double h, s, v;
    Rgb expected;
};

class Hsv : public testing::TestWithParam<HsvCase> { };

TEST_P(Hsv, FollowsTheSixSectorRule)
{
    const HsvCase c = GetParam();
    const Rgb o = hsv(c.h, c.s, c.v);
    EXPECT_NEAR(o.r, c.expected.r, 1e-12);
    EXPECT_NEAR(o.g, c.expected.g, 1e-12);
    EXPECT_NEAR(o.b, c.expected.b, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Cases, Hsv,
    testing::Values(HsvCase {0, 1, 1, {1, 0, 0}}, HsvCase {120, 1, 1, {0, 1, 0}},
        HsvCase {240, 1, 1, {0, 0, 1}}, HsvCase {360, 1, 1, {1, 0, 0}},
        HsvCase {200, 0, 0.9, {0.9, 0.9, 0.9}}, HsvCase {30, 1, 1, {1, 0.5, 0}},
        HsvCase {-30, 1, 1, {1, 0, -0.5}}),
    [](const testing::TestParamInfo<HsvCase>& i) {
        return std::string("case").append(std::to_string(i.index));
    });

TEST(FilterHelper, AnUnknownFilterOrOneWithoutOutputGivesTheInputBack)
{
    const auto lenient = test::lenientFilterNames();
    const Image in = Image::color(ImageColor::white()).cropped({0, 0, 4, 4});
    EXPECT_TRUE(f("CINoSuchFilter", in).sameRecipe(in));
    // The blend needs a background; without one it has no output.
    EXPECT_TRUE(f("CIMultiplyBlendMode", in).sameRecipe(in));
    EXPECT_FALSE(f("CIColorInvert", in).sameRecipe(in));
}

TEST(Engines, IndexHasUniqueIdentifiersInCatalogueOrder)
{
    const auto& all = Engines::all();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().id, "exposure");
    EXPECT_EQ(Engines::byID().size(), all.size());
    std::size_t at = 0;
    for (const auto* part : {&Engines::color(), &Engines::blur(), &Engines::stylize(), &Engines::distort(),
             &Engines::glitch(), &Engines::light(), &Engines::film(), &Engines::motion(), &Engines::print()})
        for (const Engine& e : *part) {
            ASSERT_LT(at, all.size());
            EXPECT_EQ(all[at++].id, e.id);
            EXPECT_EQ(Engines::find(e.id), &all[at - 1]);
        }
    // The nine catalogues of the video effects hold 83 engines; the look tools' add to them.
    EXPECT_EQ(at, 83u);
    EXPECT_EQ(Engines::find("nothing"), nullptr);
    EXPECT_EQ(Engines::fullFrameIDs(), (std::set<std::string, std::less<>> {"blurfill"}));
}

// The wrapper hands the engine every parameter of its table: absent ones at their defaults, stored
// ones limited to their reach, keys outside the table as they are.
TEST(RenderedParams, FillsAbsentParametersWithTheirDefaultsAndLimitsTheRest)
{
    RenderContext::Params seen;
    const Engine e = withRenderedParams({"probe", "Probe", "Test",
        {sliderParam("r", "Radius", 0, 1, 0.5), sliderParam("s", "Strength", 0, 2, 1)},
        [&seen](const Image& in, const RenderContext& c) {
            seen = c.p;
            return in;
        }});
    const Image in = Image::color(ImageColor::white()).cropped({0, 0, 4, 4});
    e.render(in, RenderContext(0, {4, 4}, {}));
    EXPECT_EQ(seen, (RenderContext::Params {{"r", 0.5}, {"s", 1}}));
    e.render(in, RenderContext(0, {4, 4}, {{"s", 1e30}, {"other", 7}}));
    EXPECT_EQ(seen, (RenderContext::Params {{"other", 7}, {"r", 0.5}, {"s", 2 + kParamReach * 2}}));
    e.render(in, RenderContext(0, {4, 4}, {{"r", 0.25}, {"s", 1.5}}));
    EXPECT_EQ(seen, (RenderContext::Params {{"r", 0.25}, {"s", 1.5}}));
}

class EngineDefaults : public testing::TestWithParam<std::string> { };

// An instance whose map lacks its parameters (an older or hand-written project) looks exactly as a
// new instance does: the defaults of the table, which the inspector shows, are what renders.
TEST_P(EngineDefaults, AnEmptyParameterMapRendersAsTheTableDefaults)
{
    const Engine* e = Engines::find(GetParam());
    ASSERT_NE(e, nullptr);
    const Image in = rampPicture();
    RenderContext::Params defaults;
    for (const ParamDescriptor& p : e->params)
        defaults.emplace(p.key, p.def);
    // A time part-way into the clip, so the animated engines are away from their first frame.
    const Image empty = e->render(in, RenderContext(0.7, {64, 36}, {}));
    const Image stated = e->render(in, RenderContext(0.7, {64, 36}, defaults));
    EXPECT_EQ(maxDifference(empty, stated, {0, 0, 64, 36}), 0) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(All, EngineDefaults, testing::ValuesIn([] {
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

} // namespace tx::test
