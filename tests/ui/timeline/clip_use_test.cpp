// A timeline panel on a model with three clips, driven by mouse events the way a user would:
// select, move, trim and split, then undo everything.
#include "support/editor_fixture.h"

#include "editor/interaction.h"
#include "editor/viewport.h"
#include "ui/timeline/timeline_panel.h"
#include "ui/timeline/timeline_rows.h"
#include "ui/timeline/track_lanes_view.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace tx::test {

namespace {

class ClipUseTest : public EditorFixture {
protected:
    void SetUp() override
    {
        hooks.openTransitionPanel = [](const QUuid&) {};
        makeReady();
        Project p = sample(); // "A" 0..5 and "B" 5..8 on track 2
        p.tracks[2].clips.append(makeClip("C", 10, 2));
        // Off screen to the right, so the timeline reaches past the playhead's place at 20 s.
        p.tracks[0].clips.append(makeClip("Far", 30, 2));
        (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
        model->setSnapping(false);
        model->viewport().setPps(80);
        model->setPlayhead(20); // the playhead line stays clear of the clips
        TimelineDropServices services;
        services.transitionByID = [](const QString& id) -> std::optional<TransitionPresetRef> {
            if (id == "t.cross")
                return TransitionPresetRef {id, "Cross", "Dissolves", "cross", {}};
            return std::nullopt;
        };
        services.thumbs = [this](const MediaItem&) { return thumbs; };
        services.openClipPanel = [this](const QUuid& id) { panels.append(id); };
        panel = std::make_unique<TimelinePanel>(*model, Look::studio(), services);
        panel->resize(1400, 700);
        panel->show();
        QApplication::processEvents();
        lanes = panel->lanes();
    }
    void TearDown() override { panel.reset(); }

    const TimelineRow* row(TimelineRow::Kind kind, int track) const
    {
        rows = TimelineRows::compute(model->project(), model->viewport());
        for (const TimelineRow& r : rows)
            if (r.kind == kind && r.trackIndex == track)
                return &r;
        return nullptr;
    }
    double laneY(int track) const
    {
        const TimelineRow* r = row(TimelineRow::Kind::track, track);
        return r ? r->y + r->height / 2 : -1;
    }
    void send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = {},
        int afterMs = 1000)
    {
        QMouseEvent e(type, at, lanes->mapToGlobal(at),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, mods);
        e.setTimestamp(time += afterMs); // far apart by default: no double clicks unless asked
        QApplication::sendEvent(lanes, &e);
    }
    void click(QPointF at, Qt::KeyboardModifiers mods = {})
    {
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, mods);
        send(QEvent::MouseButtonRelease, at, Qt::NoButton, mods);
    }
    void drag(QPointF from, QPointF to)
    {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i)
            send(QEvent::MouseMove, from + (to - from) * i / 4, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    const Clip* named(const QString& name) const
    {
        for (const Track& t : model->project().tracks)
            for (const Clip& c : t.clips)
                if (c.name == name)
                    return &c;
        return nullptr;
    }

    std::unique_ptr<TimelinePanel> panel;
    TrackLanesView* lanes = nullptr;
    QList<QUuid> panels;
    QList<QImage> thumbs; // what the cache holds
    mutable QList<TimelineRow> rows;
    unsigned long long time = 0;
};

TEST_F(ClipUseTest, GesturesEditTheProjectAndUndoRestoresIt)
{
    const Project original = model->project();
    const double y = laneY(2);

    click({200, y}); // inside A
    EXPECT_EQ(model->selection(), Selection::clip(named("A")->id));

    // Move B 80 pt to the right: it starts 1 s later, on its own track.
    drag({520, y}, {600, y});
    ASSERT_NE(named("B"), nullptr);
    EXPECT_DOUBLE_EQ(named("B")->start, 6);
    EXPECT_EQ(model->selection(), Selection::clip(named("B")->id));
    EXPECT_EQ(model->project().tracks[2].clips.size(), 3);

    // Trim C's right edge 40 pt to the left: it ends half a second earlier.
    drag({957, y}, {917, y});
    EXPECT_DOUBLE_EQ(named("C")->end(), 11.5);
    EXPECT_DOUBLE_EQ(named("C")->start, 10);

    // A movement under the thresholds is a click, not a move.
    drag({300, y}, {302, y});
    EXPECT_DOUBLE_EQ(named("A")->start, 0);

    // Blade A at 2 s.
    model->interaction().setBladeMode(true);
    click({160, y});
    model->interaction().setBladeMode(false);
    ASSERT_EQ(model->project().tracks[2].clips.size(), 4);
    EXPECT_DOUBLE_EQ(named("A")->duration, 2);

    // A double click opens the clip's panel.
    for (int i = 0; i < 2; ++i) {
        send(QEvent::MouseButtonPress, {850, y}, Qt::LeftButton, {}, 20);
        send(QEvent::MouseButtonRelease, {850, y}, Qt::NoButton, {}, 20);
    }
    EXPECT_EQ(panels, QList<QUuid> {named("C")->id});

    while (model->canUndo() && model->project() != original)
        model->undo();
    EXPECT_EQ(model->project(), original);
}

TEST_F(ClipUseTest, LockedTrackTakesNoTrimOrMoveAndAltClickAddsAVolumePoint)
{
    (void)model->updateTrack(model->project().tracks[2].id, [](Track& t) { t.locked = true; });
    const Project locked = model->project();
    const double y = laneY(2);
    drag({957, y}, {917, y}); // trim C
    drag({520, y}, {600, y}); // move B
    drag({3, y}, {60, y}); // trim A's left edge
    EXPECT_EQ(model->project(), locked);

    (void)model->updateTrack(model->project().tracks[2].id, [](Track& t) { t.locked = false; });
    click({120, y}, Qt::AltModifier);
    ASSERT_EQ(named("A")->volume.keys.size(), 2);
    EXPECT_DOUBLE_EQ(named("A")->volume.keys[1].t, 1.5);
}

TEST_F(ClipUseTest, CursorFollowsBladeModeAndHandles)
{
    const double y = laneY(2);
    send(QEvent::MouseMove, {200, y}, Qt::NoButton);
    EXPECT_FALSE(lanes->testAttribute(Qt::WA_SetCursor));
    send(QEvent::MouseMove, {3, y}, Qt::NoButton);
    EXPECT_EQ(lanes->cursor().shape(), Qt::SizeHorCursor);
    model->interaction().setBladeMode(true);
    send(QEvent::MouseMove, {200, y}, Qt::NoButton);
    EXPECT_EQ(lanes->cursor().shape(), Qt::CrossCursor);
    send(QEvent::MouseMove, {1200, y}, Qt::NoButton);
    EXPECT_FALSE(lanes->testAttribute(Qt::WA_SetCursor));
}

TEST_F(ClipUseTest, CutMarksAndTransitionEdgeThroughTheMouse)
{
    const TimelineRow* lane = row(TimelineRow::Kind::track, 2);
    ASSERT_NE(lane, nullptr);
    const QPointF cut(5 * 80, lane->y + lane->height - 10); // the A|B cut mark
    const QUuid b = named("B")->id;
    click(cut);
    EXPECT_EQ(model->selectedCuts(), QSet<QUuid> {b});
    EXPECT_EQ(model->selection(), Selection::clip(b));

    // A transition dropped on the mark; a file dropped there is refused.
    QMimeData text;
    text.setText("tr:t.cross");
    QDragEnterEvent enter(cut.toPoint(), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(lanes, &enter);
    QDropEvent drop(cut, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(lanes, &drop);
    QApplication::processEvents();
    ASSERT_TRUE(named("B")->transitionIn.has_value());
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile("/tmp/a.mov")});
    QDragEnterEvent fileEnter(cut.toPoint(), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(lanes, &fileEnter);
    QDropEvent refused(cut, Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(lanes, &refused);
    EXPECT_FALSE(refused.isAccepted());

    // The transition block's right edge in the effect lane: under 10 pt nothing, 40 pt → +0.5 s.
    const TimelineRow* fx = row(TimelineRow::Kind::fx, 2);
    ASSERT_NE(fx, nullptr);
    const QPointF edge(5 * 80 + 80 - 2, fx->y + fx->height / 2);
    drag(edge, edge + QPointF(8, 0));
    EXPECT_DOUBLE_EQ(named("B")->transitionIn->duration, 1);
    drag(edge, edge + QPointF(40, 0));
    EXPECT_DOUBLE_EQ(named("B")->transitionIn->duration, 1.5);
    model->undo();
    EXPECT_DOUBLE_EQ(named("B")->transitionIn->duration, 1);
}

TEST_F(ClipUseTest, TilesComeFromTheCacheAndFillInWhenMediaVersionMoves)
{
    MediaItem movie;
    movie.duration = 10;
    movie.hasVideo = true;
    Project p = model->project();
    p.media = {movie};
    p.tracks[2].clips[0].mediaID = movie.id;
    (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
    QApplication::processEvents();
    const QPoint at(200, int(laneY(2)) + 18);
    auto pixel = [&] {
        QImage image(lanes->size(), QImage::Format_ARGB32_Premultiplied);
        lanes->render(&image);
        return image.pixelColor(at);
    };
    const QColor placeholder = pixel();
    QImage green(48, 30, QImage::Format_RGB32);
    green.fill(QColor(0, 255, 0));
    thumbs = {green};
    model->bumpMediaVersion();
    QApplication::processEvents();
    const QColor filled = pixel();
    EXPECT_GT(filled.green(), placeholder.green() + 60);
    EXPECT_LT(filled.red(), placeholder.red());

    // Offline media: the dark red fill, no tiles.
    model->setOffline({movie.id});
    QApplication::processEvents();
    const QColor offline = pixel();
    EXPECT_GT(offline.red(), 2 * offline.green());
}

} // namespace

} // namespace tx::test
