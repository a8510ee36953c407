/*
 * Checks how a look is found by id, how custom themes join the built-in list, and how colours
 * convert between numbers and QColor. Look::named() falls back to studio for an id it does not
 * know, so a stale id still gives a usable look. The later tests pin the exact colours a custom
 * theme derives from its few stored ones, and the form of a fresh theme id.
 */
#include "ui/theme/custom_theme.h"
#include "ui/theme/hex_color.h"
#include "ui/theme/look.h"

#include <gtest/gtest.h>

namespace tx {

namespace {

struct NamedCase {
    const char* label;
    QString id;
    QString expectedId;
};

class NamedLookup : public ::testing::TestWithParam<NamedCase> { };

TEST_P(NamedLookup, FindsTheFirstLookWithThatExactId)
{
    EXPECT_EQ(Look::named(GetParam().id, {}).id, GetParam().expectedId);
}

// Ids match exactly, case included. "goldRush" and "roseGold" name functions of Look, while the
// ids are "gold" and "rose", so the function names fall back to studio.
INSTANTIATE_TEST_SUITE_P(Ids, NamedLookup,
    ::testing::Values(NamedCase {"empty", "", "studio"}, NamedCase {"wrongCase", "Studio", "studio"},
        NamedCase {"unknown", "nothing", "studio"}, NamedCase {"carbon", "carbon", "carbon"},
        NamedCase {"gold", "gold", "gold"}, NamedCase {"rose", "rose", "rose"},
        NamedCase {"memberNameGoldRush", "goldRush", "studio"},
        NamedCase {"memberNameRoseGold", "roseGold", "studio"}, NamedCase {"rainbow", "rainbow", "rainbow"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Looks, BuiltInListRunsStudioToArcticWithoutRainbow)
{
    const QList<Look>& list = Look::builtIn();
    ASSERT_EQ(list.size(), 12);
    EXPECT_EQ(list.front().id, "studio");
    EXPECT_EQ(list.back().id, "arctic");
    EXPECT_EQ(Look::all({}), list);
    // Rainbow is missing from the list but is still found by its id.
    EXPECT_EQ(Look::named("rainbow", {}).name, "Zephyrn Rainbow");
    EXPECT_EQ(Look::named("gold", {}).name, "Gold Rush");
    EXPECT_TRUE(Look::carbonLook().carbon);
    EXPECT_FALSE(Look::arctic().dark);
    EXPECT_EQ(Look::arctic().keyTop, Look::c(0xFFFFFF));
}

TEST(Looks, UserThemesFollowTheBuiltInsAndNeverShadowThem)
{
    // This theme takes a built-in id on purpose. It is still listed, at index 12 right after the
    // built-ins, but a lookup of "carbon" must reach the built-in first.
    CustomTheme shadow;
    shadow.id = "carbon";
    shadow.name = "Fake Carbon";
    CustomTheme mine;
    mine.name = "Mine";
    const QList<CustomTheme> customs {shadow, mine};

    const QList<Look> all = Look::all(customs);
    // Twelve built-ins and two custom themes.
    ASSERT_EQ(all.size(), 14);
    EXPECT_EQ(all[12].name, "Fake Carbon");
    EXPECT_EQ(all[13].id, mine.id);
    for (const Look& l : all)
        EXPECT_NE(l.id, "rainbow");
    EXPECT_EQ(Look::named("carbon", customs), Look::carbonLook());
    EXPECT_EQ(Look::named(mine.id, customs).name, "Mine");

    // The selected theme deleted: its id is left in the defaults and the lookup falls back.
    EXPECT_EQ(Look::named(mine.id, {}), Look::studio());
}

TEST(Looks, ColourNumbersIgnoreTheTopByteAndTakeAnOpacity)
{
    // The top byte would be alpha in an ARGB number. Here it is dropped, and opacity comes only
    // through the second argument.
    EXPECT_EQ(Look::c(0xFF2F7FB8), Look::c(0x2F7FB8));
    EXPECT_EQ(Look::c(0x012F7FB8), Look::c(0x2F7FB8));
    const QColor half = Look::c(0x000000, 0.5);
    EXPECT_EQ(half.red(), 0);
    EXPECT_NEAR(half.alphaF(), 0.5, 1e-3);
    const QColor c = Look::c(0x2F7FB8);
    EXPECT_EQ(c.red(), 0x2F);
    EXPECT_EQ(c.green(), 0x7F);
    EXPECT_EQ(c.blue(), 0xB8);
}

TEST(Looks, EveryColourConvertsBackToItsNumber)
{
    QList<Look> looks = Look::builtIn();
    // The built-in list leaves rainbow out, so it is added by hand to have its colours checked
    // too.
    looks.append(Look::rainbow());
    for (const Look& l : looks) {
        for (const QColor& c :
            {l.bg, l.panelTop, l.panelBottom, l.well, l.line, l.text, l.soft, l.muted, l.accent, l.accent2,
                l.video, l.audio, l.title, l.solid, l.lcd, l.lcdGlass, l.keyTop, l.keyBottom})
            EXPECT_EQ(Look::c(HexColor::from(c)), c) << l.id.toStdString();
    }
    EXPECT_EQ(HexColor::from(Look::studio().accent), 0xFFAE2Eu);
    EXPECT_EQ(HexColor::from(Look::arctic().lcdGlass), 0xEAF3FFu);
}

// Equality must count the dark flag, or two looks with the same colours would pass for one.
TEST(Looks, LooksDifferingOnlyInDarkAreUnequal)
{
    Look light = Look::studio();
    light.dark = false;
    EXPECT_NE(light, Look::studio());
    Look copy = Look::studio();
    EXPECT_EQ(copy, Look::studio());
}

TEST(Looks, CustomThemeDerivesItsLookByMixing)
{
    CustomTheme dark;
    const Look d = dark.look();
    // The theme has its default colours, so each number below is fixed by the mixing weights and
    // the rounding. Changing either breaks these values.
    EXPECT_EQ(HexColor::from(d.panelBottom), 0x121723u);
    EXPECT_EQ(HexColor::from(d.well), 0x05070Du);
    EXPECT_EQ(HexColor::from(d.line), 0x343A48u);
    EXPECT_EQ(HexColor::from(d.soft), 0xC8CCD4u);
    EXPECT_EQ(HexColor::from(d.muted), 0x959AA4u);
    EXPECT_EQ(HexColor::from(d.lcdGlass), 0x191105u);
    EXPECT_TRUE(d.dark);

    CustomTheme light = dark;
    light.light = true;
    const Look l = light.look();
    // The light well fits the default background 0x070A12 moved three tenths towards white: red 7
    // + 248 × 0.3 = 81.4 gives 0x51. The dark well above fits the same step towards black: 7 × 0.7
    // = 4.9 gives 0x05.
    EXPECT_EQ(HexColor::from(l.well), 0x515459u);
    EXPECT_EQ(HexColor::from(l.lcdGlass), 0xFFF7EAu);
    EXPECT_EQ(l.keyTop, Look::c(0xFFFFFF));
    EXPECT_EQ(l.keyBottom, Look::c(0xDDE2E9));
    EXPECT_FALSE(l.dark);

    // Half of 255 is 127.5, which rounds up to 128, or 0x80.
    EXPECT_EQ(HexColor::mix(0x000000, 0xFFFFFF, 0.5), 0x808080u);
    // At weight 0 the first colour comes back, without its top byte.
    EXPECT_EQ(HexColor::mix(0xFF000000, 0x00FFFFFF, 0), 0u);
}

TEST(Looks, FreshThemeIdsAreCustomAndEightLowerHexDigits)
{
    const QString a = CustomTheme::freshId();
    const QString b = CustomTheme::freshId();
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith("custom-"));
    // Seven characters of prefix and eight digits.
    EXPECT_EQ(a.size(), 15);
    for (QChar ch : a.mid(7))
        EXPECT_TRUE((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f')) << a.toStdString();
}

} // namespace

} // namespace tx
