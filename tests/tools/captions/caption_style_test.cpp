/*
 * Pins the table of built-in caption looks and the caption modes by exact values, so a change to a
 * look shows up here as a failed number. The tests take a look by identifier and follow it through
 * its line limit, the title settings built for a frame, and the second settings derived from those
 * for the highlighted word. One sweep over the whole table then checks the ranges that a new look
 * has to keep too.
 */
#include "platform/sys/defaults.h"
#include "render/title_fonts.h"
#include "tools/captions/caption_style.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <set>

namespace tx::Captions {
namespace {

TEST(CaptionStyles, LineLimitsOfTheBuiltInLooks)
{
    // A new look needs an entry here as well as a new count below: at() throws for an identifier
    // the map lacks.
    const std::map<QString, int> wide {{"clean", 32}, {"yellow", 26}, {"boxed", 32}, {"tiktok", 18},
        {"karaoke", 28}, {"lower", 36}, {"bigcenter", 14}, {"film", 40}, {"neon", 24}, {"typewriter", 34}};
    ASSERT_EQ(styles().size(), 10);
    for (const Style& s : styles())
        EXPECT_EQ(s.lineLimit({1920, 1080}), wide.at(s.id)) << s.id.toStdString();
    EXPECT_EQ(style("clean").lineLimit({1080, 1920}), 30);
    // Small frames stop at a floor: 100 by 100 still gives the full 14, while 10 by 10 and a frame
    // of zero width both give 8, not 0.
    EXPECT_EQ(style("bigcenter").lineLimit({100, 100}), 14);
    EXPECT_EQ(style("bigcenter").lineLimit({10, 10}), 8);
    EXPECT_EQ(style("clean").lineLimit({0, 1080}), 8);
}

TEST(CaptionStyles, UnknownIdentifiersGiveTheFirstLook)
{
    for (const QString& id : {QStringLiteral("nope"), QString(), QStringLiteral("Clean")})
        EXPECT_EQ(style(id).id, QStringLiteral("clean"));
    EXPECT_EQ(style("neon").name, QStringLiteral("Neon Pink"));
}

TEST(CaptionStyles, LastLookIsKeptUnderItsKey)
{
    Defaults defaults;
    EXPECT_EQ(lastStyleID(defaults), QStringLiteral("clean"));
    setLastStyleID(defaults, "neon");
    EXPECT_EQ(lastStyleID(defaults), QStringLiteral("neon"));
    // Read back through the raw key, because a renamed key would lose the choice users have
    // already stored.
    EXPECT_EQ(defaults.string("tx.captionStyle"), QStringLiteral("neon"));
}

TEST(CaptionStyles, SettingsScaleWithTheShorterSideAndUpperCase)
{
    EXPECT_EQ(style("clean").settings("hi", {1920, 1080}).size, 54);
    EXPECT_EQ(style("clean").settings("hi", {3840, 2160}).size, 108);
    // The portrait frame gives 54 like the landscape one, since 1080 is the shorter side of both;
    // 2160 is twice that and gives 108.
    EXPECT_EQ(style("clean").settings("hi", {1080, 1920}).size, 54);
    EXPECT_EQ(style("tiktok").settings("make it big", {1920, 1080}).text, QStringLiteral("MAKE IT BIG"));
    EXPECT_EQ(style("clean").settings("make it big", {1920, 1080}).text, QStringLiteral("make it big"));
    EXPECT_FALSE(style("clean").settings("x", {1920, 1080}).background);
    EXPECT_EQ(style("lower").settings("x", {1920, 1080}).background, (RGBA {0.03, 0.04, 0.07, 0.82}));
}

TEST(CaptionStyles, HighlightFormsPickContrastingText)
{
    const SizeD frame {1920, 1080};
    const Style& boxed = style("boxed");
    const TitleSettings b = boxed.highlightSettings(boxed.settings("a b", frame));
    EXPECT_EQ(b.color, (RGBA {0.02, 0.02, 0.03, 1}));
    // With a background the highlight colour fills the box at full opacity and the text turns
    // near-black; without one, as for karaoke below, the highlight colours the text itself.
    EXPECT_EQ(b.background, (RGBA {boxed.highlight.r, boxed.highlight.g, boxed.highlight.b, 1}));
    EXPECT_EQ(b.outline, 0);
    EXPECT_EQ(b.shadow, 0);
    const Style& typewriter = style("typewriter");
    EXPECT_EQ(typewriter.highlightSettings(typewriter.settings("a", frame)).color, white);
    const Style& karaoke = style("karaoke");
    const TitleSettings k = karaoke.highlightSettings(karaoke.settings("a", frame));
    EXPECT_EQ(k.color, karaoke.highlight);
    EXPECT_EQ(k.outline, 3);
    EXPECT_FALSE(k.background);
    EXPECT_EQ(k.shadow, 0);
}

bool inUnit(const RGBA& c)
{
    // Both bounds are allowed, and NaN fails because every comparison with it is false.
    return std::ranges::all_of(std::array {c.r, c.g, c.b, c.a}, [](double v) { return v >= 0 && v <= 1; });
}

TEST(CaptionStyles, LooksAreNamedOnceDrawableAndInRange)
{
    std::set<QString> ids;
    for (const Style& s : styles()) {
        SCOPED_TRACE(s.id.toStdString());
        // insert() reports false for an identifier already in the set, which is how duplicates are
        // caught.
        EXPECT_TRUE(ids.insert(s.id).second);
        EXPECT_FALSE(s.id.isEmpty() || s.name.isEmpty());
        // Our two own faces may be missing on a build machine; any other family needs a stand-in.
        EXPECT_TRUE(s.font == u"Unbounded" || s.font == u"Manrope" || TitleFonts::installedFamily(s.font))
            << s.font.toStdString() << " has no installed stand-in";
        EXPECT_TRUE(s.size >= 24 && s.size <= 120);
        EXPECT_TRUE(s.weight > 0 && s.weight <= 1);
        EXPECT_TRUE(s.outline >= 0 && s.outline <= 8 && s.shadow >= 0 && s.shadow <= 1);
        EXPECT_TRUE(s.align >= 0 && s.align <= 2);
        EXPECT_TRUE(s.y > -0.5 && s.y <= 0) << "on the frame, at or below its centre";
        // A look without a background is tested with white in its place, so it passes on its other
        // two colours.
        EXPECT_TRUE(inUnit(s.color) && inUnit(s.highlight) && inUnit(s.background.value_or(white)));
        EXPECT_EQ(s.color.a, 1) << "caption words are opaque";
        EXPECT_NE(s.color, s.highlight) << "the spoken word must stand out";
        EXPECT_GE(s.maxChars, 8);
    }
}

TEST(CaptionModes, RawValuesRoundTripAndOthersGiveNone)
{
    for (Mode m : allModes())
        EXPECT_EQ(modeFromRaw(rawValue(m)), m);
    EXPECT_FALSE(modeFromRaw("Lines"));
    EXPECT_EQ(label(Mode::words), QStringLiteral("One word at a time (pop)"));
}

} // namespace
} // namespace tx::Captions
