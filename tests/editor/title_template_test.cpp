/*
 * Pins down the built-in title templates and the defaults of a template made by hand.
 * TitleTemplate::all() takes a lookup from preset id to effect layers, and the tests pass it a
 * lookup that knows the glow preset, one that knows nothing, and an empty one. Comparing the lists
 * shows which parts are fixed (names, settings, order), which are new on each read (ids) and which
 * depend on the lookup (the effects of the glowing title).
 */
#include "editor/title_template.h"

#include <gtest/gtest.h>

namespace tx {

namespace {

// The two engines differ so that the tests can check the order of the layers as well as their
// number.
QList<EffectInstance> glowLayers()
{
    EffectInstance a;
    a.engine = "glow";
    EffectInstance b;
    b.engine = "bloom";
    return {a, b};
}

TitleTemplate::PresetInstances catalogueWithGlow()
{
    // Any id but the glow preset's gets nullopt, the answer for an unknown preset.
    return [](const QString& id) -> std::optional<QList<EffectInstance>> {
        if (id == TitleTemplate::glowPresetID)
            return glowLayers();
        return std::nullopt;
    };
}

} // namespace

TEST(TitleTemplates, CatalogueHoldsTheEightLooksInOrder)
{
    const QList<TitleTemplate> all = TitleTemplate::all(catalogueWithGlow());
    struct Row {
        const char* name;
        const char* text;
        const char* font;
        double size;
        double weight;
        RGBA color;
        std::int64_t align;
        // Empty stands for no background at all, which does not compare equal to a transparent
        // colour.
        std::optional<RGBA> background;
        double outline;
        double y;
        double duration;
    };
    const Row rows[] = {
        {"Big Title", "BIG TITLE", "Unbounded", 150, 0.9, {1, 1, 1, 1}, 1, std::nullopt, 0, 0, 5},
        {"Glowing Title", "GLOWING TITLE", "Unbounded", 140, 0.9, {1, 0.75, 0.3, 1}, 1, std::nullopt, 0, 0,
            5},
        {"Lower Third", "Name Here\nTitle or role", "Manrope", 54, 0.8, {1, 1, 1, 1}, 0,
            RGBA {0.03, 0.04, 0.07, 0.82}, 0, -360, 5},
        {"Subtitle", "Subtitle text goes here", "Manrope", 48, 0.7, {1, 1, 1, 1}, 1, RGBA {0, 0, 0, 0.6}, 0,
            -420, 5},
        {"Chapter Card", "CHAPTER ONE", "Unbounded", 96, 0.9, {0.03, 0.04, 0.07, 1}, 1,
            RGBA {1, 0.68, 0.18, 1}, 0, 0, 5},
        {"Location Tag", "LOS ANGELES \u00B7 2:14 AM", "Manrope", 40, 0.9, {1, 1, 1, 1}, 0, std::nullopt, 0,
            420, 5},
        {"Credits Line", "Directed by\nYOUR NAME", "Manrope", 64, 0.6, {1, 1, 1, 1}, 1, std::nullopt, 0, 0,
            6},
        {"Outline Title", "OUTLINE", "Unbounded", 160, 0.9, {1, 1, 1, 0}, 1, std::nullopt, 4, 0, 5},
    };
    // The loop indexes both lists up to 7, so a wrong count has to end the test here.
    ASSERT_EQ(all.size(), 8);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(rows[i].name);
        const TitleTemplate& t = all[i];
        EXPECT_EQ(t.name(), QString::fromUtf8(rows[i].name));
        EXPECT_EQ(t.settings().text, QString::fromUtf8(rows[i].text));
        EXPECT_EQ(t.settings().font, QString::fromUtf8(rows[i].font));
        // Numbers are compared exactly, without a tolerance, so even a slight change to a
        // template's value must be made in the table too.
        EXPECT_EQ(t.settings().size, rows[i].size);
        EXPECT_EQ(t.settings().weight, rows[i].weight);
        EXPECT_EQ(t.settings().color, rows[i].color);
        EXPECT_EQ(t.settings().align, rows[i].align);
        EXPECT_EQ(t.settings().background, rows[i].background);
        EXPECT_EQ(t.settings().outline, rows[i].outline);
        // The shadow is the same for the eight looks and therefore has no column in the table.
        EXPECT_EQ(t.settings().shadow, 0.5);
        EXPECT_EQ(t.y(), rows[i].y);
        EXPECT_EQ(t.duration(), rows[i].duration);
        // Only the second look, at index 1, asks for effects and receives the two layers of the
        // lookup.
        EXPECT_EQ(t.effects().size(), i == 1 ? 2 : 0);
    }
    EXPECT_EQ(all[1].effects()[0].engine, "glow");
    EXPECT_EQ(all[1].effects()[1].engine, "bloom");
}

TEST(TitleTemplates, EveryReadMakesNewIdentifiers)
{
    const QList<TitleTemplate> a = TitleTemplate::all(catalogueWithGlow());
    const QList<TitleTemplate> b = TitleTemplate::all(catalogueWithGlow());
    for (int i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].name(), b[i].name());
        EXPECT_EQ(a[i].settings(), b[i].settings());
        // Ids are the one thing expected to differ between two reads, so code must not store a
        // template's id and look for it in a later list.
        EXPECT_NE(a[i].id(), b[i].id());
    }
    // The lookup hands out the same layers twice; each template still gets instances of its own.
    EXPECT_NE(a[1].effects()[0].id, b[1].effects()[0].id);
    EXPECT_NE(a[1].effects()[0].id, a[1].effects()[1].id);
}

TEST(TitleTemplates, MissingGlowPresetLeavesTheGlowingTitlePlain)
{
    const auto empty = [](const QString&) -> std::optional<QList<EffectInstance>> { return std::nullopt; };
    const QList<TitleTemplate> without = TitleTemplate::all(empty);
    const QList<TitleTemplate> with = TitleTemplate::all(catalogueWithGlow());
    ASSERT_EQ(without.size(), 8);
    // The template keeps its place in the list when the preset is unknown; only its effects are
    // gone.
    EXPECT_TRUE(without[1].effects().isEmpty());
    for (int i = 0; i < 8; ++i)
        if (i != 1) {
            EXPECT_EQ(without[i].settings(), with[i].settings());
        }
    // No catalogue at all behaves the same.
    EXPECT_TRUE(TitleTemplate::all(TitleTemplate::PresetInstances {})[1].effects().isEmpty());
}

TEST(TitleTemplates, ConstructorDefaults)
{
    TitleSettings s;
    s.text = "Hi";
    TitleTemplate t("Mine", s);
    EXPECT_EQ(t.y(), 0);
    EXPECT_EQ(t.duration(), 5);
    EXPECT_TRUE(t.effects().isEmpty());
    t.setDuration(3);
    // A negative offset is kept as given; Lower Third and Subtitle in the table rely on such
    // values.
    t.setY(-10);
    EXPECT_EQ(t.duration(), 3);
    EXPECT_EQ(t.y(), -10);
}

} // namespace tx
