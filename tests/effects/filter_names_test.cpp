// Every filter name an engine or a transition asks the image layer for exists there, and every input
// key it gives is in the layer's filter table: the whole effect test binary runs in strict mode,
// where a misspelt name or key throws instead of passing the picture through, and the walk renders
// each engine at its defaults, at both ends of each control and at steps across it, and each
// transition at its start, middle and end, recording each filter applied and checking the record
// against the table (the table's own tests draw every row). A filter only a found face reaches (the
// retouch's blush) is outside the walk.
#include "effect_test_support.h"
#include "effects/transitions.h"
#include "model/blend_mode.h"
#include "platform/image/filter_table.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

namespace tx {
namespace {

class StrictFilterNames : public testing::Environment {
public:
    void SetUp() override
    {
        strict_.emplace([] { setStrictFilterNames(true); }, [] { setStrictFilterNames(false); });
    }
    void TearDown() override { strict_.reset(); }

private:
    std::optional<test::ScopedSwitch> strict_;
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
    const auto lenient = test::lenientFilterNames();
    EXPECT_TRUE(f("CIGaussianBlurr", in).sameRecipe(in));
}

class EngineFilterUses : public FilterUseRecorder {
public:
    void used(std::string_view filter, const std::vector<std::string>& keys) override
    {
        const std::scoped_lock hold(lock_);
        auto& k = keys_[std::string(filter)];
        k.insert(keys.begin(), keys.end());
    }
    std::map<std::string, std::set<std::string>> keys() const
    {
        const std::scoped_lock hold(lock_);
        return keys_;
    }

private:
    mutable std::mutex lock_;
    std::map<std::string, std::set<std::string>> keys_;
};

// Records while it lives.
class RecordingFilterUses {
public:
    RecordingFilterUses() { was_ = setFilterUseRecorder(&uses_); }
    ~RecordingFilterUses() { setFilterUseRecorder(was_); }
    RecordingFilterUses(const RecordingFilterUses&) = delete;
    RecordingFilterUses& operator=(const RecordingFilterUses&) = delete;
    std::map<std::string, std::set<std::string>> keys() const { return uses_.keys(); }

private:
    EngineFilterUses uses_;
    FilterUseRecorder* was_ = nullptr;
};

TEST(FilterNames, EveryNameAndKeyTheEnginesAndTransitionsUseIsInTheFilterTable)
{
    const RecordingFilterUses record;
    const Image in = test::rampPicture();
    for (const Engine& e : Engines::all()) {
        std::vector<RenderContext::Params> settings(3);
        for (const ParamDescriptor& d : e.params) {
            settings[1][d.key] = d.min;
            settings[2][d.key] = d.max;
            // Eight steps across the control, the others at their defaults: a style or a mode
            // can draw with filters of its own.
            for (int k = 1; k < 8; ++k)
                settings.push_back({{d.key, d.min + (d.max - d.min) * k / 8}});
            for (std::size_t i = 0; i < d.choices.size(); ++i)
                settings.push_back({{d.key, double(i)}});
        }
        for (const auto& p : settings)
            for (const double t : {0.0, 1.5})
                EXPECT_NO_THROW((void)test::renderEngine(e.id, in, p, t)) << e.id;
    }
    const Image to = test::rampPicture();
    for (const TransitionEngine& t : Transitions::engines())
        for (const double progress : {0.0, 0.5, 1.0})
            EXPECT_NO_THROW((void)t.render(in, to, progress, {64, 36}, {})) << t.id << " at " << progress;

    const auto used = record.keys();
    // The catalogues draw with far more than a handful of filters; an empty record would mean the
    // recorder saw nothing.
    EXPECT_GT(used.size(), 50u);
    RecordProperty("filters", int(used.size()));
    for (const auto& [name, keys] : used) {
        const FilterRow* row = filterRow(name);
        ASSERT_NE(row, nullptr) << name;
        for (const std::string& key : keys)
            EXPECT_NE(row->input(key), nullptr) << name << " is given " << key;
    }
}

// The layer blends name their filter through the model's blend-mode table and give it the layer and
// the picture below.
TEST(FilterNames, EveryBlendModesFilterTakesALayerAndABackground)
{
    for (const BlendMode mode : allBlendModes()) {
        const std::optional<QString> name = ciFilter(mode);
        if (!name)
            continue;
        const FilterRow* row = filterRow(name->toStdString());
        ASSERT_NE(row, nullptr) << name->toStdString();
        EXPECT_NE(row->input("inputImage"), nullptr) << name->toStdString();
        EXPECT_NE(row->input("inputBackgroundImage"), nullptr) << name->toStdString();
    }
}

} // namespace
} // namespace tx
