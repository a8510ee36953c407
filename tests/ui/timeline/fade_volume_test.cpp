// The fade handles and the volume line on clip blocks: the rules that turn a drag into a stored
// fade or level, and the same drags made with the mouse on a timeline panel, each one undo step.
#include "support/editor_fixture.h"

#include "editor/frame_grid.h"
#include "editor/viewport.h"
#include "ui/timeline/fade_handles.h"
#include "ui/timeline/lane_hit.h"
#include "ui/timeline/timeline_panel.h"
#include "ui/timeline/timeline_rows.h"
#include "ui/timeline/track_lanes_view.h"
#include "ui/timeline/volume_line.h"

#include <QApplication>
#include <QMouseEvent>

namespace tx::test {

namespace {

using Side = FadeHandles::Side;

// Builds a clip at 0 with the given fades. An empty optional means no fade, which the rules keep
// apart from a fade of length 0.
Clip clipOf(
    double duration, std::optional<double> in = std::nullopt, std::optional<double> out = std::nullopt)
{
    Clip c = makeClip("Tone", 0, duration);
    c.fadeIn = in;
    c.fadeOut = out;
    return c;
}

// The sign of dx depends on the side: moving right lengthens a fade-in and shortens a fade-out. A
// 4 s clip at 100 points per second caps either one at 2 s.
TEST(FadeHandlesRule, TheDraggedLengthStopsAtHalfTheClipAndVanishesUnderTwoHundredthsOfASecond)
{
    constexpr double pps = 100;
    struct Case {
        const char* what;
        Side side;
        std::optional<double> old;
        double dx; // points
        std::optional<double> expected;
    };
    // Worked through: 0.5 + 50 / 100 = 1.0 for the lengthened fade-in; 0.5 - 60 / 100 is below
    // zero, so the fade-out goes; 1.0 + 1000 / 100 = 11 is cut to 2. Exactly 0.02 s is kept, while
    // 0.015 s gives none.
    const Case cases[] = {
        {"fade-in past the middle", Side::in, std::nullopt, 900, 2.0},
        {"fade-in past the start", Side::in, 1.0, -300, std::nullopt},
        {"fade-in released at 0.015 s", Side::in, std::nullopt, 1.5, std::nullopt},
        {"fade-in released at 0.02 s", Side::in, std::nullopt, 2, 0.02},
        {"fade-in lengthened", Side::in, 0.5, 50, 1.0},
        {"fade-out dragged left lengthens", Side::out, 0.5, -50, 1.0},
        {"fade-out dragged right shortens to none", Side::out, 0.5, 60, std::nullopt},
        {"fade-out past the middle", Side::out, 1.0, -1000, 2.0},
    };
    for (const Case& c : cases) {
        // Only the dragged side gets the old fade; the other stays empty.
        const Clip clip = clipOf(
            4, c.side == Side::in ? c.old : std::nullopt, c.side == Side::out ? c.old : std::nullopt);
        const std::optional<double> got = FadeHandles::dragged(clip, c.side, c.dx, pps);
        // An ASSERT ends the test on a mismatch, so c.expected is read below only when it holds a
        // value.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
        if (got) {
            EXPECT_NEAR(*got, *c.expected, 1e-9) << c.what;
        }
    }
}

TEST(FadeHandlesRule, HandlesSitAtTheFadesEndsAndStopAtTheMiddle)
{
    const Clip clip = clipOf(4, 1.0, 0.5);
    // The fade-in's handle sits at 1.0 * 100, the fade-out's at (4 - 0.5) * 100 = 350.
    EXPECT_DOUBLE_EQ(FadeHandles::centre(clip, Side::in, 100).x(), 100);
    EXPECT_DOUBLE_EQ(FadeHandles::centre(clip, Side::out, 100).x(), 350);
    // Dragged far past the middle, the handle waits there.
    EXPECT_DOUBLE_EQ(FadeHandles::centre(clip, Side::in, 100, 5000).x(), 200);
    EXPECT_EQ(FadeHandles::at(clip, 100, {100, 4}), Side::in);
    EXPECT_EQ(FadeHandles::at(clip, 100, {350, 4}), Side::out);
    // 225 lies halfway between the handles, 125 points from each, so neither is hit. The next
    // check has the right x but is too far down.
    EXPECT_EQ(FadeHandles::at(clip, 100, {225, 4}), std::nullopt);
    EXPECT_EQ(FadeHandles::at(clip, 100, {100, 30}), std::nullopt);
}

TEST(VolumeLineRule, LevelsMapLinearlyOnTheBlocksHeight)
{
    // Level 2 is the top edge and 0 the bottom, so y = (2 - level) / 2 * height: level 1 on 40
    // points gives 20. Levels outside 0..2 stop at the edges, and a NaN is drawn at the bottom.
    EXPECT_DOUBLE_EQ(VolumeLine::y(2, 40), 0);
    EXPECT_DOUBLE_EQ(VolumeLine::y(1, 40), 20);
    EXPECT_DOUBLE_EQ(VolumeLine::y(0, 40), 40);
    EXPECT_DOUBLE_EQ(VolumeLine::y(3, 40), 0);
    EXPECT_DOUBLE_EQ(VolumeLine::y(-1, 40), 40);
    EXPECT_DOUBLE_EQ(VolumeLine::y(std::nan(""), 40), 40);

    // Up by half the height raises by 1, capped at 2; below the bottom gives 0.
    EXPECT_DOUBLE_EQ(VolumeLine::dragged(0.5, -20, 40), 1.5);
    EXPECT_DOUBLE_EQ(VolumeLine::dragged(1.5, -20, 40), 2);
    EXPECT_DOUBLE_EQ(VolumeLine::dragged(1, 100, 40), 0);
}

TEST(VolumeLineRule, RemovingAPointLeavesTheOtherAsAFlatLevel)
{
    Keyframed two(1.0);
    two.setKey(1, 0.4);
    two.setKey(2, 1.6);
    // The time need not match exactly: 1.00005 finds the key at 1, while 1.001, further down,
    // finds none. The flat level then comes from the key that is left, 1.6, and not from the base
    // of 1.0.
    const Keyframed one = VolumeLine::removed(two, 1.00005);
    EXPECT_TRUE(one.keys.isEmpty());
    EXPECT_DOUBLE_EQ(one.value, 1.6);

    Keyframed single(0.7);
    single.setKey(1, 0.2);
    const Keyframed none = VolumeLine::removed(single, 1);
    EXPECT_TRUE(none.keys.isEmpty());
    EXPECT_DOUBLE_EQ(none.value, 0.7) << "the base level stays as it was";

    // A point that has moved away meanwhile is not removed.
    EXPECT_EQ(VolumeLine::removed(two, 1.001).keys.size(), 2);
}

TEST(VolumeLineRule, AClipWithoutPointsHasOneDotInTheMiddle)
{
    Clip clip = clipOf(4);
    clip.volume = Keyframed(1.5);
    const QList<VolumeLine::Dot> base = VolumeLine::dots(clip, 100, 40);
    ASSERT_EQ(base.size(), 1);
    // Index -1 marks the dot of the base level, which has no key behind it. It sits at half the
    // width, 4 * 100 / 2 = 200, and at (2 - 1.5) / 2 * 40 = 10.
    EXPECT_EQ(base[0].index, -1);
    EXPECT_EQ(base[0].centre, QPointF(200, 10));

    // The keys are set in reverse on purpose: the dots must still come out in time order, 1 s
    // before 3 s.
    clip.volume.setKey(3, 1);
    clip.volume.setKey(1, 2);
    const QList<VolumeLine::Dot> keyed = VolumeLine::dots(clip, 100, 40);
    ASSERT_EQ(keyed.size(), 2);
    EXPECT_EQ(keyed[0].centre, QPointF(100, 0));
    EXPECT_EQ(keyed[1].centre, QPointF(300, 20));
}

// The gestures on a panel: a 4 s clip at 0 on the audio track "Audio 1", 100 points per second.
class FadeVolumeUse : public EditorFixture {
protected:
    void SetUp() override
    {
        makeReady();
        Project p;
        Clip clip = makeClip("Tone", 0, 4);
        // A second clip far to the right keeps the playhead line clear of the first.
        p.tracks[audio].clips = {clip, makeClip("Far", 16, 4)};
        // The id is kept and not the clip, since edits and undo change the project's clip but not
        // the local copy.
        id = clip.id;
        (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
        model->setSnapping(false);
        model->viewport().setPps(100);
        model->setPlayhead(20);
        // Built once the model has its clips and scale. It is then shown and events are processed,
        // so that the lanes are laid out before mouse points are worked out from them.
        panel = std::make_unique<TimelinePanel>(*model, Look::studio(), TimelineDropServices {});
        panel->resize(1400, 700);
        panel->show();
        QApplication::processEvents();
        lanes = panel->lanes();
    }
    // The panel works on *model, so it has to go while the model is still there.
    void TearDown() override { panel.reset(); }

    // Looks the clip up anew on each call, so a test sees the state after its latest drag or undo.
    Clip clip() const { return *model->clip(id); }
    // A point of the clip's block from its top-left corner, in the lanes view.
    QPointF at(QPointF local) const
    {
        for (const TimelineRow& r : TimelineRows::compute(model->project(), model->viewport()))
            if (r.kind == TimelineRow::Kind::track && r.trackIndex == audio) {
                // Probes 1 point from the left at half the row's height, which hits "Tone" because
                // it starts at 0. The hit carries the block's rectangle.
                const LaneHit hit = LaneHit::at(model->project(), model->viewport(), r, 1, r.height / 2);
                // The rectangle's left edge is in timeline coordinates, so the scroll offset is
                // taken off. Its top counts from the row, so the row's y is added.
                return QPointF(hit.rect.left() - lanes->scroll(), r.y + hit.rect.top()) + local;
            }
        ADD_FAILURE() << "no audio lane";
        return {};
    }
    double blockHeight() const
    {
        for (const TimelineRow& r : TimelineRows::compute(model->project(), model->viewport()))
            if (r.kind == TimelineRow::Kind::track && r.trackIndex == audio)
                return LaneHit::at(model->project(), model->viewport(), r, 1, r.height / 2).rect.height();
        // Zero means that no audio row was found; the test that uses the height asserts that it is
        // above 20.
        return 0;
    }
    void send(QEvent::Type type, QPointF p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = {})
    {
        // A move has no button of its own in Qt, only the held ones in buttons; press and release
        // name the left button.
        QMouseEvent e(type, p, lanes->mapToGlobal(p),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, mods);
        // Each timestamp is 1000 above the last, also across several drags in one test.
        e.setTimestamp(time += 1000);
        QApplication::sendEvent(lanes, &e);
    }
    // Goes in quarters: a drag of 500 points moves to 125, 250, 375 and 500 before the release.
    // The release comes with no button held.
    void drag(QPointF from, QPointF to)
    {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i)
            send(QEvent::MouseMove, from + (to - from) * i / 4, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    static constexpr int audio = 3;
    QUuid id;
    std::unique_ptr<TimelinePanel> panel;
    // Belongs with panel: not to be used once TearDown has reset it.
    TrackLanesView* lanes = nullptr;
    unsigned long long time = 0;
};

TEST_F(FadeVolumeUse, AFadeHandleDraggedPastTheMiddleStopsThereAsOneUndoStep)
{
    const QPointF handle = at(FadeHandles::centre(clip(), Side::in, 100));
    const std::size_t steps = model->undoStack().size();

    // 8 points would be a fade of 0.08 s, well above the 0.02 s minimum, so it is the drag
    // threshold that discards it.
    drag(handle, handle + QPointF(8, 0)); // under the threshold: nothing
    EXPECT_FALSE(clip().fadeIn.has_value());
    EXPECT_DOUBLE_EQ(clip().start, 0) << "a short drag on a handle does not move the clip";
    EXPECT_EQ(model->undoStack().size(), steps);

    // The same point still hits the handle, since the short drag changed nothing. 500 points ask
    // for 5 s and are cut to half the clip.
    drag(handle, handle + QPointF(500, 0));
    ASSERT_TRUE(clip().fadeIn.has_value());
    EXPECT_DOUBLE_EQ(*clip().fadeIn, 2.0);
    EXPECT_DOUBLE_EQ(clip().start, 0);
    // Four moves and a release still add a single step.
    EXPECT_EQ(model->undoStack().size(), steps + 1);

    clock.advance(1); // apart from the previous change, so that it is a step of its own
    // Worked out from the current clip, which now has a fade-in.
    const QPointF out = at(FadeHandles::centre(clip(), Side::out, 100));
    drag(out, out - QPointF(75, 0));
    ASSERT_TRUE(clip().fadeOut.has_value());
    // 0.75 s, in whole frames of the project.
    EXPECT_NEAR(*clip().fadeOut, FrameGrid::nearest(0.75, model->project().settings.fps), 1e-9);

    EXPECT_EQ(model->undoStack().size(), steps + 2);
    // Takes back the fade-out alone, which shows that the two drags were not merged.
    model->undo();
    EXPECT_FALSE(clip().fadeOut.has_value());
    EXPECT_EQ(clip().fadeIn, std::optional<double>(2.0));
}

TEST_F(FadeVolumeUse, TheBaseDotDraggedUpRaisesTheLevelAndAPointDotMovesOnlyItsLevel)
{
    const double h = blockHeight();
    ASSERT_GT(h, 20);
    const QPointF base = at(VolumeLine::dots(clip(), 100, h)[0].centre);
    // The block's height spans levels 0 to 2, so a quarter of it is worth 0.5, and the level goes
    // from 1 to 1.5.
    drag(base, base - QPointF(0, h / 4));
    EXPECT_NEAR(clip().volume.value, 1.5, 1e-9);
    EXPECT_TRUE(clip().volume.keys.isEmpty());

    // Ctrl+Alt-click adds a point as Alt-click does (window managers often keep Alt-click).
    const QPointF onClip = at(QPointF(100, h * 0.75));
    send(QEvent::MouseButtonPress, onClip, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier);
    send(QEvent::MouseButtonRelease, onClip, Qt::NoButton, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(clip().volume.keys.size(), 2) << "a key at 0 with the base level and one at 1 s";

    // Index 1 is the new key at 1 s; index 0 is the one at the clip's start.
    const VolumeLine::Dot second = VolumeLine::dots(clip(), 100, h)[1];
    const QPointF dot = at(second.centre);
    drag(dot, dot + QPointF(30, h)); // sideways movement is ignored; down past the bottom gives 0
    const QList<Keyframed::Key> keys = clip().volume.keys;
    ASSERT_EQ(keys.size(), 2);
    // The 30 points sideways would have been 0.3 s, yet the key keeps its time.
    EXPECT_DOUBLE_EQ(keys[1].t, second.t);
    EXPECT_DOUBLE_EQ(keys[1].v, 0);
    EXPECT_DOUBLE_EQ(keys[0].v, 1.5);

    // One key is left, at 0 with level 1.5, and it turns into the flat level as in the rule tested
    // above.
    VolumeLine::remove(*model, clip(), second.t);
    EXPECT_TRUE(clip().volume.keys.isEmpty());
    EXPECT_DOUBLE_EQ(clip().volume.value, 1.5);
}

} // namespace

} // namespace tx::test
