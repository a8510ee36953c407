// Every filter name an engine or a transition asks the image layer for exists there: the whole
// effect test binary runs in strict mode, where a misspelt name throws instead of passing the
// picture through, and this file walks every engine and transition once at its defaults and at
// both ends of each parameter's control.
#include "effect_test_support.h"
#include "effects/transitions.h"

#include <stdexcept>

namespace tx {
namespace {

class StrictFilterNames : public testing::Environment {
public:
    void SetUp() override { setStrictFilterNames(true); }
    void TearDown() override { setStrictFilterNames(false); }
};
[[maybe_unused]] testing::Environment* const strictFilterNamesEnvironment
    = testing::AddGlobalTestEnvironment(new StrictFilterNames);

TEST(FilterNames, AMisspeltNameThrowsNamingItAndOtherwiseGivesTheInputBack)
{
    const Image in = test::rampPicture();
    try {
        (void)f("CIGaussianBlurr", in);
        ADD_FAILURE() << "a misspelt name passed";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("CIGaussianBlurr"), std::string::npos);
    }
    const test::LenientFilterNames lenient;
    EXPECT_TRUE(f("CIGaussianBlurr", in).sameRecipe(in));
}

TEST(FilterNames, EveryEngineAndTransitionNamesOnlyFiltersTheLayerHas)
{
    const Image in = test::rampPicture();
    for (const Engine& e : Engines::all()) {
        std::vector<RenderContext::Params> settings(3);
        for (const ParamDescriptor& d : e.params) {
            settings[1][d.key] = d.min;
            settings[2][d.key] = d.max;
        }
        for (const auto& p : settings)
            EXPECT_NO_THROW((void)test::renderEngine(e.id, in, p, 0.5)) << e.id;
    }
    const Image to = test::rampPicture();
    for (const TransitionEngine& t : Transitions::engines())
        for (const double progress : {0.0, 0.5, 1.0})
            EXPECT_NO_THROW((void)t.render(in, to, progress, {64, 36}, {})) << t.id << " at " << progress;
}

} // namespace
} // namespace tx
