// Times set with the mouse on the timeline land on the project's frame grid: a fade handle's
// length, a transition edge's length and a volume point Alt-clicked onto a clip, at 30 and 25
// frames a second, with the mouse on a timeline panel.
#include "support/editor_fixture.h"
#include "support/test_support.h"

#include "editor/frame_grid.h"
#include "editor/viewport.h"
#include "ui/timeline/fade_handles.h"
#include "ui/timeline/lane_hit.h"
#include "ui/timeline/timeline_panel.h"
#include "ui/timeline/timeline_rows.h"
#include "ui/timeline/track_lanes_view.h"
#include "ui/timeline/transition_block.h"

#include <QApplication>
#include <QMouseEvent>
#include <cmath>

namespace tx::test {

namespace {

// A 4 s sound "Tone" at 1 s on "Audio 1" and "Cut" right after it with a transition in, at 87
// points a second (no whole number of points to a frame).
class DragFrames : public EditorFixture {
protected:
    void loadAt(std::int64_t fps)
    {
        panel.reset();
        makeReady();
        Project p;
        p.settings.fps = fps;
        Clip tone = makeClip("Tone", 1, 4);
        Clip next = makeClip("Cut", 5, 4);
        TransitionInstance tr;
        tr.engine = QStringLiteral("dissolve");
        tr.duration = 0.5;
        next.transitionIn = tr;
        p.tracks[audio].clips = {tone, next, makeClip("Far", 30, 4)};
        id = tone.id;
        cut = next.id;
        (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
        model->setSnapping(false);
        model->viewport().setPps(87);
        model->setPlayhead(32);
        panel = std::make_unique<TimelinePanel>(*model, Look::studio(), TimelineDropServices {});
        panel->resize(1400, 700);
        panel->show();
        QApplication::processEvents();
        lanes = panel->lanes();
    }
    void TearDown() override { panel.reset(); }

    Clip clip(const QUuid& c) const { return *model->clip(c); }
    // A point of the Tone block from its top-left corner, in the lanes view.
    QPointF at(QPointF local) const
    {
        for (const TimelineRow& r : TimelineRows::compute(model->project(), model->viewport()))
            if (r.kind == TimelineRow::Kind::track && r.trackIndex == audio) {
                const double x = 1.5 * model->viewport().pps();
                const LaneHit hit = LaneHit::at(model->project(), model->viewport(), r, x, r.height / 2);
                return QPointF(hit.rect.left() - lanes->scroll(), r.y + hit.rect.top()) + local;
            }
        ADD_FAILURE() << "no audio lane";
        return {};
    }
    double blockHeight() const
    {
        for (const TimelineRow& r : TimelineRows::compute(model->project(), model->viewport()))
            if (r.kind == TimelineRow::Kind::track && r.trackIndex == audio)
                return r.height - 6;
        return 0;
    }
    void send(QEvent::Type type, QPointF p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = {})
    {
        QMouseEvent e(type, p, lanes->mapToGlobal(p),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, mods);
        e.setTimestamp(time += 1000);
        QApplication::sendEvent(lanes, &e);
    }
    void drag(QPointF from, QPointF to)
    {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i)
            send(QEvent::MouseMove, from + (to - from) * i / 4, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    static constexpr int audio = 3;
    QUuid id, cut;
    std::unique_ptr<TimelinePanel> panel;
    TrackLanesView* lanes = nullptr;
    unsigned long long time = 0;
};

TEST_F(DragFrames, FadesTransitionEdgesAndVolumePointsLandOnFrames)
{
    for (const std::int64_t fps : {30, 25}) {
        SCOPED_TRACE(testing::Message() << fps << " fps");
        loadAt(fps);
        const double pps = model->viewport().pps();

        const QPointF in = at(FadeHandles::centre(clip(id), FadeHandles::Side::in, pps));
        drag(in, in + QPointF(61, 0)); // 0.701 s
        ASSERT_TRUE(clip(id).fadeIn.has_value());
        EXPECT_TRUE(onFrameGrid(*clip(id).fadeIn, fps)) << *clip(id).fadeIn;
        EXPECT_NEAR(*clip(id).fadeIn, 61 / pps, 0.5 / double(fps) + 1e-9);
        EXPECT_TRUE(onFrameGrid(clip(id).start + *clip(id).fadeIn, fps)) << "the fade ends on a frame";

        clock.advance(1);
        const QPointF out = at(FadeHandles::centre(clip(id), FadeHandles::Side::out, pps));
        drag(out, out - QPointF(39, 0)); // 0.448 s
        ASSERT_TRUE(clip(id).fadeOut.has_value());
        EXPECT_TRUE(onFrameGrid(clip(id).end() - *clip(id).fadeOut, fps)) << *clip(id).fadeOut;

        // Far past the middle: the largest whole number of frames within half the clip.
        clock.advance(1);
        const QPointF moved = at(FadeHandles::centre(clip(id), FadeHandles::Side::out, pps));
        drag(moved, moved - QPointF(1000, 0));
        EXPECT_DOUBLE_EQ(*clip(id).fadeOut, 2.0);

        // Alt-click between two frames: the volume point goes on the nearer one.
        clock.advance(1);
        const QPointF onClip = at(QPointF(1.3377 * pps, blockHeight() * 0.75));
        send(QEvent::MouseButtonPress, onClip, Qt::LeftButton, Qt::AltModifier);
        send(QEvent::MouseButtonRelease, onClip, Qt::NoButton, Qt::AltModifier);
        const QList<Keyframed::Key> keys = clip(id).volume.keys;
        ASSERT_EQ(keys.size(), 2);
        EXPECT_TRUE(onFrameGrid(clip(id).start + keys[1].t, fps)) << keys[1].t;
        EXPECT_NEAR(keys[1].t, 1.3377, 0.5 / double(fps) + 0.5 / pps);

        // The transition's edge dragged by 23 points.
        const Clip c = clip(cut);
        TransitionBlock::edgeEnded(*model, c, *c.transitionIn, 23);
        const double length = clip(cut).transitionIn->duration;
        EXPECT_TRUE(onFrameGrid(length, fps)) << length;
        EXPECT_NEAR(length, 0.5 + 23 / pps, 0.5 / double(fps) + 1e-9);
        EXPECT_DOUBLE_EQ(TransitionBlock::onFrames(c, 99, fps), 4) << "at most the clip";
        EXPECT_DOUBLE_EQ(
            TransitionBlock::onFrames(c, 0, fps), FrameGrid::atOrAfter(TransitionBlock::minLength, fps));
    }
}

TEST(FadeOnFrames, TheDraggedLengthTakesTheNearestWholeFramesWithinHalfTheClip)
{
    struct Case {
        double duration;
        std::optional<double> length;
        std::int64_t fps;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {4, 0.701, 30, 0.7},
        {4, 0.717, 30, 0.7 + 1 / 30.0},
        {4, 0.701, 25, 0.72},
        {3.04, 1.52, 30, 1.5}, // half the clip lies between frames: the frame below it
        {4, std::nullopt, 30, std::nullopt},
        {4, 0.01, 30, std::nullopt}, // no whole frame
        {4, 0.02, 30, 1 / 30.0},
    };
    for (const Case& c : cases) {
        const std::optional<double> got
            = FadeHandles::onFrames(makeClip("c", 0, c.duration), c.length, c.fps);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.duration << " " << c.length.value_or(-1);
        if (got) {
            EXPECT_NEAR(*got, *c.expected, 1e-9);
        }
    }
}

} // namespace

} // namespace tx::test
