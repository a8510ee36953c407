// Stored values far outside their controls (a damaged or hand-edited project) reach the engines
// as they are; each engine renders with its table's limited value instead.
#include "effect_test_support.h"

#include <limits>

namespace tx::test {

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();

// Values no control produces: not a number, infinities and finite values past any picture.
const double kHostile[] = {std::numeric_limits<double>::quiet_NaN(), kInf, -kInf, 1e30, -1e30, 1e308};
// Finite values where formulas divide by zero or raise to a negative power.
const double kEdges[] = {0, 1, -1, 1e-9};

// Black, white, half-transparent and clear bands beside colour ramps: the pixels where powers,
// divisions and unpremultiplying fail first.
Image bandedPicture()
{
    return bgraImage(64, 36, [](int x, int y) {
        if (x < 8)
            return Rgba8 {0, 0, 0, 255};
        if (x < 16)
            return Rgba8 {255, 255, 255, 255};
        if (y > 28)
            return Rgba8 {0, 0, 0, 0};
        if (y > 24)
            return Rgba8 {60, 20, 10, 128};
        return Rgba8 {std::uint8_t(40 + 180 * x / 64), std::uint8_t(30 + 200 * y / 36),
            std::uint8_t(x > y ? 200 : 60), 255};
    });
}

std::vector<std::string> engineIDs()
{
    std::vector<std::string> ids;
    for (const Engine& e : Engines::all())
        ids.push_back(e.id);
    return ids;
}

double lowestRendered(const ParamDescriptor& s)
{
    return s.min - kParamReach * (s.max - s.min);
}
double highestRendered(const ParamDescriptor& s)
{
    return s.max + kParamReach * (s.max - s.min);
}
} // namespace

struct ValueCase {
    const char* name;
    double stored;
    double rendered;
};

class RenderedValue : public testing::TestWithParam<ValueCase> { };

// A control of 0 … 10 starting at 3 reaches from −40 to 50.
TEST_P(RenderedValue, KeepsFiniteValuesWithinReachAndTakesTheDefaultForTheRest)
{
    const ParamDescriptor param = sliderParam("x", "X", 0, 10, 3);
    const double v = renderedValue(param, GetParam().stored);
    EXPECT_EQ(v, GetParam().rendered);
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderedValue,
    testing::Values(ValueCase {"InRange", 7, 7}, ValueCase {"BelowTheControlWithinReach", -35, -35},
        ValueCase {"AboveTheControlWithinReach", 50, 50}, ValueCase {"JustPastTheReach", 50.5, 50},
        ValueCase {"FarAbove", 1e30, 50}, ValueCase {"FarBelow", -1e30, -40},
        ValueCase {"Largest", std::numeric_limits<double>::max(), 50},
        ValueCase {"Lowest", std::numeric_limits<double>::lowest(), -40},
        ValueCase {"NotANumber", std::numeric_limits<double>::quiet_NaN(), 3},
        ValueCase {"PlusInfinity", kInf, 3}, ValueCase {"MinusInfinity", -kInf, 3}),
    [](const testing::TestParamInfo<ValueCase>& i) { return std::string(i.param.name); });

TEST(RenderedValue, ARangeWithoutWidthReachesUnitsBeyondIt)
{
    const ParamDescriptor fixed = sliderParam("x", "X", 2, 2, 2);
    EXPECT_EQ(renderedValue(fixed, 1e30), 2 + kParamReach);
    EXPECT_EQ(renderedValue(fixed, -1e30), 2 - kParamReach);
    EXPECT_EQ(renderedValue(fixed, 3), 3);
}

TEST(RenderedContext, LimitsTheTableKeysItHoldsAndLeavesTheRest)
{
    const std::vector<ParamDescriptor> table {
        sliderParam("r", "Radius", 0, 1, 0.5), sliderParam("s", "Strength", 0, 2, 1)};
    const RenderContext stored {1.5, {64, 36}, {{"r", 1e30}, {"other", kInf}}};
    const RenderContext c = renderedContext(stored, table);
    EXPECT_EQ(c.p.at("r"), 5);
    // An absent key stays absent (withRenderedParams() fills it before a render); a key outside the
    // table is not the table's to limit.
    EXPECT_FALSE(c.p.contains("s"));
    EXPECT_EQ(c.p.at("other"), kInf);
    EXPECT_EQ(c.t, 1.5);
    EXPECT_EQ(c.extent(), stored.extent());
    // What was given is untouched.
    EXPECT_EQ(stored.p.at("r"), 1e30);
}

// The reach is what bounds every region and loop that follows a value: the block tearing, for
// one, reads a few hundred pixels sideways at most whatever is stored.
TEST(HostileValues, RenderedValuesStayWithinReachOfEveryControl)
{
    for (const Engine& e : Engines::all())
        for (const ParamDescriptor& s : e.params)
            for (const double v : kHostile) {
                const double r = renderedValue(s, v);
                EXPECT_TRUE(std::isfinite(r)) << e.id << "." << s.key << " = " << v;
                EXPECT_GE(r, lowestRendered(s)) << e.id << "." << s.key << " = " << v;
                EXPECT_LE(r, highestRendered(s)) << e.id << "." << s.key << " = " << v;
            }
    const Engine* blocks = Engines::find("blocks");
    ASSERT_NE(blocks, nullptr);
    const ParamDescriptor& amt = blocks->params.at(0);
    ASSERT_EQ(amt.key, "amt");
    for (const double v : kHostile)
        EXPECT_LE(blockReach(renderedValue(amt, v)), 700) << v;
}

class HostileValues : public testing::TestWithParam<std::string> { };

// Every parameter at every hostile value: the frame is computed (no region too large), every
// pixel is finite, nothing throws, and the picture is the one of the rendered value.
TEST_P(HostileValues, EveryParameterRendersAFiniteFrameWithItsRenderedValue)
{
    const Engine* e = Engines::find(GetParam());
    ASSERT_NE(e, nullptr);
    const Image in = bandedPicture();
    const ImageRenderer renderer;
    const auto render = [&](const RenderContext& c) {
        Image out;
        EXPECT_NO_THROW(out = e->render(in, c));
        return renderer.tryRenderPixels(out, kFrame);
    };
    for (const ParamDescriptor& s : e->params) {
        const auto check = [&](double v, bool compare) {
            const std::optional<std::vector<Pixel>> px = render({0.5, {64, 36}, {{s.key, v}}});
            ASSERT_TRUE(px.has_value()) << s.key << " = " << v;
            for (const Pixel& p : *px) {
                ASSERT_TRUE(
                    std::isfinite(p.r) && std::isfinite(p.g) && std::isfinite(p.b) && std::isfinite(p.a))
                    << s.key << " = " << v;
            }
            if (compare) {
                const std::optional<std::vector<Pixel>> limited
                    = render({0.5, {64, 36}, {{s.key, renderedValue(s, v)}}});
                EXPECT_TRUE(limited == px)
                    << s.key << " = " << v << " renders unlike " << renderedValue(s, v);
            }
        };
        for (const double v : kHostile)
            check(v, true);
        for (const double v : kEdges)
            check(v, false);
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, HostileValues, testing::ValuesIn(engineIDs()),
    [](const testing::TestParamInfo<std::string>& i) {
        std::string name = i.param; // "rt.skin" → "rt_skin": test names take letters, digits and '_'
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

} // namespace tx::test
