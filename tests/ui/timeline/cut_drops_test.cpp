// A transition dropped near a cut, on the clip blocks, the lane or the effect lane, within a cut
// mark's hit distance at the current zoom, goes to that cut; the status then names the clip after
// the cut and its time, which tells the two halves of one clip apart.
#include "support/editor_fixture.h"

#include "editor/viewport.h"
#include "ui/kit/payload.h"
#include "ui/timeline/timeline_panel.h"
#include "ui/timeline/timeline_rows.h"
#include "ui/timeline/track_lanes_view.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>

namespace tx::test {

namespace {

class CutDropsTest : public EditorFixture {
protected:
    void SetUp() override
    {
        makeReady();
        TimelineDropServices services;
        services.transitionByID = [](const QString& id) -> std::optional<TransitionPresetRef> {
            if (id == "t.cross-dissolve")
                return TransitionPresetRef {id, "Cross Dissolve", "Dissolve", "dissolve", {}};
            return std::nullopt;
        };
        services.effectByID = [](const QString& id) -> std::optional<EffectPresetRef> {
            if (id != "glow")
                return std::nullopt;
            EffectInstance layer;
            layer.presetID = id;
            layer.engine = "glow";
            return EffectPresetRef {id, "Glow", {layer}};
        };
        panel = std::make_unique<TimelinePanel>(*model, Look::studio(), services);
        panel->resize(1400, 700);
        panel->show();
        QApplication::processEvents();
    }
    void TearDown() override { panel.reset(); }

    // One clip cut in two at 5 s on "Video 1": both halves carry its name.
    void load(double pps)
    {
        Project p;
        p.tracks[2].clips = {makeClip("clip1080", 0, 5), makeClip("clip1080", 5, 5)};
        (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
        model->setSnapping(false);
        model->viewport().setPps(pps);
        model->viewport().setScrollX(0);
        QApplication::processEvents();
    }
    const Clip& half(int i) const { return model->project().tracks[2].clips[i]; }

    // Where a row of track 2 is in the lanes view: its top and height.
    TimelineRow row(TimelineRow::Kind kind) const
    {
        for (const TimelineRow& r : TimelineRows::compute(model->project(), model->viewport()))
            if (r.kind == kind && r.trackIndex == 2)
                return r;
        ADD_FAILURE() << "no row";
        return {};
    }

    // Drags the text over the lanes view and drops it at the point.
    void dropAt(QPointF at, const QString& text)
    {
        QWidget* lanes = panel->lanes();
        QMimeData mime;
        mime.setText(text);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(lanes, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(lanes, &move);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(lanes, &drop);
        QApplication::processEvents();
    }

    std::unique_ptr<TimelinePanel> panel;
};

TEST_F(CutDropsTest, ATransitionNearACutGoesToTheCut)
{
    enum class Where { block, bandAbove, effectLane };
    struct Case {
        const char* name;
        double pps;
        double px; // from the cut, points
        Where where;
        int into; // the half that gets the transition
    };
    const Case cases[] = {
        {"2 px left, on the first half's block", 80, -2, Where::block, 1},
        {"2 px right, on the second half's block", 80, 2, Where::block, 1},
        {"at the mark's reach", 80, -8, Where::block, 1},
        {"just past the reach", 80, -9, Where::block, 0},
        {"on the lane above the blocks", 80, -3, Where::bandAbove, 1},
        {"on the effect lane", 80, -6, Where::effectLane, 1},
        {"zoomed out: the reach is still in points", 20, -7, Where::block, 1},
        {"zoomed out, past the reach", 20, -12, Where::block, 0},
        {"zoomed in", 400, 7.5, Where::block, 1},
    };
    for (const Case& c : cases) {
        load(c.pps);
        const double x = 5 * c.pps + c.px - panel->lanes()->scroll();
        const TimelineRow r
            = row(c.where == Where::effectLane ? TimelineRow::Kind::fx : TimelineRow::Kind::track);
        const double y = r.y + (c.where == Where::bandAbove ? 1 : r.height / 2);
        dropAt({x, y}, Payload::make(Payload::tr, QStringLiteral("t.cross-dissolve")));
        ASSERT_EQ(model->project().tracks[2].clips.size(), 2) << c.name;
        EXPECT_EQ(half(c.into).transitionIn.has_value(), true) << c.name;
        EXPECT_FALSE(half(1 - c.into).transitionIn.has_value()) << c.name;
        EXPECT_EQ(model->status(),
            c.into == 1 ? QStringLiteral("Added Cross Dissolve into clip1080 at 00:00:05:00.")
                        : QStringLiteral("Added Cross Dissolve into clip1080 at 00:00:00:00."))
            << c.name;
    }
}

TEST_F(CutDropsTest, OtherDropsNearACutStayWithTheClipUnderThePointer)
{
    load(80);
    const TimelineRow r = row(TimelineRow::Kind::track);
    dropAt({5 * 80 - 2 - panel->lanes()->scroll(), r.y + r.height / 2}, Payload::make(Payload::fx, "glow"));
    EXPECT_EQ(half(0).effects.size(), 1);
    EXPECT_TRUE(half(1).effects.isEmpty());
    EXPECT_FALSE(half(0).transitionIn || half(1).transitionIn);
}

} // namespace

} // namespace tx::test
