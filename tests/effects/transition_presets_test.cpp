/*
 * Checks the table of transition presets: identifiers follow from names, lookups lead back to the
 * table's own entries, and chosen presets carry fixed engines, categories and parameters. The
 * tests share no state of their own and can run in any order, since each one reads the table
 * through Transitions. The one test that changes a preset does so on a copy.
 */
#include "effects/transitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>

namespace tx {

// Every preset has its name's identifier, found again by it, and an engine that exists; names and
// identifiers are unique. The identifiers below are stored in projects and never go away.
TEST(TransitionPresets, IdentifiersAreUniqueAndEveryEngineExists)
{
    const auto& all = Transitions::presets();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(*Transitions::findPreset("t.cross-dissolve"),
        (TransitionPreset {"t.cross-dissolve", "Cross Dissolve", "Dissolve", "dissolve", {}}));
    std::unordered_set<std::string> names;
    for (const TransitionPreset& p : all) {
        EXPECT_EQ(p.id, TransitionPreset::idFor(p.name));
        EXPECT_TRUE(names.insert(p.name).second) << p.name;
        EXPECT_NE(Transitions::find(p.engine), nullptr) << p.engine;
        // Comparing addresses also proves the identifiers unique: of two presets with the same
        // one, the lookup could return only one, and the other would fail here.
        EXPECT_EQ(Transitions::findPreset(p.id), &p);
    }
    EXPECT_EQ(Transitions::presetByID().size(), all.size());
    for (const char* id : {"t.dip-to-black", "t.heavy-blur-dissolve", "t.luma-fade-dark-first",
             "t.soft-wipe-right", "t.push-up", "t.slide-down", "t.whip-pan-left", "t.wipe-diagonal-up",
             "t.iris-close", "t.bars-thin", "t.scan-line", "t.spin-counter", "t.squeeze-up", "t.glitch-cut",
             "t.kaleido-swirl", "t.page-curl-left"})
        EXPECT_NE(Transitions::findPreset(id), nullptr) << id;
    // Only the identifier is a key; the display name must find nothing.
    EXPECT_EQ(Transitions::findPreset("Cross Dissolve"), nullptr);
}

TEST(TransitionPresets, DirectionalBlockAndDiagonals)
{
    // Angles run counter-clockwise from the right: 0 is right, 180 left, 270 down, so 315 points
    // down and to the right.
    for (const char* name : {"Wipe Left", "Soft Wipe Left", "Push Left", "Slide Left", "Whip Pan Left"}) {
        const TransitionPreset* p = Transitions::findPreset(TransitionPreset::idFor(name));
        ASSERT_NE(p, nullptr) << name;
        EXPECT_EQ(p->params.at("angle"), 180) << name;
    }
    EXPECT_EQ(Transitions::findPreset("t.wipe-right")->params.at("angle"), 0);
    EXPECT_EQ(Transitions::findPreset("t.wipe-left")->params.at("soft"), 2);
    EXPECT_EQ(Transitions::findPreset("t.soft-wipe-left")->params.at("soft"), 160);
    // Comparing the whole map also fails on an extra parameter, which reading single keys with
    // at() would miss.
    EXPECT_EQ(Transitions::findPreset("t.wipe-diagonal-down")->params,
        (TransitionParams {{"angle", 315}, {"soft", 40}}));
    const TransitionPreset* whip = Transitions::findPreset("t.whip-pan-down");
    ASSERT_NE(whip, nullptr);
    EXPECT_EQ(whip->engine, "whip");
    EXPECT_EQ(whip->category, "Motion");
    EXPECT_EQ(whip->params, (TransitionParams {{"angle", 270}}));
}

// The browser's sections, in the order of their first preset; every preset names one.
TEST(TransitionPresets, CategoriesComeInOrderOfFirstAppearance)
{
    std::vector<std::string> order;
    for (const TransitionPreset& p : Transitions::presets()) {
        EXPECT_FALSE(p.category.empty()) << p.id;
        // A category that turns up again later is not added twice, so the list keeps first
        // appearances only.
        if (std::find(order.begin(), order.end(), p.category) == order.end())
            order.push_back(p.category);
    }
    EXPECT_EQ(order, (std::vector<std::string> {"Dissolve", "Wipe", "Push", "Slide", "Motion", "Stylized"}));
}

TEST(TransitionPresets, FirstDissolveByNameIsCrossDissolve)
{
    for (const TransitionPreset& p : Transitions::presets()) {
        std::string lower;
        for (char c : p.name)
            lower += char(std::tolower(static_cast<unsigned char>(c)));
        // Only the first match in table order counts, so the loop stops there; later presets may
        // have dissolve in their names too.
        if (lower.find("dissolve") != std::string::npos) {
            EXPECT_EQ(p.name, "Cross Dissolve");
            break;
        }
    }
}

TEST(TransitionPresets, EqualityAndHashCoverTheParameters)
{
    TransitionPreset a = *Transitions::findPreset("t.dip-to-red");
    TransitionPreset b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<TransitionPreset> {}(a), std::hash<TransitionPreset> {}(b));
    // Only this one parameter differs now, so the checks below fail if equality or the hash leaves
    // the parameters out.
    b.params["r"] = 0.7;
    EXPECT_NE(a, b);
    EXPECT_NE(std::hash<TransitionPreset> {}(a), std::hash<TransitionPreset> {}(b));
}

} // namespace tx
