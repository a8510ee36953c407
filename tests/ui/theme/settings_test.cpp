/*
 * Checks that the hub stores each setting under its key and announces that key, and that the
 * rainbow toggle swaps the look while remembering the one before. The hub reads through to the
 * defaults, so tests can plant values there directly and see how missing or mistyped ones are
 * taken. The toggle is tested twice over: through the hub and its stored keys, and through
 * nextLook(), which works out the same step from plain values.
 */
#include "platform/sys/defaults.h"
#include "ui/theme/secret_codes.h"
#include "ui/theme/settings_hub.h"

#include <gtest/gtest.h>

namespace tx {

TEST(SettingsHub, EveryWriteIsStoredAndAnnounced)
{
    Defaults defaults;
    SettingsHub hub(defaults);
    QStringList keys;
    QObject::connect(&hub, &SettingsHub::changed, [&](const QString& key) { keys << key; });

    EXPECT_EQ(hub.lookId(), "studio");
    EXPECT_DOUBLE_EQ(hub.panelBrightness(), 0);
    EXPECT_DOUBLE_EQ(hub.panelContrast(), 1);
    EXPECT_DOUBLE_EQ(hub.uiScale(), 1);

    hub.setLookId("carbon");
    hub.setUiScale(1.3);
    hub.setPanelBrightness(0.1);
    // Zero is a real contrast and must read back as 0, not be taken for a missing value and turned
    // into the default 1.
    hub.setPanelContrast(0);
    // One announcement for each write, in the order of the writes.
    EXPECT_EQ(keys, QStringList({"look", "tx.uiScale", "tx.panelBrightness", "tx.panelContrast"}));
    EXPECT_EQ(hub.look(), Look::carbonLook());
    EXPECT_EQ(defaults.string("look"), "carbon");
    EXPECT_DOUBLE_EQ(hub.uiScale(), 1.3);
    EXPECT_DOUBLE_EQ(hub.panelContrast(), 0);

    // Text where a number belongs counts as no value, so the hub gives its default.
    defaults.setString("tx.panelContrast", "high");
    EXPECT_DOUBLE_EQ(hub.panelContrast(), 1);
}

namespace {

struct ToggleCase {
    const char* label;
    std::optional<QString> look; // stored "look"; none: absent
    std::optional<QString> saved; // stored "tx.lookBeforeRainbow"
    QString expectedLook;
    std::optional<QString> expectedSaved;
    bool expectedOn;
};

class RainbowToggle : public ::testing::TestWithParam<ToggleCase> { };

TEST_P(RainbowToggle, FlipsTheLookAndTheRememberedOne)
{
    const ToggleCase& c = GetParam();
    Defaults defaults;
    SettingsHub hub(defaults);
    if (c.look)
        defaults.setString("look", *c.look);
    if (c.saved)
        defaults.setString("tx.lookBeforeRainbow", *c.saved);
    // Connected after the starting values are planted, so that the list holds only what the toggle
    // announces.
    QStringList keys;
    QObject::connect(&hub, &SettingsHub::changed, [&](const QString& key) { keys << key; });

    EXPECT_EQ(SecretCodes::toggleRainbow(hub), c.expectedOn);
    EXPECT_EQ(defaults.string("look"), c.expectedLook);
    EXPECT_EQ(defaults.string("tx.lookBeforeRainbow"), c.expectedSaved);
    // Only the last key is checked: whatever else the toggle announces, the look comes at the end.
    EXPECT_EQ(keys.last(), "look");
    // An absent look counts as studio, as it does in the hub.
    EXPECT_EQ(SecretCodes::nextLook(c.look.value_or("studio"), c.saved),
        (SecretCodes::NextLook {c.expectedLook, c.expectedSaved, c.expectedOn}));
}

// Turning rainbow on overwrites a leftover remembered look: "ice" replaces "carbon". Turning it
// off restores the remembered id as it stands, even when no theme with that id exists, and goes to
// studio when nothing was remembered.
INSTANTIATE_TEST_SUITE_P(States, RainbowToggle,
    ::testing::Values(ToggleCase {"freshOn", std::nullopt, std::nullopt, "rainbow", "studio", true},
        ToggleCase {"carbonOn", "carbon", std::nullopt, "rainbow", "carbon", true},
        ToggleCase {"backToCarbon", "rainbow", "carbon", "carbon", std::nullopt, false},
        ToggleCase {"offWithoutRemembered", "rainbow", std::nullopt, "studio", std::nullopt, false},
        ToggleCase {"leftoverOverwritten", "ice", "carbon", "rainbow", "ice", true},
        ToggleCase {
            "deletedThemeRestored", "rainbow", "custom-0badf00d", "custom-0badf00d", std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(RainbowToggle, OnAndOffFromFreshSettingsRemovesTheRememberedKey)
{
    Defaults defaults;
    SettingsHub hub(defaults);
    EXPECT_TRUE(SecretCodes::toggleRainbow(hub));
    EXPECT_EQ(hub.look(), Look::rainbow());
    EXPECT_FALSE(SecretCodes::toggleRainbow(hub));
    // The look was absent at the start but ends up stored as "studio". Only the remembered key
    // goes away again.
    EXPECT_EQ(defaults.string("look"), "studio");
    EXPECT_FALSE(defaults.contains("tx.lookBeforeRainbow"));
}

} // namespace

} // namespace tx
