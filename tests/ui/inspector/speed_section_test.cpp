/*
 * Drives the speed controls of one clip with mouse, menu and typed input and reads the outcome
 * from the model. show() loads a project with a single clip, builds a section on it and links
 * documentChanged to refresh(), so an edit goes from a control into the model and comes back to
 * the section. Many checks run pending events first, because the section may catch up with the
 * model only then. The second fixture reuses show() and works on the curve editor inside that
 * section, where a ramp point holds a place along the clip and a factor on the clip's speed.
 */
#include "ui/inspector/speed_section.h"

#include "inspector_fixture.h"
#include "model/speed_ramps.h"
#include "ui/inspector/speed_curve_editor.h"
#include "ui/kit/kit_test_support.h"
#include "ui/kit/slider_track.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tx::test {

namespace {

class SpeedSectionTest : public InspectorFixture {
protected:
    // Drops the section while the model it was built on is still alive.
    void TearDown() override { section.reset(); }

    // The clip on "Video 1" over a media item of that kind, in a section of its own.
    void show(Clip clip, bool video = true, bool audio = true, bool image = false)
    {
        // The helper takes flags for sound and still image only, so the picture flag is set on the
        // item afterwards.
        MediaItem m = media(30, audio, image);
        m.hasVideo = video;
        clip.mediaID = m.id;
        Project p;
        p.media = {m};
        p.tracks[2].clips = {clip};
        load(p);
        id = clip.id;
        // A test may call show() repeatedly; the assignment then destroys the section of the call
        // before.
        section = std::make_unique<SpeedSection>(*model, clip, Look::studio());
        section->resize(340, 600);
        section->show();
        section->refresh(clip);
        connect();
    }
    void connect()
    {
        // The section is the context object, so Qt drops this connection when the section dies and
        // a later show() leaves no call into a dead one. The clip is looked up by id each time
        // because the document may no longer hold it, for instance while another project is
        // loaded.
        QObject::connect(model.get(), &EditorModel::documentChanged, section.get(), [this] {
            if (const auto c = model->clip(id))
                section->refresh(*c);
        });
    }
    // Reads the model afresh at each call and needs the clip to exist, as the result is
    // dereferenced unchecked.
    Clip current() const { return *model->clip(id); }
    // The duration is time on the timeline, not footage: slowing a 10 s clip from 1 to 0.25 makes
    // it 40 s long.
    static Clip clipAt(double speed, double duration = 10)
    {
        Clip c = makeClip(QStringLiteral("Shot"), 0, duration);
        c.speed = speed;
        return c;
    }
    // Searches the button's present menu at each call, by exact text, and gives nullptr for an
    // absent item, which tests use to prove that an entry is not offered.
    QAction* rampItem(const QString& title) const
    {
        for (QAction* a : section->rampButton()->menu()->actions())
            if (a->text() == title)
                return a;
        return nullptr;
    }

    std::unique_ptr<SpeedSection> section;
    QUuid id;
};

TEST(SpeedSectionText, TypedSpeeds)
{
    // The multiplication sign and a small x are dropped at both ends, so "x2x" reads as 2. A
    // capital X or a space is not dropped and makes the text invalid.
    const struct {
        const char* text;
        std::optional<double> speed;
    } cases[] = {{"1.5x", 1.5}, {"1.5\u00D7", 1.5}, {"1.5", 1.5}, {"x2x", 2}, {"1.5X", std::nullopt},
        {" 1.5", std::nullopt}, {"1.5 ", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},
        {"nan", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(SpeedSection::typedSpeed(QString::fromUtf8(c.text)), c.speed) << c.text;
    // The position is the power of ten of the speed: -1 gives 0.1 and 2 gives 100. 10 to the 0.3
    // is about 1.995, so an exact 2 also shows that the result is rounded.
    EXPECT_DOUBLE_EQ(SpeedSection::sliderSpeed(0.3), 2);
    EXPECT_DOUBLE_EQ(SpeedSection::sliderSpeed(-1), 0.1);
    EXPECT_DOUBLE_EQ(SpeedSection::sliderSpeed(2), 100);
}

TEST_F(SpeedSectionTest, AClipAtNormalSpeed)
{
    show(clipAt(1));
    // Speed 1 sits at position 0, as 10 to the 0 is 1.
    EXPECT_DOUBLE_EQ(section->slider()->value(), 0);
    EXPECT_EQ(section->readout()->text(), QStringLiteral("1\u00D7"));
    QStringList tinted;
    for (QPushButton* b : section->presetButtons())
        if (b->property("tinted").toBool())
            tinted.append(b->text());
    EXPECT_EQ(tinted, QStringList {QStringLiteral("1\u00D7")});
    EXPECT_EQ(section->smoothPicker(), nullptr);
    EXPECT_EQ(section->footage()->text(), QStringLiteral("Footage 10.0 s plays in 10.0 s on the timeline."));
    EXPECT_EQ(section->rampButton()->text(), QStringLiteral("Speed ramp: None"));
    EXPECT_EQ(section->curve(), nullptr);
    EXPECT_EQ(rampItem(QStringLiteral("Remove Ramp")), nullptr);
    // The freeze needs the playhead on the clip: its start counts, its end does not.
    playheadAt(10);
    QCoreApplication::processEvents();
    EXPECT_FALSE(section->freezeButton()->isEnabled());
    playheadAt(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(section->freezeButton()->isEnabled());
}

TEST_F(SpeedSectionTest, TheSliderSetsTheSpeedOnceWhenTheDragEnds)
{
    // Positions -5 and 9 lie past the ends of the slider and must give the speeds of its ends, -1
    // and 2.
    const struct {
        double position, speed;
        const char* readout;
    } cases[] = {{0.3, 2, "2.00\u00D7"}, {-5, 0.1, "0.1\u00D7"}, {9, 100, "100\u00D7"}};
    for (const auto& c : cases) {
        // A new section and project for each case, so every drag starts at speed 1 and the undo
        // count below belongs to one drag.
        show(clipAt(1));
        SliderTrack* slider = section->slider();
        // The knob stands at position 0 for speed 1, so the press takes hold of it and does not
        // jump.
        const QPointF from(slider->xFor(0), slider->height() / 2.0);
        const QPointF to(slider->xFor(c.position), slider->height() / 2.0);
        sendMouse(slider, QEvent::MouseButtonPress, from);
        sendMouse(slider, QEvent::MouseMove, to);
        EXPECT_EQ(section->readout()->text(), QString::fromUtf8(c.readout)) << c.position;
        EXPECT_DOUBLE_EQ(current().speed, 1) << "the clip changed during the drag";
        sendMouse(slider, QEvent::MouseButtonRelease, to);
        QCoreApplication::processEvents();
        EXPECT_DOUBLE_EQ(current().speed, c.speed) << c.position;
        EXPECT_EQ(steps(), 1u);
        EXPECT_FALSE(section->draggedPosition());
    }
}

TEST_F(SpeedSectionTest, PresetsAndTypedSpeeds)
{
    show(clipAt(1));
    for (QPushButton* b : section->presetButtons())
        if (b->text() == QStringLiteral("0.25\u00D7"))
            b->click();
    EXPECT_DOUBLE_EQ(current().speed, 0.25);
    // The same 10 s of footage at a quarter of the speed lasts 10 / 0.25 = 40 s.
    EXPECT_DOUBLE_EQ(current().duration, 40);
    ASSERT_NE(section->smoothPicker(), nullptr) << "a slowed clip offers smooth slow motion";
    EXPECT_EQ(section->smoothPicker()->currentText(), QStringLiteral("Off"));

    // Each row starts from the speed the row before left. "1.5X" is refused by typedSpeed(), so
    // its 1.5 is the old speed; "abc" and " 3" likewise leave the 2. The field is emptied whether
    // or not the text was taken.
    const struct {
        const char* text;
        double speed;
    } typed[] = {{"1.5x", 1.5}, {"1.5X", 1.5}, {"2\u00D7", 2}, {"abc", 2}, {" 3", 2}};
    for (const auto& c : typed) {
        type(section->typed(), QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(current().speed, c.speed) << c.text;
        EXPECT_TRUE(section->typed()->text().isEmpty()) << c.text;
    }
}

TEST_F(SpeedSectionTest, TheRampMenuAndTheCurveEditor)
{
    show(clipAt(1));
    ASSERT_NE(rampItem(QStringLiteral("Hero")), nullptr);
    EXPECT_EQ(rampItem(QStringLiteral("Hero"))->toolTip(), SpeedRamps::presets()[1].blurb);
    rampItem(QStringLiteral("Custom (draw your own)"))->trigger();
    QCoreApplication::processEvents();
    // A custom ramp starts with three points that dip to half speed in the middle.
    EXPECT_EQ(current().speedCurve, (QList<SpeedPoint> {{0, 1}, {0.5, 0.5}, {1, 1}}));
    EXPECT_EQ(section->rampButton()->text(), QStringLiteral("Speed ramp: Custom ramp"));
    ASSERT_NE(section->curve(), nullptr);
    EXPECT_EQ(section->smoothPicker(), nullptr);
    ASSERT_NE(rampItem(QStringLiteral("Remove Ramp")), nullptr);
    rampItem(QStringLiteral("Remove Ramp"))->trigger();
    QCoreApplication::processEvents();
    // Removing the ramp leaves no curve at all, not a flat one.
    EXPECT_FALSE(current().speedCurve);
    EXPECT_EQ(section->curve(), nullptr);
}

TEST_F(SpeedSectionTest, ControlsFollowTheMedia)
{
    // Sound without picture: the clip is slowed, yet smooth slow motion is not offered, since that
    // needs a picture.
    show(clipAt(0.5), false, true);
    EXPECT_NE(section->pitch(), nullptr);
    EXPECT_EQ(section->reverseButton(), nullptr);
    EXPECT_EQ(section->freezeButton(), nullptr);
    EXPECT_EQ(section->smoothPicker(), nullptr);
    section->pitch()->click();
    EXPECT_EQ(current().keepPitch, false);

    show(clipAt(0.5), true, false);
    EXPECT_EQ(section->pitch(), nullptr);
    EXPECT_NE(section->reverseButton(), nullptr);
    EXPECT_EQ(section->reverseButton()->text(), QStringLiteral("Reverse"));

    show(clipAt(1), true, false, true);
    EXPECT_FALSE(section->isVisible()) << "a still shows no speed section";
    section->show();
    EXPECT_FALSE(section->isVisible()) << "a still's section was shown by its host";

    // The clip itself runs at speed 1; the 0.25 in the status line comes from smoothFrom. While
    // smoothing is on, the slider and the ramp give way to the line and its off button.
    Clip smooth = clipAt(1);
    smooth.smoothFrom = MediaRef {std::nullopt, 0, 0.25, std::nullopt};
    smooth.smooth = QStringLiteral("flow");
    show(smooth);
    ASSERT_NE(section->smoothLine(), nullptr);
    EXPECT_EQ(section->smoothLine()->text(),
        QStringLiteral("Smooth slow motion is on: 0.25\u00D7 with optical flow."));
    EXPECT_NE(section->smoothOff(), nullptr);
    EXPECT_EQ(section->slider(), nullptr);
    EXPECT_EQ(section->rampButton(), nullptr);
}

class SpeedCurveTest : public SpeedSectionTest {
protected:
    SpeedCurveEditor* curve() const { return section->curve(); }
    // Computed from the editor's present points, so the result moves along while a dot is dragged.
    QPointF dot(int i) const { return curve()->centre(curve()->points()[i]); }
    // Drags a dot in two moves, first halfway and then to the target. The undo count must be 0 on
    // entry, because the check before the release expects that no step was made so far.
    void drag(int i, QPointF to)
    {
        sendMouse(curve(), QEvent::MouseButtonPress, dot(i));
        sendMouse(curve(), QEvent::MouseMove, (dot(i) + to) / 2);
        sendMouse(curve(), QEvent::MouseMove, to);
        ASSERT_TRUE(curve()->dragging());
        EXPECT_EQ(steps(), 0u) << "the model changed during the drag";
        sendMouse(curve(), QEvent::MouseButtonRelease, to);
        QCoreApplication::processEvents();
    }
    void showRamp(double speed, QList<SpeedPoint> ramp)
    {
        Clip c = clipAt(speed);
        c.speedCurve = std::move(ramp);
        show(c);
        ASSERT_NE(curve(), nullptr);
    }
};

TEST_F(SpeedCurveTest, TheAxisIsLogarithmicWithRealTimeInTheMiddle)
{
    // On a graph 110 high, 0.05 lies at the bottom and 20 at the top, each a factor of 20 from 1
    // in the middle. Slower speeds are held at the bottom edge, but faster ones are not held at
    // the top: 40 comes out above the graph, at a negative y.
    EXPECT_NEAR(SpeedCurveEditor::y(1, 110), 55, 1e-9);
    EXPECT_NEAR(SpeedCurveEditor::y(0.05, 110), 110, 1e-9);
    EXPECT_NEAR(SpeedCurveEditor::y(0.01, 110), 110, 1e-9);
    EXPECT_NEAR(SpeedCurveEditor::y(20, 110), 0, 1e-9);
    EXPECT_LT(SpeedCurveEditor::y(40, 110), 0);
    for (double s : {0.05, 0.3, 1.0, 7.0, 20.0})
        EXPECT_NEAR(SpeedCurveEditor::s(SpeedCurveEditor::y(s, 110), 110), s, 1e-9);
    showRamp(1, {{0, 1}, {1, 1}});
    EXPECT_NEAR(dot(0).y(), 55, 1e-9);
    EXPECT_NEAR(dot(1).y(), 55, 1e-9);
}

TEST_F(SpeedCurveTest, TheFirstDotOnlyMovesUpAndDownAndOneDragIsOneChange)
{
    showRamp(1, {{0, 1}, {0.5, 0.5}, {1, 1}});
    load(model->project()); // forget the step of showing
    // The target is half the width to the right and 30 above the graph. The dot must keep x at 0
    // and stop at the top speed of 20.
    drag(0, QPointF(curve()->width() / 2.0, -30));
    EXPECT_EQ(steps(), 1u);
    const QList<SpeedPoint> ramp = *current().speedCurve;
    EXPECT_EQ(ramp[0].x, 0);
    EXPECT_DOUBLE_EQ(ramp[0].s, 20);
    EXPECT_FALSE(curve()->dragging());
}

TEST_F(SpeedCurveTest, AnInnerDotStopsAtItsNeighbour)
{
    showRamp(1, {{0, 1}, {0.3, 1}, {0.6, 2}, {1, 1}});
    // Pulled from 0.3 towards 0.9, the dot stops at exactly the 0.6 of the next one, so two dots
    // may share an x and their order holds.
    drag(1, QPointF(curve()->width() * 0.9, dot(1).y()));
    EXPECT_DOUBLE_EQ((*current().speedCurve)[1].x, 0.6);
}

TEST_F(SpeedCurveTest, ADoubleClickAddsADotRelativeToTheClipsSpeed)
{
    showRamp(2, {{0, 1}, {1, 1}});
    // Half the graph's height means real time, speed 1. The clip runs at 2, so the stored factor
    // must be 1 / 2 = 0.5.
    const QPointF at(curve()->width() * 0.25, SpeedCurveEditor::graphHeight / 2.0);
    sendMouse(curve(), QEvent::MouseButtonDblClick, at);
    const QList<SpeedPoint> ramp = *current().speedCurve;
    ASSERT_EQ(ramp.size(), 3);
    EXPECT_NEAR(ramp[1].x, 0.25, 1e-9);
    EXPECT_NEAR(ramp[1].s, 0.5, 1e-9);
}

TEST_F(SpeedCurveTest, TheDotMenus)
{
    showRamp(1.5, {{0, 1}, {0.5, 2}, {1, 1}});
    QMenu first;
    // The first dot cannot be removed, so its menu has just the disabled speed line. The speed
    // shown is the clip's speed times the factor: 1.5 × 1 here and 1.5 × 2 = 3 for the inner dot.
    curve()->fillMenu(first, 0);
    ASSERT_EQ(first.actions().size(), 1);
    EXPECT_FALSE(first.actions()[0]->isEnabled());
    EXPECT_EQ(first.actions()[0]->text(), QStringLiteral("Speed here: 1.5\u00D7"));
    QMenu inner;
    curve()->fillMenu(inner, 1);
    ASSERT_EQ(inner.actions().size(), 2);
    EXPECT_EQ(inner.actions()[1]->text(), QStringLiteral("Speed here: 3\u00D7"));
    inner.actions()[0]->trigger();
    EXPECT_EQ(current().speedCurve, (QList<SpeedPoint> {{0, 1}, {1, 1}}));
}

} // namespace

} // namespace tx::test
