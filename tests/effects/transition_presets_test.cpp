#include "effects/transitions.h"

#include <gtest/gtest.h>

#include <map>
#include <unordered_set>

using namespace tx;

TEST(TransitionPresets, CatalogueEndsAndIdentifiers)
{
    const auto& all = Transitions::presets();
    ASSERT_EQ(all.size(), 56u);
    EXPECT_EQ(
        all.front(), (TransitionPreset {"t.cross-dissolve", "Cross Dissolve", "Dissolve", "dissolve", {}}));
    EXPECT_EQ(all.back(),
        (TransitionPreset {"t.light-leak-pink", "Light Leak Pink", "Stylized", "lightleak", {{"h", 320}}}));
    std::unordered_set<std::string> names;
    for (const TransitionPreset& p : all) {
        EXPECT_EQ(p.id, TransitionPreset::idFor(p.name));
        EXPECT_TRUE(names.insert(p.name).second) << p.name;
        EXPECT_NE(Transitions::find(p.engine), nullptr) << p.engine;
        EXPECT_EQ(Transitions::findPreset(p.id), &p);
    }
    EXPECT_EQ(Transitions::presetByID().size(), 56u);
    for (const char* id : {"t.dip-to-black", "t.heavy-blur-dissolve", "t.luma-fade-dark-first",
             "t.soft-wipe-right", "t.push-up", "t.slide-down", "t.whip-pan-left", "t.wipe-diagonal-up",
             "t.iris-close", "t.bars-thin", "t.scan-line", "t.spin-counter", "t.squeeze-up", "t.glitch-cut",
             "t.kaleido-swirl", "t.page-curl-left"})
        EXPECT_NE(Transitions::findPreset(id), nullptr) << id;
    EXPECT_EQ(Transitions::findPreset("Cross Dissolve"), nullptr);
}

TEST(TransitionPresets, DirectionalBlockAndDiagonals)
{
    const auto& all = Transitions::presets();
    const std::vector<std::string> left {
        "Wipe Left", "Soft Wipe Left", "Push Left", "Slide Left", "Whip Pan Left"};
    for (std::size_t i = 0; i < left.size(); ++i) {
        EXPECT_EQ(all[11 + i].name, left[i]);
        EXPECT_EQ(all[11 + i].params.at("angle"), 180);
    }
    EXPECT_EQ(all[16].name, "Wipe Right");
    EXPECT_EQ(all[16].params.at("angle"), 0);
    EXPECT_EQ(Transitions::findPreset("t.wipe-left")->params.at("soft"), 2);
    EXPECT_EQ(Transitions::findPreset("t.soft-wipe-left")->params.at("soft"), 160);
    EXPECT_EQ(Transitions::findPreset("t.wipe-diagonal-down")->params,
        (TransitionParams {{"angle", 315}, {"soft", 40}}));
    const TransitionPreset* whip = Transitions::findPreset("t.whip-pan-down");
    ASSERT_NE(whip, nullptr);
    EXPECT_EQ(whip->engine, "whip");
    EXPECT_EQ(whip->category, "Motion");
    EXPECT_EQ(whip->params, (TransitionParams {{"angle", 270}}));
}

TEST(TransitionPresets, CategoriesInFirstAppearanceOrderWithTheirCounts)
{
    std::vector<std::string> order;
    std::map<std::string, int> counts;
    for (const TransitionPreset& p : Transitions::presets()) {
        if (!counts.count(p.category))
            order.push_back(p.category);
        ++counts[p.category];
    }
    EXPECT_EQ(order, (std::vector<std::string> {"Dissolve", "Wipe", "Push", "Slide", "Motion", "Stylized"}));
    EXPECT_EQ(counts,
        (std::map<std::string, int> {
            {"Dissolve", 11}, {"Wipe", 17}, {"Push", 4}, {"Slide", 4}, {"Motion", 9}, {"Stylized", 11}}));
}

TEST(TransitionPresets, FirstDissolveByNameIsCrossDissolve)
{
    for (const TransitionPreset& p : Transitions::presets()) {
        std::string lower;
        for (char c : p.name)
            lower += char(std::tolower(static_cast<unsigned char>(c)));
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
    b.params["r"] = 0.7;
    EXPECT_NE(a, b);
    EXPECT_NE(std::hash<TransitionPreset> {}(a), std::hash<TransitionPreset> {}(b));
}
