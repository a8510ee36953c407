/*
 * Drives a shown TimelinePanel with real Qt events and button presses, then reads the outcome from
 * the model, the viewport or the widgets. The fixture fixes the scale at 80 pt per second and
 * turns snapping off, so a pointer position converts to an exact time. Model changes reach the
 * panel's metrics, headers and corner at once, and most tests read them without waiting for
 * events. The tests cover geometry and scrolling, track headers, drag and drop, and the toolbar's
 * three widths.
 */
#include "support/editor_fixture.h"

#include "../kit/kit_test_support.h"
#include "editor/interaction.h"
#include "editor/viewport.h"
#include "ui/kit/key.h"
#include "ui/kit/payload.h"
#include "ui/timeline/ruler_corner.h"
#include "ui/timeline/scroll_zoom_monitor.h"
#include "ui/timeline/timeline_bar.h"
#include "ui/timeline/timeline_geometry.h"
#include "ui/timeline/timeline_panel.h"
#include "ui/timeline/timeline_toolbar.h"
#include "ui/timeline/track_header.h"
#include "ui/timeline/track_header_column.h"
#include "ui/timeline/track_lanes_view.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QSlider>
#include <QWheelEvent>

namespace tx::test {

namespace {

// The media item has a known length of 4 s, and the project is put in place before the panel is
// built on it.
class PanelTest : public EditorFixture {
protected:
    void SetUp() override
    {
        makeReady();
        item.name = "four";
        item.duration = 4;
        item.hasVideo = true;
        Project p = sample();
        p.media = {item};
        (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
        // With snapping on, a drop or a click near a clip edge could land on that edge instead of
        // the time under the pointer.
        model->setSnapping(false);
        model->viewport().setPps(80);
        panel = std::make_unique<TimelinePanel>(*model, Look::studio());
        panel->resize(1400, 700);
        // The panel has to be shown: its wheel monitor is installed while it is visible and
        // removed when it is hidden.
        panel->show();
        QApplication::processEvents();
    }
    // The panel was built on the model, so it is destroyed before the model is.
    void TearDown() override { panel.reset(); }

    // y of the middle of track i's lane in the lanes view.
    double laneY(int i) const
    {
        // Computed from the model on each call, so it follows changes of rows and scale. Track 0
        // is 66 pt high from y 0, which gives 33; a track without a row gives −1.
        for (const TimelineRow& r : TimelineRows::compute(model->project(), model->viewport()))
            if (r.kind == TimelineRow::Kind::track && r.trackIndex == i)
                return r.y + r.height / 2;
        return -1;
    }

    // Sends the drag event straight to the lanes, since a test has no system drag to produce it. A
    // leave ignores position and data, and a type other than enter, move or leave is sent as a
    // drop.
    void drag(QEvent::Type type, QPointF at, QMimeData& mime)
    {
        QWidget* lanes = panel->lanes();
        if (type == QEvent::DragEnter) {
            QDragEnterEvent e(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(lanes, &e);
        } else if (type == QEvent::DragMove) {
            QDragMoveEvent e(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(lanes, &e);
        } else if (type == QEvent::DragLeave) {
            QDragLeaveEvent e;
            QApplication::sendEvent(lanes, &e);
        } else {
            QDropEvent e(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(lanes, &e);
        }
        QApplication::processEvents();
    }

    MediaItem item;
    std::unique_ptr<TimelinePanel> panel;
};

TEST_F(PanelTest, GeometryIsHandedToTheModelAndTheMonitor)
{
    const TimelineMetrics& m = panel->metrics();
    EXPECT_DOUBLE_EQ(model->viewport().timelineWidth(), m.lanesWidth);
    // The sample is short enough for the 60 s minimum to apply: 60 × 80 = 4800 pt, wider than the
    // lanes of a 1400 pt panel.
    EXPECT_DOUBLE_EQ(panel->geometry().contentWidth, std::max(m.lanesWidth, 60 * 80.0));
    EXPECT_DOUBLE_EQ(panel->geometry().lanesRect.width(), m.lanesWidth);
    EXPECT_TRUE(panel->monitor().installed());
    EXPECT_TRUE(panel->bar()->scrollSlider()->isEnabled());

    // The new content is 120 pt, less than the lanes' width, so the largest scroll drops to 0 and
    // the slider is disabled.
    model->viewport().setPps(2); // 60 s at 2 pt/s fits: nothing to scroll
    EXPECT_DOUBLE_EQ(panel->metrics().maxScroll, 0);
    EXPECT_FALSE(panel->bar()->scrollSlider()->isEnabled());
}

TEST_F(PanelTest, HeadersAreKeptByIdAndUpdatedInPlace)
{
    const Track video = model->project().tracks[2];
    // Headers are looked up by track id plus a flag: false for the track's own header, true for
    // its effect lane's.
    TrackHeader* header = panel->headers()->header(video.id, false);
    ASSERT_NE(header, nullptr);
    // An asterisk marks a button that is on, as the lock shows below: lock.open becomes lock.fill*
    // once pressed.
    EXPECT_EQ(header->buttonStates(),
        (QStringList {"eye*", "lock.open", "chevron.up", "chevron.down", "minus.circle.fill"}));
    ASSERT_NE(panel->headers()->header(video.id, true), nullptr);

    header->pressButton(1); // lock
    // The same pointer must come back: the edit updates the header in place, and a rebuilt one
    // would leave this pointer dangling.
    EXPECT_EQ(panel->headers()->header(video.id, false), header);
    EXPECT_EQ(header->buttonStates()[1], "lock.fill*");

    panel->headers()->header(video.id, true)->pressButton(0); // hide the effect lane
    // Hiding the lane removes its header, while the track's own header stays and keeps its height.
    EXPECT_EQ(panel->headers()->header(video.id, true), nullptr);
    EXPECT_EQ(header->height(), 66);
}

TEST_F(PanelTest, MediaDragShowsTheGhostOnTheLaneUnderThePointerAndDropPlacesIt)
{
    model->interaction().setDragMedia(item);
    QMimeData mime;
    mime.setText(Payload::make(item.id));
    // The x that shows 10 s: time × pps, less the scroll, because events use view coordinates.
    const double x = 10 * 80 - panel->lanes()->scroll();
    drag(QEvent::DragEnter, {x, laneY(0)}, mime);
    drag(QEvent::DragMove, {x, laneY(0)}, mime);
    // A ghost holds track, start and length: 800 pt / 80 is 10 s, and the 4 s come from the
    // dragged item.
    EXPECT_EQ(model->interaction().ghost(), (Ghost {0, 10, 4}));
    drag(QEvent::DragMove, {x, laneY(1)}, mime);
    EXPECT_EQ(model->interaction().ghost(), (Ghost {1, 10, 4}));
    drag(QEvent::Drop, {x, laneY(1)}, mime);
    EXPECT_FALSE(model->interaction().ghost().has_value());
    // Track 1 is empty in the sample, so the dropped clip is its only one.
    ASSERT_EQ(model->project().tracks[1].clips.size(), 1);
    EXPECT_DOUBLE_EQ(model->project().tracks[1].clips[0].start, 10);
}

TEST_F(PanelTest, OtherDragsShowTheDropLineUntilTheyLeave)
{
    QMimeData mime;
    mime.setText("fx:glow");
    drag(QEvent::DragEnter, {200, laneY(3)}, mime);
    drag(QEvent::DragMove, {200, laneY(3)}, mime);
    // The drop line is kept in content coordinates, so the scroll is added to the pointer's x.
    EXPECT_EQ(panel->lanes()->dropX(3), 200 + panel->lanes()->scroll());
    drag(QEvent::DragLeave, {}, mime);
    EXPECT_FALSE(panel->lanes()->dropX(3).has_value());
}

TEST_F(PanelTest, EmptyLaneClickClearsSelectionAndScrubs)
{
    model->setSelection(Selection::clip(model->project().tracks[2].clips[0].id));
    // 6.5 × 80 = 520 pt is a free spot on track 0 in an unscrolled view, so the click hits no
    // clip.
    click(panel->lanes(), {6.5 * 80, laneY(0)});
    EXPECT_TRUE(model->selection().isNone());
    EXPECT_DOUBLE_EQ(model->playhead(), 6.5);
}

struct WheelCase {
    const char* name;
    QPoint angleDelta;
    Qt::KeyboardModifiers modifiers;
    double scrollX; // expected, from 100
    double pps; // expected, from 80
};

class PanelWheelTest : public PanelTest, public ::testing::WithParamInterface<WheelCase> { };

TEST_P(PanelWheelTest, WheelOverTheLanes)
{
    const WheelCase& c = GetParam();
    model->viewport().setScrollX(100);
    QWidget* lanes = panel->lanes();
    const QPointF at(300, laneY(0));
    // The pixel delta is empty and there is no scroll phase, so the event counts as a plain wheel:
    // an angle delta of 120 is one notch, or 12 pt.
    QWheelEvent e(at, lanes->mapToGlobal(at), QPoint(), c.angleDelta, Qt::NoButton, c.modifiers,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(lanes, &e);
    EXPECT_NEAR(model->viewport().scrollX(), c.scrollX, 1e-9);
    EXPECT_NEAR(model->viewport().pps(), c.pps, 1e-9);
}

// For the zoom, the time under the pointer must stay put: (300 + 100) / 80 = 5 s. At 80 ×
// exp(0.1), about 88.4 pps, 5 s lies at about 442 pt, so the scroll becomes about 142.
INSTANTIATE_TEST_SUITE_P(Cases, PanelWheelTest,
    ::testing::Values(WheelCase {"sidewaysNotch", {-120, 0}, Qt::NoModifier, 112, 80},
        WheelCase {"shiftVertical", {0, 120}, Qt::ShiftModifier, 88, 80},
        WheelCase {"ctrlZoomsAroundPointer", {0, 120}, Qt::ControlModifier,
            (400 / 80.0) * 80 * std::exp(0.1) - 300, 80 * std::exp(0.1)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelTest, MonitorPassesOtherWindowsAndInstallsOnce)
{
    model->viewport().setScrollX(100);
    panel->monitor().install(); // a second install while shown adds nothing
    QWidget other;
    other.resize(1400, 700);
    const QPointF inLanes = panel->geometry().lanesRect.center();
    // The position lies inside the lanes' rectangle, but in another window, so coordinates alone
    // must not decide.
    QWheelEvent foreign(inLanes, other.mapToGlobal(inLanes), QPoint(), QPoint(-120, 0), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&other, &foreign);
    EXPECT_DOUBLE_EQ(model->viewport().scrollX(), 100);

    QWidget* lanes = panel->lanes();
    const QPointF at(300, laneY(0));
    QWheelEvent own(at, lanes->mapToGlobal(at), QPoint(), QPoint(-120, 0), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(lanes, &own);
    // One notch moves 12 pt; had the second install counted, it would have moved 24.
    EXPECT_DOUBLE_EQ(model->viewport().scrollX(), 112);

    panel->hide();
    EXPECT_FALSE(panel->monitor().installed());
    // Once the panel is hidden, the event that scrolled before has no effect, even when sent
    // straight to the lanes.
    QApplication::sendEvent(lanes, &own);
    EXPECT_DOUBLE_EQ(model->viewport().scrollX(), 112);
}

TEST_F(PanelTest, ToolbarNarrowsToCompactThenScrollsAndCountsCuts)
{
    TimelineToolbar* bar = panel->toolbar();
    // The size hint is the full row's width, so this is the narrowest bar that still shows it; one
    // point less brings the compact row.
    bar->resize(bar->sizeHint().width(), 30);
    EXPECT_EQ(bar->variant(), 0);
    EXPECT_TRUE(bar->shownTexts().contains("TRANSITION ON ALL CUTS"));
    bar->resize(bar->sizeHint().width() - 1, 30);
    EXPECT_EQ(bar->variant(), 1);
    EXPECT_TRUE(bar->shownTexts().contains("ALL CUTS"));
    EXPECT_FALSE(bar->shownTexts().contains("Timeline"));
    bar->resize(200, 30);
    EXPECT_EQ(bar->variant(), 2);

    bar->resize(bar->sizeHint().width(), 30);
    // The ids match no real cuts: the label only counts the selection.
    model->setSelectedCuts({QUuid::createUuid(), QUuid::createUuid()});
    EXPECT_TRUE(bar->shownTexts().contains("2 CUTS SELECTED"));
    ASSERT_TRUE(bar->press("Blade"));
    ASSERT_TRUE(bar->press("Blade"));
    EXPECT_EQ(model->status(), "Blade off.");
}

TEST_F(PanelTest, TheNarrowRowShowsEveryKeyByItsSymbolAndFitsWhereTheCompactOneDoesNot)
{
    TimelineToolbar* bar = panel->toolbar();
    bar->resize(bar->sizeHint().width(), 30);
    QWidget* full = bar->shownRow();
    const int fullKeys = int(full->findChildren<Key*>().size());
    int compactWidth = 0;
    // Narrows the bar in steps of 10 until the last row appears, remembering the last width at
    // which the compact row still fitted. Ten points less is then a width only the narrow row can
    // use.
    for (int w = bar->sizeHint().width(); w > 100 && bar->variant() < 2; w -= 10) {
        bar->resize(w, 30);
        if (bar->variant() == 1)
            compactWidth = w;
    }
    ASSERT_GT(compactWidth, 0);
    bar->resize(compactWidth - 10, 30);
    ASSERT_EQ(bar->variant(), 2);
    QWidget* narrow = bar->shownRow();
    // Its own width fits: nothing is scrolled out of reach, and its keys show no title.
    EXPECT_LE(narrow->sizeHint().width(), compactWidth - 10);
    const QList<Key*> keys = narrow->findChildren<Key*>();
    EXPECT_EQ(int(keys.size()), fullKeys);
    for (Key* key : keys) {
        EXPECT_TRUE(key->title().isEmpty()) << key->accessibleName().toStdString();
        EXPECT_FALSE(key->accessibleName().isEmpty());
        // With the titles gone, the tooltip must open with the key's name, so that a symbol can
        // still be identified.
        EXPECT_TRUE(key->toolTip().startsWith(key->accessibleName() + QStringLiteral(": ")))
            << key->toolTip().toStdString();
        // Checks the laid-out keys as well as the size hint: none may end beyond the bar's right
        // edge.
        EXPECT_LE(key->x() + key->width(), bar->width()) << key->accessibleName().toStdString();
    }
    EXPECT_FALSE(bar->shownTexts().contains("Split"));
    EXPECT_TRUE(bar->shownTexts().contains("ALL CUTS"));
    // A narrow key works and is lit as the full one is.
    ASSERT_TRUE(bar->press("Blade"));
    EXPECT_TRUE(model->interaction().bladeMode());
    for (Key* key : keys) {
        if (key->accessibleName() == u"Blade") {
            EXPECT_TRUE(key->lit());
        }
    }
    ASSERT_TRUE(bar->press("Blade"));
    EXPECT_EQ(model->status(), "Blade off.");
}

TEST_F(PanelTest, CornerShowsMarkerButtonsOnlyWithMarkers)
{
    // The sample project brings markers of its own, so the buttons are there before any edit.
    EXPECT_TRUE(panel->corner()->markerButtonsShown());
    (void)model->clearMarkers();
    EXPECT_FALSE(panel->corner()->markerButtonsShown());
}

} // namespace

} // namespace tx::test
