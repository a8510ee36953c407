/*
 * Checks that font sizes follow the scale kept in the defaults and that the body, lcd and display
 * faces resolve to the expected families. TFonts takes no store as an argument and reads the
 * process-wide one, so the fixture clears the scale key before and after each test. The specs
 * carry the plain computed size, and the QFont made from one must be usable whatever that size is.
 */
#include "platform/sys/defaults.h"
#include "ui/theme/settings_hub.h"
#include "ui/theme/tfonts.h"

#include <QFontInfo>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tx {

namespace {

// The fonts read the process-wide store; each test starts from an empty one.
class Fonts : public ::testing::Test {
protected:
    void SetUp() override
    {
        Defaults::standard().remove(SettingsHub::scaleKey);
        TFonts::registerFonts();
    }
    // Without this the last stored scale would stay in the shared store for later tests in the
    // same process.
    void TearDown() override { Defaults::standard().remove(SettingsHub::scaleKey); }
};

struct ScaleCase {
    const char* label;
    nlohmann::json stored; // null: absent
    double expectedPx; // of body(12)
};

class FontScale : public Fonts, public ::testing::WithParamInterface<ScaleCase> { };

TEST_P(FontScale, BodySizeIsTheSizeTimesTheStoredScale)
{
    // A null case leaves the key absent, which differs from storing a null under it.
    if (!GetParam().stored.is_null())
        Defaults::standard().setValue(SettingsHub::scaleKey, GetParam().stored);
    const FontSpec effectDef = TFonts::bodySpec(12);
    EXPECT_DOUBLE_EQ(effectDef.px, GetParam().expectedPx);
    EXPECT_EQ(effectDef.family, "Manrope");
    // The QFont is always usable, whatever the stored number.
    EXPECT_GT(effectDef.font().pointSizeF(), 0);
}

// Text and booleans are not numbers, so the scale stays 1 and 12 stays 12. Zero and negative
// numbers are taken as they are: 12 × -1 gives -12, with no lower limit applied to the spec.
INSTANTIATE_TEST_SUITE_P(Scales, FontScale,
    ::testing::Values(ScaleCase {"absent", nullptr, 12}, ScaleCase {"large", 1.15, 12 * 1.15},
        ScaleCase {"notANumber", "abc", 12}, ScaleCase {"zero", 0, 0}, ScaleCase {"negative", -1, -12},
        ScaleCase {"boolean", true, 12}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Fonts, BodyAtLargeScaleIs13Point8)
{
    Defaults::standard().setNumber(SettingsHub::scaleKey, 1.15);
    // 12 × 1.15 is 13.8 only up to floating-point rounding, so a small tolerance is allowed.
    EXPECT_NEAR(TFonts::bodySpec(12).px, 13.8, 1e-12);
    Defaults::standard().setNumber(SettingsHub::scaleKey, -1);
    EXPECT_DOUBLE_EQ(TFonts::bodySpec(1).px, -1);
}

TEST_F(Fonts, FacesResolveToTheInstalledFamilies)
{
    // Pinned families keep offscreen renders the same on every machine with the dependencies.
    EXPECT_EQ(QFontInfo(TFonts::body(12)).family(), "Manrope");
    EXPECT_EQ(QFontInfo(TFonts::lcd(12)).family(), "DejaVu Sans Mono");
    EXPECT_TRUE(QFontInfo(TFonts::lcd(12)).bold());
    EXPECT_EQ(QFontInfo(TFonts::display(12)).family(), "Unbounded");

    const FontSpec lcd = TFonts::lcdSpec(18);
    EXPECT_TRUE(lcd.mono);
    EXPECT_EQ(lcd.weight, QFont::Bold);
    EXPECT_EQ(TFonts::displaySpec(10).weight, QFont::ExtraBold);
}

TEST_F(Fonts, RegisteringTwiceOrFromAMissingFolderIsQuiet)
{
    TFonts::registerFonts();
    // Neither a missing folder nor an empty path may undo the registration already made. The
    // family check below would then fail.
    TFonts::registerFonts(QStringLiteral("/nonexistent/fonts"));
    TFonts::registerFonts(QString());
    EXPECT_EQ(QFontInfo(TFonts::display(12)).family(), "Unbounded");
}

} // namespace

} // namespace tx
