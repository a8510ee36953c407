// The studio control strip: the play key follows playback, the loop and mixer keys their flags,
// every key calls its one operation, and a long status never pushes the keys out.
#include "ui/mixer/studio_control_strip.h"

#include "platform/sys/defaults.h"
#include "support/editor_fixture.h"
#include "ui/kit/key.h"
#include "ui/theme/look.h"
#include "ui/theme/settings_hub.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace tx::test {

namespace {

// Keeps a visible strip and counts the calls that reach its services. The docked flag lives in
// settings shared by the whole process, so it has to be cleared after each test.
class StudioStrip : public EditOps {
protected:
    void SetUp() override
    {
        EditOps::SetUp();
        Project p = sample();
        load(p);
        StudioControlStrip::Services services;
        services.timecode = [] { return new QLabel(QStringLiteral("00:00:00:00")); };
        // Takes the role of the mixer's owner: it writes the inverted setting and never touches
        // the key. A key that changes its light has therefore picked up the setting itself.
        services.toggleMixer = [this] {
            ++toggles;
            SettingsHub::shared().defaults().setBool(
                StudioControlStrip::mixerDockedKey, !StudioControlStrip::mixerDocked());
        };
        services.bringAllForward = [this] { ++forward; };
        services.arrangeStudio = [this] { ++arranged; };
        strip = std::make_unique<StudioControlStrip>(*model, Look::studio(), services);
        // The strip must be shown, because a child of a hidden widget never counts as visible. The
        // width of 1200 is the room the long status test has to fit into.
        strip->resize(1200, 60);
        strip->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The strip goes first, while the settings and counters it uses are intact. Removing the
        // flag then lets the next test start from the unset state, which reads as docked.
        strip.reset();
        SettingsHub::shared().defaults().remove(StudioControlStrip::mixerDockedKey);
    }
    // Finds a key by its icon, since most keys have no title. Gives the first match, or null when
    // there is none.
    Key* keyWith(const QString& symbol) const
    {
        for (Key* k : strip->keys())
            if (k->iconName() == symbol)
                return k;
        return nullptr;
    }

    std::unique_ptr<StudioControlStrip> strip;
    int toggles = 0, forward = 0, arranged = 0;
};

TEST_F(StudioStrip, KeysShowTheTransportAndCallTheirOperations)
{
    const QList<Key*> keys = strip->keys();
    ASSERT_EQ(keys.size(), 10);
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(keys[i]->title().isEmpty()) << i;
    EXPECT_EQ(strip->mixerKey()->title(), QStringLiteral("Mixer"));
    EXPECT_EQ(
        keyWith(QStringLiteral("backward.frame.fill"))->toolTip(), QStringLiteral("Back one frame (←)"));

    // Play and pause are two keys of which one is shown at a time, and the model's playing state
    // decides which.
    EXPECT_TRUE(strip->playKey()->isVisible());
    EXPECT_FALSE(strip->pauseKey()->isVisible());
    strip->playKey()->click();
    EXPECT_TRUE(model->playing());
    EXPECT_TRUE(strip->pauseKey()->isVisible());
    EXPECT_TRUE(strip->pauseKey()->lit());
    EXPECT_FALSE(strip->playKey()->isVisible());
    strip->pauseKey()->click();
    EXPECT_FALSE(model->playing());
    EXPECT_TRUE(strip->playKey()->isVisible());

    // The loop key follows the flag however it is set, and writes no status.
    model->setLoop(true);
    EXPECT_TRUE(strip->loopKey()->lit());
    // Taken after the flag was set through the model, so a message written by the click itself
    // would show as a difference.
    const QString status = model->status();
    strip->loopKey()->click();
    EXPECT_FALSE(model->loop());
    EXPECT_FALSE(strip->loopKey()->lit());
    EXPECT_EQ(model->status(), status);

    // These two have no accessor of their own; the counters then show that each click ran its own
    // service once.
    keyWith(QStringLiteral("macwindow.on.rectangle"))->click();
    keyWith(QStringLiteral("rectangle.3.group"))->click();
    EXPECT_EQ(forward, 1);
    EXPECT_EQ(arranged, 1);
}

TEST_F(StudioStrip, TheMixerKeyInvertsTheDockedSettingAndShowsIt)
{
    EXPECT_TRUE(strip->mixerKey()->lit()) << "docked unless set otherwise";
    // The first click turns the unset, docked state into a stored false, and the second click
    // turns it back to true.
    strip->mixerKey()->click();
    EXPECT_EQ(toggles, 1);
    EXPECT_FALSE(StudioControlStrip::mixerDocked());
    EXPECT_FALSE(strip->mixerKey()->lit());
    strip->mixerKey()->click();
    EXPECT_TRUE(strip->mixerKey()->lit());
}

// The setting changed elsewhere while the strip was hidden (the compact timeline's own Mixer key,
// the first start making room): shown again, the key reads it.
TEST_F(StudioStrip, ShownAgainTheMixerKeyReadsTheSettingAsItIs)
{
    ASSERT_TRUE(strip->mixerKey()->lit());
    strip->hide();
    SettingsHub::shared().defaults().setBool(StudioControlStrip::mixerDockedKey, false);
    strip->show();
    // No events are processed after the show, so the key has to read the setting while the strip
    // is being shown.
    EXPECT_FALSE(strip->mixerKey()->lit());
}

TEST_F(StudioStrip, ALongStatusIsCutAndLeavesTheKeysInTheStrip)
{
    model->setStatus(QString(400, QLatin1Char('x')));
    // Lets pending layout work finish before widths are measured.
    QApplication::processEvents();
    // 0x2026 is the ellipsis, which marks the text as cut rather than merely clipped.
    EXPECT_TRUE(strip->status()->text().endsWith(QChar(0x2026)));
    EXPECT_LE(strip->status()->width(), strip->width());
    for (Key* k : {strip->mixerKey(), keyWith(QStringLiteral("rectangle.3.group"))})
        EXPECT_LE(k->geometry().right(), strip->width()) << k->title().toStdString();
}

} // namespace

} // namespace tx::test
