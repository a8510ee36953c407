/*
 * Checks the controls a picture clip gets in the adjustments: playback mode, speed and mirroring.
 * The fixture loads one clip whose media item is marked animated, then builds the adjustments over
 * the same model. Tests work the widgets and read the clip back from the model, or edit the model
 * and look at the widgets, so both directions are covered. Default choices are expected to leave
 * their field absent instead of storing a value.
 */
#include "ui/inspector/overlay_section.h"

#include "inspector_fixture.h"
#include "ui/inspector/clip_adjustments.h"
#include "ui/kit/kit_test_support.h"
#include "ui/kit/slider_track.h"
#include "ui/kit/value_row.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

namespace tx::test {

namespace {

class OverlaySectionTest : public InspectorFixture {
protected:
    void SetUp() override
    {
        InspectorFixture::SetUp();
        MediaItem gif = media(4, false, true);
        gif.animated = true;
        Project p;
        p.media = {gif};
        p.tracks[2].clips = {makeClip(QStringLiteral("Sticker"), 0, 4, gif.id)};
        load(p);
        // The id is read back after loading, and the adjustments are built last because they need
        // the clip to exist in the model.
        id = clips(2)[0].id;
        adjustments
            = std::make_unique<ClipAdjustments>(*model, *model->clip(id), Look::studio(), fakeHosts());
        adjustments->resize(340, 1400);
        adjustments->show();
    }
    // The adjustments work on the model by reference, so they go while it still lives.
    void TearDown() override { adjustments.reset(); }

    // Looked up afresh on each call, so a test does not hold on to a section that an edit
    // replaced. The result is null if the section is absent or of another type.
    OverlaySection* section() const
    {
        return qobject_cast<OverlaySection*>(adjustments->section(ClipAdjustments::Section::overlay));
    }
    // Returns a copy from the model; the clip must still exist, as the optional is not checked.
    Clip current() const { return *model->clip(id); }
    // Asks about visibility relative to the section, so the state of the widgets above it does not
    // matter.
    bool shown(QWidget* w) const { return w->isVisibleTo(section()); }
    void choose(int index)
    {
        section()->playback()->setCurrentIndex(index);
        // Qt sends activated() for a user's choice but not for setCurrentIndex(), so the test
        // raises it by hand, after the index has changed.
        emit section()->playback()->activated(index);
    }

    QUuid id;
    std::unique_ptr<ClipAdjustments> adjustments;
};

TEST_F(OverlaySectionTest, AnAnimatedPictureOffersPlaybackSpeedAndAdvice)
{
    OverlaySection* s = section();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->title(), "Animated picture");
    EXPECT_TRUE(shown(s->animatedRows()));
    QStringList labels;
    for (int i = 0; i < s->playback()->count(); ++i)
        labels.append(s->playback()->itemText(i));
    EXPECT_EQ(labels,
        QStringList(
            {"Loop forever", "Play once", "Play once, hold last frame", "Ping-pong (back and forth)"}));
    EXPECT_EQ(s->playback()->currentText(), "Loop forever") << "no mode reads as loop";
    EXPECT_EQ(s->adviceLabel()->text(), OverlaySection::advice);

    choose(3);
    EXPECT_EQ(current().loopMode, "pingpong");
    choose(0);
    EXPECT_FALSE(current().loopMode.has_value()) << "loop is stored as absent";
    (void)model->update(id, [](Clip& c) { c.loopMode = QStringLiteral("hold"); });
    EXPECT_EQ(s->playback()->currentText(), "Play once, hold last frame");

    ValueRow* speed = s->speed();
    EXPECT_EQ(speed->readoutText(), "1.00×");
    EXPECT_EQ(speed->slider()->lo(), 0.1);
    EXPECT_EQ(speed->slider()->hi(), 4.0);
    SliderTrack* t = speed->slider();
    // Both presses fall 50 pixels outside the track, so the speed must stop at the ends, 0.1 and
    // 4.0. The right end comes last, which explains the read-out after the loop.
    for (double x : {-50.0, t->width() + 50.0}) {
        sendMouse(t, QEvent::MouseButtonPress, QPointF(x, t->height() / 2.0));
        sendMouse(t, QEvent::MouseButtonRelease, QPointF(x, t->height() / 2.0));
        EXPECT_EQ(current().speed, x < 0 ? 0.1 : 4.0);
    }
    EXPECT_EQ(speed->readoutText(), "4.00×");
}

TEST_F(OverlaySectionTest, TheMirrorStoresTrueOrNothing)
{
    QCheckBox* mirror = section()->mirror();
    EXPECT_EQ(mirror->text(), "Flip left to right (mirror)");
    // The click lands 8 pixels from the left, on the box itself, since the row can be wider than
    // its text.
    tx::test::click(mirror, QPointF(8, mirror->height() / 2.0));
    EXPECT_EQ(current().flipX, true);
    tx::test::click(mirror, QPointF(8, mirror->height() / 2.0));
    EXPECT_FALSE(current().flipX.has_value()) << "off removes the field rather than storing false";
}

// The second edit removes the media item while the clip still refers to it, and the section must
// treat that like a still. The two undos first bring back the still item and then its animated
// mark.
TEST_F(OverlaySectionTest, AStillOrMissingMediaShowsOnlyTheMirror)
{
    (void)model->edit(
        QStringLiteral("Adjust"), wholeDocument(), [](Project& p) { p.media[0].animated = false; });
    EXPECT_EQ(section()->title(), "Picture");
    EXPECT_FALSE(shown(section()->animatedRows()));
    EXPECT_TRUE(shown(section()->mirror()));
    (void)model->edit(QStringLiteral("Remove media"), wholeDocument(), [](Project& p) { p.media.clear(); });
    EXPECT_EQ(section()->title(), "Picture");
    EXPECT_FALSE(shown(section()->animatedRows()));
    model->undo();
    model->undo();
    EXPECT_EQ(section()->title(), "Animated picture");
}

} // namespace

} // namespace tx::test
