/*
 * Exercises a slider that edits a value which may carry keyframes, first as plain rules and then
 * as a live widget. The rules take a keyed value and a local time and return the changed value, so
 * they need no window. The widget tests send mouse events to the track or the diamond, and the
 * setter stores the result and hands it back for display. That round trip lets one test follow a
 * drag through several steps and compare the stored value with what the read-out, track and
 * diamond show.
 */
#include "ui/inspector/keyed_slider.h"

#include "support/scoped_settings.h"
#include "ui/inspector/key_diamond.h"
#include "ui/kit/kit_test_support.h"
#include "ui/kit/row_parts.h"
#include "ui/kit/slider_track.h"

#include <QLabel>
#include <QLocale>
#include <gtest/gtest.h>

namespace tx::test {

namespace {

using Key = Keyframed::Key;

// Each key is a time in seconds, a value and a smooth flag. The cases list keys in time order, and
// comparisons of whole key lists depend on that order.
Keyframed keyed(double base, QList<Key> keys)
{
    Keyframed k(base);
    k.keys = std::move(keys);
    return k;
}

// Without keys the local time of 2.0 has no influence: the result equals a fresh value of 0.8, so
// the drag must not create a first key.
TEST(KeyedSliderRules, DraggingAnUnanimatedValueChangesOnlyTheBase)
{
    const Keyframed k = KeyedSlider::dragged(Keyframed(0.5), 2.0, 0.8);
    EXPECT_EQ(k, Keyframed(0.8));
}

TEST(KeyedSliderRules, DraggingAnAnimatedValueKeysItAtTheLocalTime)
{
    // The base of 0.2 differs from both key values and from the dragged 0.7, so a drag that wrote
    // to the base by mistake would show up.
    const Keyframed animated = keyed(0.2, {{0, 0, true}, {2, 1, false}});
    struct Case {
        const char* name;
        double local;
        QList<Key> keys;
    } cases[] = {
        // Within 0.02 s the key keeps its time and smooth flag and takes the value.
        {"replaces_a_key_0.01_away", 2.01, {{0, 0, true}, {2, 0.7, false}}},
        // 0.03 s lies outside the replacement distance though the diamond counts it as near.
        {"adds_a_key_0.03_away", 2.03, {{0, 0, true}, {2, 1, false}, {2.03, 0.7, true}}},
        {"adds_between_keys", 1.0, {{0, 0, true}, {1.0, 0.7, true}, {2, 1, false}}},
    };
    for (const Case& c : cases) {
        const Keyframed k = KeyedSlider::dragged(animated, c.local, 0.7);
        EXPECT_EQ(k.keys, c.keys) << c.name;
        EXPECT_EQ(k.value, 0.2) << c.name << ": the base is left alone";
        EXPECT_DOUBLE_EQ(k.at(c.local), 0.7) << c.name << ": the curve passes through the dragged value";
    }
    EXPECT_TRUE(animated.hasKey(2.03)) << "the diamond shows the nearby key as present";
}

TEST(KeyedSliderRules, TheDiamondAddsAndRemovesKeys)
{
    struct Case {
        const char* name;
        Keyframed before;
        double local;
        Keyframed after;
    } cases[] = {
        {"first_press_keys_the_base_at_0_and_here", Keyframed(0.5), 2.0,
            keyed(0.5, {{0, 0.5, true}, {2, 0.5, true}})},
        {"first_press_at_0_gives_one_key", Keyframed(0.5), 0.0, keyed(0.5, {{0, 0.5, true}})},
        {"first_press_within_0.02_of_0_gives_one_key", Keyframed(0.5), 0.015, keyed(0.5, {{0, 0.5, true}})},
        {"press_between_keys_keys_the_shown_value", keyed(0, {{0, 0, false}, {2, 1, false}}), 1.0,
            keyed(0, {{0, 0, false}, {1, 0.5, true}, {2, 1, false}})},
        // 2.03 s lies within 0.05 s of the 2 s key: it goes, and the one key left collapses into
        // the base value.
        {"removing_down_to_one_key_collapses", keyed(0.9, {{0, 0.25, true}, {2, 1, true}}), 2.03,
            Keyframed(0.25)},
        {"removing_leaves_two_keys_animated", keyed(0.9, {{0, 0.25, true}, {1, 0.5, true}, {2, 1, true}}),
            1.04, keyed(0.9, {{0, 0.25, true}, {2, 1, true}})},
        {"removing_every_key_keeps_the_base", keyed(0.9, {{1.0, 0.25, true}, {1.04, 0.5, true}}), 1.02,
            Keyframed(0.9)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyedSlider::diamondPressed(c.before, c.local), c.after) << c.name;
}

class KeyedSliderWidget : public ::testing::Test {
protected:
    // A slider whose setter stores the value and shows it again, as a section does.
    void make(const Keyframed& value, double local, double lo = 0, double hi = 1,
        const QString& format = QStringLiteral("%.2f"))
    {
        stored = value;
        slider = std::make_unique<KeyedSlider>(
            QStringLiteral("Opacity"), value, lo, hi, local, Look::studio(),
            [this, local](const Keyframed& k) {
                stored = k;
                sets.append(k);
                // Showing the value again must not call the setter, or this would recurse without
                // end. The local time stays the one given to make(), so successive drag steps act
                // on the same moment.
                slider->setValue(k, local);
            },
            format);
        slider->resize(320, 24);
        slider->show();
    }

    SliderTrack* track() const { return slider->slider(); }

    // The value as its owner would hold it; it starts as the value passed to make().
    Keyframed stored;
    // One entry for each call of the setter, so its size tells how many changes an action caused.
    QList<Keyframed> sets;
    std::unique_ptr<KeyedSlider> slider;
};

TEST_F(KeyedSliderWidget, AMouseDragOnTheSliderHandsEveryPositionToTheSetter)
{
    make(Keyframed(0.5), 2.0);
    const double y = track()->height() / 2.0;
    const QPointF from(track()->xFor(0.5), y);
    const QPointF to(track()->xFor(0.9), y);
    sendMouse(track(), QEvent::MouseButtonPress, from);
    EXPECT_TRUE(sets.isEmpty()) << "a press on the knob moves nothing";
    // The moves land at 0.6, 0.7, 0.8 and 0.9. The press and the release at the last position add
    // no further set, which is why exactly four are expected below.
    for (int i = 1; i <= 4; ++i)
        sendMouse(track(), QEvent::MouseMove, from + (to - from) * (i / 4.0));
    sendMouse(track(), QEvent::MouseButtonRelease, to);
    ASSERT_EQ(sets.size(), 4);
    for (qsizetype i = 1; i < sets.size(); ++i)
        EXPECT_GT(sets[i].value, sets[i - 1].value);
    // Positions are converted to pixels and back, so the result is compared with a tolerance; the
    // clamped bound below is exact.
    EXPECT_NEAR(stored.value, 0.9, 1e-9);
    EXPECT_TRUE(stored.keys.isEmpty());
    EXPECT_EQ(slider->readout()->text(), "0.90");
    EXPECT_DOUBLE_EQ(track()->value(), stored.value);

    // Past the end the value stops at the upper bound; a press on the track jumps there.
    sendMouse(track(), QEvent::MouseButtonPress, QPointF(track()->width() + 40, y));
    sendMouse(track(), QEvent::MouseButtonRelease, QPointF(track()->width() + 40, y));
    EXPECT_EQ(stored.value, 1.0);
    // The knob now stands at 1.0, so this press falls on the bare track and sets the value without
    // any move.
    sendMouse(track(), QEvent::MouseButtonPress, QPointF(track()->xFor(0.25), y));
    sendMouse(track(), QEvent::MouseButtonRelease, QPointF(track()->xFor(0.25), y));
    EXPECT_NEAR(stored.value, 0.25, 1e-9);
}

TEST_F(KeyedSliderWidget, ADragOnAnAnimatedValueKeysTheLocalTime)
{
    make(keyed(0.5, {{0, 0, true}, {4, 1, true}}), 2.0);
    const double y = track()->height() / 2.0;
    sendMouse(track(), QEvent::MouseButtonPress, QPointF(track()->xFor(0.5), y));
    sendMouse(track(), QEvent::MouseMove, QPointF(track()->xFor(0.8), y));
    sendMouse(track(), QEvent::MouseMove, QPointF(track()->xFor(0.1), y));
    sendMouse(track(), QEvent::MouseButtonRelease, QPointF(track()->xFor(0.1), y));
    ASSERT_EQ(stored.keys.size(), 3) << "the second drag step replaces the key the first one made";
    EXPECT_EQ(stored.keys[1].t, 2.0);
    EXPECT_NEAR(stored.keys[1].v, 0.1, 1e-9);
    // The base is untouched, since an animated value takes its changes in the keys.
    EXPECT_EQ(stored.value, 0.5);
}

// Colour and shape carry separate facts: the accent colour says the value has keys, the filled
// symbol says one of them is at the local time.
TEST_F(KeyedSliderWidget, TheDiamondShowsWhetherTheValueIsAnimatedAndKeyedHere)
{
    make(Keyframed(0.5), 2.0);
    KeyDiamond* diamond = slider->diamond();
    EXPECT_EQ(diamond->accessibleName(), "Keyframe for Opacity");
    struct Expect {
        const char* symbol;
        QColor color;
        const char* tooltip;
    };
    const Look& look = Look::studio();
    auto check = [&](const Expect& e, const char* when) {
        EXPECT_EQ(diamond->symbol(), e.symbol) << when;
        EXPECT_EQ(diamond->color(), e.color) << when;
        EXPECT_EQ(diamond->toolTip(), e.tooltip) << when;
    };
    check({"diamond", look.muted, "Animate: add a keyframe here"}, "unanimated");

    click(diamond, QPointF(diamond->width() / 2.0, diamond->height() / 2.0));
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(stored, keyed(0.5, {{0, 0.5, true}, {2, 0.5, true}}));
    check({"diamond.fill", look.accent, "Remove this keyframe"}, "keyed here");

    // At 3.0 s the nearest key is a full second away, so the diamond turns hollow but keeps the
    // accent colour.
    slider->setValue(stored, 3.0);
    check({"diamond", look.accent, "Add a keyframe at the playhead"}, "keyed elsewhere");
    EXPECT_EQ(sets.size(), 1) << "showing a value never calls the setter";
}

TEST_F(KeyedSliderWidget, TheReadOutUsesTheFormatInTheCLocale)
{
    // German writes a decimal comma, so a read-out formatted with the default locale would fail
    // here. The switch has to stay in scope for the whole loop.
    const test::LocaleSwitch german(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        const char* format;
        double value;
        const char* text;
    } cases[] = {
        {"%.0f", 12.6, "13"}, {"%.0f°", -45.4, "-45°"}, {"%.2f", 0.505, "0.51"}, {"%.2f", 1234.5, "1234.50"}};
    for (const Case& c : cases) {
        // The range is wide enough that none of the values is clamped before it is formatted.
        make(Keyframed(c.value), 0, -2000, 2000, QString::fromUtf8(c.format));
        EXPECT_EQ(slider->readout()->text(), QString::fromUtf8(c.text)) << c.format;
        EXPECT_EQ(RowParts::printf(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.text));
    }
}

TEST_F(KeyedSliderWidget, TheSliderShowsTheValueAtTheLocalTime)
{
    make(keyed(0, {{0, 0, false}, {2, 1, false}}), 1.5);
    EXPECT_DOUBLE_EQ(slider->shown(), 0.75);
    EXPECT_DOUBLE_EQ(track()->value(), 0.75);
    EXPECT_EQ(slider->readout()->text(), "0.75");
    // Passing the same value with a new time is how a playhead move reaches the slider.
    slider->setValue(slider->value(), 0.5);
    EXPECT_EQ(slider->readout()->text(), "0.25");
}

} // namespace

} // namespace tx::test
