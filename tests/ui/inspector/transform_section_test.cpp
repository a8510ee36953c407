/*
 * Checks the transform sliders, the fade and picture-in-picture buttons and the reset on a clip
 * that lies from 2 to 8 s on the timeline. Buttons and tracks get real mouse events, the model
 * changes, and the tests compare the clip's keyframes and the text the sliders show. Key times are
 * local to the clip, so a playhead at 3 means local time 1. Some tests change the clip directly in
 * the model first, to prove that the section works from the current document and not from the clip
 * it was built with.
 */
#include "ui/inspector/transform_section.h"

#include "inspector_fixture.h"
#include "ui/inspector/clip_adjustments.h"
#include "ui/inspector/key_diamond.h"
#include "ui/inspector/keyed_slider.h"
#include "ui/kit/kit_test_support.h"
#include "ui/kit/row_parts.h"
#include "ui/kit/slider_track.h"

#include <QAbstractButton>
#include <QLabel>
#include <gtest/gtest.h>

namespace tx::test {

namespace {

using Key = Keyframed::Key;

// Key times and values compared within 1e-9.
void expectKeys(const Keyframed& k, const QList<std::pair<double, double>>& expected, const char* what)
{
    // Equal counts are required before the keys are indexed. Only time and value are compared; the
    // third member of a key is not.
    ASSERT_EQ(k.keys.size(), expected.size()) << what;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(k.keys[i].t, expected[i].first, 1e-9) << what << " key " << i;
        EXPECT_NEAR(k.keys[i].v, expected[i].second, 1e-9) << what << " key " << i;
    }
}

TEST(TransformFades, LengthIsAThirdOfTheClipAtMostOneSecond)
{
    // The fade length is the smaller of a third of the duration and 1 s: 1.5 s gives 0.5, 10 s
    // gives 1, and at 3 s both limits meet. A fade out therefore begins at 1.0, 9 and 2.
    struct Case {
        double duration;
        QList<std::pair<double, double>> in, out;
    } cases[] = {
        {1.5, {{0, 0}, {0.5, 1}}, {{0, 1}, {1.0, 1}, {1.5, 0}}},
        {10, {{0, 0}, {1, 1}}, {{0, 1}, {9, 1}, {10, 0}}},
        {3, {{0, 0}, {1, 1}}, {{0, 1}, {2, 1}, {3, 0}}},
    };
    for (const Case& c : cases) {
        const Keyframed in = QuickTransform::fadeIn(c.duration);
        expectKeys(in, c.in, "fade in");
        EXPECT_EQ(in.value, 1);
        // The constant 0.7 does not carry over: with no keys present, the fade out starts from
        // full opacity, with a key of 1 at time 0.
        expectKeys(QuickTransform::fadeOut(Keyframed(0.7), c.duration), c.out, "fade out");
    }
}

class TransformSectionTest : public InspectorFixture {
protected:
    void SetUp() override
    {
        InspectorFixture::SetUp();
        Project p;
        p.tracks[2].clips = {makeClip(QStringLiteral("Shot"), 2, 6)};
        load(p);
        id = clips(2)[0].id;
        adjustments
            = std::make_unique<ClipAdjustments>(*model, *model->clip(id), Look::studio(), fakeHosts());
        adjustments->resize(340, 900);
        adjustments->show();
        // Delivers the pending layout events, so the widgets have their places before the mouse
        // events are aimed at them.
        QCoreApplication::sendPostedEvents();
    }
    void TearDown() override { adjustments.reset(); }

    TransformSection* section() const
    {
        return qobject_cast<TransformSection*>(adjustments->section(ClipAdjustments::Section::transform));
    }
    Clip current() const { return *model->clip(id); }
    // Sends a mouse click to the button's middle instead of calling its click(), so the button has
    // to react to real mouse input.
    static void press(QAbstractButton* b)
    {
        tx::test::click(b, QPointF(b->width() / 2.0, b->height() / 2.0));
    }

    QUuid id;
    std::unique_ptr<ClipAdjustments> adjustments;
};

TEST_F(TransformSectionTest, FiveSlidersWithTheirRangesAndFormats)
{
    // The section is asked for again at each use in this test, also after the frame size changes,
    // so no old pointer is relied on.
    ASSERT_NE(section(), nullptr);
    EXPECT_EQ(section()->title(), "Transform");
    EXPECT_EQ(section()->resetButton()->text(), "Reset");
    QStringList labels;
    for (KeyedSlider* s : section()->sliders())
        labels.append(s->label());
    EXPECT_EQ(labels, QStringList({"Position X", "Position Y", "Scale", "Rotation", "Opacity"}));
    const struct {
        const char* label;
        double lo, hi;
        const char* shown;
    } rows[] = {{"Position X", -1920, 1920, "0"}, {"Position Y", -1080, 1080, "0"},
        {"Scale", 0.05, 4, "1.00"}, {"Rotation", -360, 360, "0°"}, {"Opacity", 0, 1, "1.00"}};
    for (const auto& r : rows) {
        KeyedSlider* s = section()->slider(QString::fromLatin1(r.label));
        ASSERT_NE(s, nullptr) << r.label;
        EXPECT_EQ(s->slider()->lo(), r.lo) << r.label;
        EXPECT_EQ(s->slider()->hi(), r.hi) << r.label;
        EXPECT_EQ(s->readoutText(), QString::fromUtf8(r.shown)) << r.label;
    }

    // The position ranges follow the frame size.
    (void)model->edit(QStringLiteral("Project settings"), wholeDocument(), [](Project& p) {
        p.settings.width = 3840;
        p.settings.height = 2160;
    });
    EXPECT_EQ(section()->slider("Position X")->slider()->lo(), -3840);
    EXPECT_EQ(section()->slider("Position X")->slider()->hi(), 3840);
    EXPECT_EQ(section()->slider("Position Y")->slider()->hi(), 2160);
}

TEST_F(TransformSectionTest, FadesOnTheClipAsTheProjectHoldsIt)
{
    TransformSection* s = section();
    // Fade out after fade in keeps all four keys; a fade in afterwards starts afresh.
    press(s->fadeInButton());
    // The clip lasts 6 s, so the fade out adds 1 at 5 s and 0 at 6 s. The opacity already has a
    // key at 0, so no other is put there.
    press(s->fadeOutButton());
    expectKeys(current().transform.opacity, {{0, 0}, {1, 1}, {5, 1}, {6, 0}}, "in then out");
    // A fade in replaces all the opacity's keys, and the fade out is gone with them.
    press(s->fadeInButton());
    expectKeys(current().transform.opacity, {{0, 0}, {1, 1}}, "in again");
    EXPECT_EQ(current().transform.opacity.value, 1);

    // Fade out on keys that do not start at 0 adds no key at 0; it reads the current duration.
    (void)model->update(id, [](Clip& c) {
        // The section was built when the clip lasted 6 s. With 1.5 s the fade is 0.5 long and its
        // keys fall at 1.0 and 1.5; the old length would put them at 5 and 6.
        c.duration = 1.5;
        c.transform.opacity = Keyframed(0.4);
        c.transform.opacity.keys = {{0.2, 0.3, true}};
    });
    press(s->fadeOutButton());
    expectKeys(current().transform.opacity, {{0.2, 0.3}, {1.0, 1}, {1.5, 0}}, "out on keys");
}

TEST_F(TransformSectionTest, PictureInPictureAndReset)
{
    (void)model->update(id, [](Clip& c) {
        // Position and scale get keys so that the button has something to drop; rotation and
        // opacity get keys that it must leave alone.
        c.transform.x.keys = {{0, 10, true}, {1, 20, true}};
        c.transform.scale.keys = {{0, 2, true}, {1, 3, true}};
        c.transform.rotation.keys = {{0, 5, true}, {2, 15, true}};
        c.transform.opacity.keys = {{0, 0, true}, {1, 1, true}};
    });
    const Clip before = current();
    press(section()->pictureInPictureButton());
    const ClipTransform t = current().transform;
    EXPECT_EQ(t.scale, Keyframed(0.35));
    // The offsets are fractions of the frame: 576 is 0.3 of 1920 and 302.4 is 0.28 of 1080.
    EXPECT_NEAR(t.x.value, 576, 1e-9);
    EXPECT_TRUE(t.x.keys.isEmpty());
    EXPECT_NEAR(t.y.value, 302.4, 1e-9);
    EXPECT_TRUE(t.y.keys.isEmpty());
    EXPECT_EQ(t.rotation, before.transform.rotation);
    EXPECT_EQ(t.opacity, before.transform.opacity);

    press(section()->resetButton());
    EXPECT_EQ(current().transform, ClipTransform());
    EXPECT_TRUE(section()->isOpen()) << "the trailing Reset does not fold the group";
}

TEST_F(TransformSectionTest, SlidersReadAndKeyAtTheClipLocalTime)
{
    (void)model->update(id, [](Clip& c) { c.transform.opacity.keys = {{0, 0, false}, {2, 1, false}}; });
    KeyedSlider* opacity = section()->slider("Opacity");
    playheadAt(3); // the clip starts at 2: local 1
    // Local 1 is halfway between the keys at 0 and 2, so the readout is 0.50. Before the clip's
    // start the local time is held at 0, never negative.
    EXPECT_DOUBLE_EQ(opacity->local(), 1);
    EXPECT_EQ(opacity->readoutText(), "0.50");
    playheadAt(0.5); // before the clip: local 0
    EXPECT_DOUBLE_EQ(opacity->local(), 0);
    EXPECT_EQ(opacity->readoutText(), "0.00");

    playheadAt(2.5);
    KeyDiamond* diamond = opacity->diamond();
    // The new key takes the value the curve already has there, 0.5 / 2 = 0.25, so adding it does
    // not change the picture.
    tx::test::click(diamond, QPointF(diamond->width() / 2.0, diamond->height() / 2.0));
    expectKeys(current().transform.opacity, {{0, 0}, {0.5, 0.25}, {2, 1}}, "keyed at local 0.5");
}

TEST_F(TransformSectionTest, AMouseDragIsOneUndoStepAndKeepsTheSliderUnderTheMouse)
{
    KeyedSlider* opacity = section()->slider("Opacity");
    SliderTrack* track = opacity->slider();
    const double y = track->height() / 2.0;
    // The opacity is 1, so the press lands on the knob and by itself moves nothing.
    sendMouse(track, QEvent::MouseButtonPress, QPointF(track->xFor(1.0), y));
    for (double v : {0.9, 0.7, 0.5, 0.3}) {
        // Time passes between the moves, yet all four must end up in one undo step.
        clock.advance(0.1);
        sendMouse(track, QEvent::MouseMove, QPointF(track->xFor(v), y));
        ASSERT_EQ(section()->slider("Opacity"), opacity) << "the slider lives on through the drag";
        // Unlike the speed slider, this one writes to the model at every move and not just at the
        // release.
        EXPECT_NEAR(current().transform.opacity.value, v, 1e-9);
        EXPECT_EQ(opacity->readoutText(), RowParts::printf("%.2f", v));
    }
    sendMouse(track, QEvent::MouseButtonRelease, QPointF(track->xFor(0.3), y));
    EXPECT_EQ(steps(), 1u);
    EXPECT_EQ(model->undoLabel(), "Adjust Shot");
    // One undo must go back past all the moves to the 1.0 from before the press.
    model->undo();
    EXPECT_EQ(current().transform.opacity, Keyframed(1.0));
    EXPECT_DOUBLE_EQ(track->value(), 1.0) << "the slider shows the undone value";
}

} // namespace

} // namespace tx::test
