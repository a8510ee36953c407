/*
 * Operates the compositing section with the mouse: blend mode, green and blue keyer, mask and mask
 * style. The section sits inside a full ClipAdjustments panel, which passes model changes on, so
 * the tests read widgets right after a press or an update with no refresh call in between. Presses
 * and slides go in through the widgets and results are read from the model with current(); other
 * steps change the model and check that the widgets follow. File panels and the colour panel are
 * answered by fakes, whose records show what was asked for.
 */
#include "ui/inspector/composite_section.h"

#include "editor/dialog_fakes.h"
#include "inspector_fixture.h"
#include "ui/inspector/clip_adjustments.h"
#include "ui/inspector/color_well.h"
#include "ui/inspector/key_diamond.h"
#include "ui/inspector/keyed_slider.h"
#include "ui/inspector/mask_style_controls.h"
#include "ui/inspector/segmented.h"
#include "ui/kit/kit_test_support.h"
#include "ui/kit/slider_track.h"
#include "ui/kit/value_row.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <gtest/gtest.h>

namespace tx::test {

namespace {

class CompositeSectionTest : public InspectorFixture {
protected:
    void SetUp() override
    {
        // Set before the base SetUp so that the fakes are in place from the beginning; the
        // background test later counts the panels they were asked to open.
        hooks.dialogs = &dialogs;
        InspectorFixture::SetUp();
        Project p;
        p.tracks[2].clips = {makeClip(QStringLiteral("Green"), 2, 6)};
        load(p);
        id = clips(2)[0].id;
        adjustments
            = std::make_unique<ClipAdjustments>(*model, *model->clip(id), Look::studio(), fakeHosts());
        adjustments->resize(340, 1400);
        adjustments->show();
        // Delivers the events posted during construction, such as layout requests, so that widgets
        // have their sizes before press() and slide() work out click points from them.
        QCoreApplication::sendPostedEvents();
    }
    // The panel is built on *model, so it goes before the members of the base fixtures.
    void TearDown() override { adjustments.reset(); }

    CompositeSection* section() const
    {
        // The cast yields null if the panel holds another kind of widget under this key, which the
        // first test asserts against.
        return qobject_cast<CompositeSection*>(adjustments->section(ClipAdjustments::Section::composite));
    }
    Clip current() const { return *model->clip(id); }
    // The overload is picked by the static type of the pointer: a QCheckBox* goes to the one
    // below, which clicks near the left edge, while other buttons are clicked in the centre.
    static void press(QAbstractButton* b)
    {
        tx::test::click(b, QPointF(b->width() / 2.0, b->height() / 2.0));
    }
    // A click on a check box's box (its row may be far wider than its text).
    static void press(QCheckBox* b) { tx::test::click(b, QPointF(8, b->height() / 2.0)); }
    // Shown as far as the section goes (the section itself is on screen).
    bool shown(QWidget* w) const { return w->isVisibleTo(section()); }
    // Moves a plain row's slider to v with the mouse.
    static void slide(ValueRow* row, double v)
    {
        SliderTrack* t = row->slider();
        // xFor turns the value into a position on the track, so a press and release at that point
        // set v without a drag.
        const QPointF at(t->xFor(v), t->height() / 2.0);
        sendMouse(t, QEvent::MouseButtonPress, at);
        sendMouse(t, QEvent::MouseButtonRelease, at);
    }

    FakeDialogs dialogs;
    QUuid id;
    std::unique_ptr<ClipAdjustments> adjustments;
};

TEST_F(CompositeSectionTest, TheBlendPickerOffersTheTwentyThreeModesInOrder)
{
    CompositeSection* s = section();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->title(), "Compositing");
    QComboBox* blend = s->blend();
    ASSERT_EQ(blend->count(), 23);
    EXPECT_EQ(blend->itemText(0), "Normal");
    EXPECT_EQ(blend->itemText(22), "Luminosity");
    for (int i = 0; i < 23; ++i)
        EXPECT_EQ(blend->itemText(i), label(allBlendModes()[i]));
    EXPECT_EQ(blend->currentText(), "Normal");

    blend->setCurrentIndex(3);
    // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the signal is
    // sent by hand to act as the user picking the entry.
    emit blend->activated(3);
    EXPECT_EQ(current().blend, allBlendModes()[3]);
    (void)model->update(id, [](Clip& c) { c.blend = BlendMode::luminosity; });
    EXPECT_EQ(blend->currentText(), "Luminosity");
}

TEST_F(CompositeSectionTest, TheKeyerRowsFollowTheKeyAndItsMode)
{
    CompositeSection* s = section();
    EXPECT_EQ(s->keyer()->text(), "Keyer (green / blue screen)");
    EXPECT_FALSE(s->keyer()->isChecked());
    EXPECT_FALSE(shown(s->keyerRows())) << "key off: only the toggle";

    press(s->keyer());
    ASSERT_TRUE(current().key.enabled);
    EXPECT_TRUE(shown(s->keyerRows()));
    EXPECT_TRUE(shown(s->chromaRows()));
    EXPECT_FALSE(shown(s->lumaRows()));
    EXPECT_EQ(s->keyMode()->index(), 0);
    for (const char* label : {"Key color", "Tolerance", "Softness", "Spill removal"})
        EXPECT_TRUE(shown(s->row(QString::fromLatin1(label)))) << label;
    EXPECT_EQ(s->row("Key color")->readoutText(), "120.00");
    EXPECT_EQ(s->row("Tolerance")->slider()->lo(), 0.02);
    EXPECT_EQ(s->row("Tolerance")->slider()->hi(), 0.6);

    // "Blue screen" changes the hue and nothing else.
    (void)model->update(id, [](Clip& c) { c.key.tolerance = 0.3; });
    // Copied after the tolerance became 0.3. With just the hue set to 225, comparing the whole
    // struct shows that the preset button leaves the tolerance and the other values alone.
    KeySettings expected = current().key;
    press(s->blueScreen());
    expected.hue = 225;
    EXPECT_EQ(current().key, expected);
    EXPECT_EQ(s->row("Key color")->readoutText(), "225.00");
    press(s->greenScreen());
    EXPECT_EQ(current().key.hue, 120);

    // Luma mode shows only its two rows; the chroma values stay stored.
    slide(s->row("Spill removal"), 0.25);
    // Copied while the hue is 120 and the spill 0.25, to be compared once luma mode has hidden the
    // rows for both.
    const KeySettings chroma = current().key;
    press(s->keyMode()->button(1));
    EXPECT_EQ(current().key.mode, KeySettings::Mode::luma);
    EXPECT_FALSE(shown(s->chromaRows()));
    EXPECT_TRUE(shown(s->row("Low")));
    EXPECT_TRUE(shown(s->row("High")));
    EXPECT_EQ(current().key.hue, chroma.hue);
    EXPECT_NEAR(current().key.spill, 0.25, 1e-9);

    // Off and on again: every value as it was.
    const KeySettings before = current().key;
    // The first press switches the key off and the second on again, so the comparison with before
    // includes the enabled flag as well as the luma mode.
    press(s->keyer());
    EXPECT_FALSE(shown(s->keyerRows()));
    press(s->keyer());
    EXPECT_EQ(current().key, before);
    EXPECT_EQ(s->keyMode()->index(), 1);
}

TEST_F(CompositeSectionTest, TheMaskRowsSurviveOffAndOn)
{
    CompositeSection* s = section();
    EXPECT_FALSE(shown(s->maskRows()));
    press(s->mask());
    ASSERT_TRUE(current().mask.enabled);
    ASSERT_TRUE(shown(s->maskRows()));
    // Slider ranges and default read-outs. The centre runs from 0 to 1, while width and height may
    // reach 1.5 but not fall below 0.02.
    const struct {
        const char* label;
        double lo, hi;
        const char* shown;
    } rows[] = {{"Center X", 0, 1, "0.50"}, {"Center Y", 0, 1, "0.50"}, {"Width", 0.02, 1.5, "0.60"},
        {"Height", 0.02, 1.5, "0.60"}};
    for (const auto& r : rows) {
        KeyedSlider* k = s->maskSlider(QString::fromLatin1(r.label));
        ASSERT_NE(k, nullptr) << r.label;
        EXPECT_EQ(k->slider()->lo(), r.lo) << r.label;
        EXPECT_EQ(k->slider()->hi(), r.hi) << r.label;
        EXPECT_EQ(k->readoutText(), r.shown) << r.label;
    }
    EXPECT_EQ(s->row("Feather")->readoutText(), "30.00");
    EXPECT_EQ(s->row("Feather")->slider()->hi(), 200);

    press(s->maskShape()->button(1));
    slide(s->row("Feather"), 50);
    press(s->invert());
    SliderTrack* width = s->maskSlider("Width")->slider();
    // Clicks the width track at 1.0 with the same press and release that slide() uses for plain
    // rows.
    sendMouse(width, QEvent::MouseButtonPress, QPointF(width->xFor(1.0), width->height() / 2.0));
    sendMouse(width, QEvent::MouseButtonRelease, QPointF(width->xFor(1.0), width->height() / 2.0));
    // Shape, feather, inversion and width all differ from their defaults by now, so a mask that
    // was reset when switched back on would fail the comparison below.
    const MaskSettings before = current().mask;
    EXPECT_EQ(before.shape, MaskSettings::Shape::ellipse);
    EXPECT_TRUE(before.invert);
    EXPECT_NEAR(before.feather, 50, 1e-9);
    EXPECT_NEAR(before.w.value, 1.0, 1e-9);

    press(s->mask());
    EXPECT_FALSE(shown(s->maskRows()));
    press(s->mask());
    EXPECT_EQ(current().mask, before);
    EXPECT_EQ(s->maskShape()->index(), 1);
    EXPECT_TRUE(s->invert()->isChecked());
}

TEST_F(CompositeSectionTest, MaskSlidersKeyAtTheClipLocalTime)
{
    (void)model->update(id, [](Clip& c) { c.mask.enabled = true; });
    // Keys are stored in clip time: 2.5 on the timeline minus the start at 2 gives 0.5.
    playheadAt(2.5); // the clip starts at 2
    KeyedSlider* cx = section()->maskSlider("Center X");
    EXPECT_DOUBLE_EQ(cx->local(), 0.5);
    press(cx->diamond());
    const Keyframed k = current().mask.cx;
    // One press on the diamond of a value without keys leaves two: one at the clip's start and one
    // at the playhead.
    ASSERT_EQ(k.keys.size(), 2);
    EXPECT_EQ(k.keys[0].t, 0);
    EXPECT_EQ(k.keys[1].t, 0.5);
}

TEST_F(CompositeSectionTest, ReplaceBackgroundSelectsThisClipFirst)
{
    QAbstractButton* replace = section()->replaceBackground();
    EXPECT_EQ(replace->text(), "Replace Background…");
    EXPECT_EQ(replace->toolTip(), "Removes the green and puts a picture or video of your choice behind it");
    // Nothing is selected beforehand, so the selection found after the press must come from the
    // button.
    ASSERT_TRUE(model->selection().isNone());
    press(replace);
    EXPECT_EQ(model->selection().clipID(), id);
    EXPECT_EQ(dialogs.openPanels.size(), 1u) << "the model asked for the picture or video";
}

TEST_F(CompositeSectionTest, MaskStyleRowsStoreAbsentBelowHalfAPixel)
{
    (void)model->update(id, [](Clip& c) { c.mask.enabled = true; });
    MaskStyleControls* style = section()->maskStyle();
    ASSERT_TRUE(shown(style));
    EXPECT_EQ(style->corners()->label(), "Corners");
    EXPECT_EQ(style->corners()->slider()->hi(), 300);
    EXPECT_EQ(style->border()->slider()->hi(), 80);
    EXPECT_EQ(style->corners()->readoutText(), "0 px");
    EXPECT_FALSE(shown(style->borderColorRow())) << "no border, no colour";
    EXPECT_FALSE(shown(style->removeEdgeButton())) << "no edge, no button";

    slide(style->corners(), 40);
    // The fallback of -1 makes an absent corner fail the check instead of reading an empty
    // optional.
    EXPECT_NEAR(current().mask.corner.value_or(-1), 40, 1e-9);
    EXPECT_EQ(style->corners()->readoutText(), "40 px");
    slide(style->corners(), 0);
    EXPECT_FALSE(current().mask.corner.has_value()) << "below half a pixel is absent, not 0";
    EXPECT_EQ(style->corners()->readoutText(), "0 px");

    slide(style->border(), 12.6);
    // The read-out rounds to whole pixels, so 12.6 shows as 13.
    EXPECT_EQ(style->border()->readoutText(), "13 px");
    ASSERT_TRUE(shown(style->borderColorRow()));
    EXPECT_EQ(style->borderColor()->color(), QColor::fromRgbF(1, 1, 1, 1)) << "absent reads as opaque white";
    // The fake colour panel answers with this value and records the colour it was opened with.
    pickedColor = QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f);
    press(style->borderColor());
    ASSERT_EQ(askedColors.size(), 1);
    const RGBA c = current().mask.borderColor.value_or(RGBA {});
    // QColor keeps its channels as 16-bit integers, so 0.2 does not come back exactly and needs a
    // tolerance.
    EXPECT_NEAR(c.r, 0.2, 1e-3);
    EXPECT_NEAR(c.g, 0.4, 1e-3);
    EXPECT_NEAR(c.b, 0.6, 1e-3);
    EXPECT_NEAR(c.a, 0.5, 1e-3);
    // An empty answer from the fake stands for a cancelled panel.
    pickedColor.reset();
    const Project before = project();
    press(style->borderColor());
    EXPECT_EQ(project(), before) << "a cancelled panel changes nothing";

    (void)model->update(id, [](Clip& c) { c.mask.edge = QList<double> {0, 0, 1}; });
    // The button depends on whether an edge is stored, not on how many numbers it has; three are
    // enough here.
    ASSERT_TRUE(shown(style->removeEdgeButton())) << "offered for any count of numbers";
    press(style->removeEdgeButton());
    EXPECT_FALSE(current().mask.edge.has_value());
    EXPECT_FALSE(shown(style->removeEdgeButton()));

    press(section()->maskShape()->button(1));
    EXPECT_FALSE(shown(style)) << "an ellipse shows no style rows";
}

TEST(MaskStyleColors, AnAbsentBorderColourShowsWhiteAndThinBordersAreAbsent)
{
    EXPECT_EQ(MaskStyleControls::color(std::nullopt), QColor::fromRgbF(1, 1, 1, 1));
    // The limit itself counts as a border: 0.49 is stored as absent and 0.5 is kept unchanged.
    EXPECT_EQ(MaskStyleControls::stored(0.49), std::nullopt);
    EXPECT_EQ(MaskStyleControls::stored(0.5), 0.5);
}

} // namespace

} // namespace tx::test
