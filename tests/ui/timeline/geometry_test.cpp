/*
 * Checks the arithmetic behind the timeline without building a panel: content width and scroll
 * limits, row layout, ruler ticks and marker flags, and what a wheel or pinch event leads to.
 * Tables of cases feed plain inputs to the compute functions and compare the results with
 * hand-worked numbers. Only the row and ruler-menu tests need an editor model, which they fill
 * with one whole-document edit before computing from it. Horizontal positions follow one rule: x =
 * time × pps − scroll.
 */
#include "support/editor_fixture.h"

#include "editor/viewport.h"
#include "ui/timeline/ruler_scale.h"
#include "ui/timeline/scroll_zoom_decision.h"
#include "ui/timeline/timeline_metrics.h"
#include "ui/timeline/timeline_rows.h"

#include <cmath>

namespace tx::test {

namespace {

struct MetricsCase {
    const char* name;
    double area, duration, pps, scrollX;
    // In order: lanes width, content width, largest scroll, shown scroll. For emptyZoomedIn, 60 s
    // × 50 gives 3000 of content, and taking off 1000 of lanes leaves a largest scroll of 2000.
    TimelineMetrics expected;
};

class MetricsTest : public ::testing::TestWithParam<MetricsCase> { };

TEST_P(MetricsTest, DerivesLanesContentAndScroll)
{
    const MetricsCase& c = GetParam();
    EXPECT_EQ(TimelineMetrics::compute(c.area, c.duration, c.pps, c.scrollX), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MetricsTest,
    ::testing::Values(
        // W = max(w − 186, 100): a narrow area still has 100 pt of lanes.
        MetricsCase {"narrow", 250, 0, 10, 0, {100, 600, 500, 0}},
        // An empty project is 60 s of content; wide lanes are never short of content.
        MetricsCase {"emptyProject", 1186, 0, 10, 0, {1000, 1000, 0, 0}},
        MetricsCase {"emptyZoomedIn", 1186, 0, 50, 20, {1000, 3000, 2000, 20}},
        // 30 s past the last clip.
        MetricsCase {"pastLastClip", 1186, 70, 20, 0, {1000, 2000, 1000, 0}},
        // A stale scroll past the end shows the end; the model's value is left alone.
        MetricsCase {"scrollPastEnd", 1186, 70, 20, 5000, {1000, 2000, 1000, 1000}}),
    [](const auto& info) { return std::string(info.param.name); });

class RowsTest : public EditorFixture { };

TEST_F(RowsTest, HeaderAndLaneRowsShareHeightsAndSkipHiddenEffectLanes)
{
    makeReady();
    Project p = sample();
    // Hiding this effect lane must drop its row altogether, so that rows[1] is already track 1.
    p.tracks[0].fxHidden = true;
    (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
    const QList<TimelineRow> rows = TimelineRows::compute(model->project(), model->viewport());

    // Tracks 0..4: video ×3 (effect lanes of 21 pt except the hidden one), audio ×2, then the new row.
    QList<std::pair<TimelineRow::Kind, int>> shape;
    for (const TimelineRow& r : rows)
        shape.append({r.kind, r.trackIndex});
    using K = TimelineRow::Kind;
    EXPECT_EQ(shape,
        (QList<std::pair<K, int>> {{K::track, 0}, {K::track, 1}, {K::fx, 1}, {K::track, 2}, {K::fx, 2},
            {K::track, 3}, {K::track, 4}, {K::newTrack, -1}}));
    // Rows must touch exactly: with a gap or an overlap, a y between two rows would hit neither or
    // both.
    for (qsizetype i = 1; i < rows.size(); ++i)
        EXPECT_DOUBLE_EQ(rows[i].y, rows[i - 1].bottom()) << i;
    EXPECT_DOUBLE_EQ(rows[0].height, 66);
    // Row 5 is track 3, the first audio track, after three video tracks and two effect lanes.
    EXPECT_DOUBLE_EQ(rows[5].height, 50);

    model->viewport().setTrackScale(2);
    const QList<TimelineRow> scaled = TimelineRows::compute(model->project(), model->viewport());
    EXPECT_DOUBLE_EQ(scaled[0].height, 132);
    EXPECT_EQ(TimelineRows::at(scaled, 131)->trackIndex, 0);
    // A row owns its top edge but not its bottom: scaled track 0 covers 0 up to 132, so 131 hits
    // it and 132 already hits track 1.
    EXPECT_EQ(TimelineRows::at(scaled, 132)->trackIndex, 1);
}

// Major ticks fall on every fifth step, so the second label is 5 × step: steps of 15 s at 8 pps
// give 75 s, written 1:15.
struct TickCase {
    const char* name;
    double pps;
    double step;
    QString secondLabel; // the label of the second major tick from 0
};

class RulerStepTest : public ::testing::TestWithParam<TickCase> { };

TEST_P(RulerStepTest, ThresholdsAreStrictAndLabelsFollowTheStep)
{
    const TickCase& c = GetParam();
    // A pps exactly on a threshold takes the coarser step: 121 gives 0.5 s, 120 gives 1 s.
    EXPECT_DOUBLE_EQ(RulerScale::stepFor(c.pps).step, c.step);
    // The width must reach the second major tick in each case; the farthest, 300 s at 3 pps, lies
    // at 900 pt.
    const QList<RulerTick> ticks = RulerScale::ticks(c.pps, 0, 20000);
    QStringList labels;
    for (const RulerTick& t : ticks)
        if (t.major)
            labels << t.label;
    ASSERT_GE(labels.size(), 2);
    EXPECT_EQ(labels[1], c.secondLabel);
}

INSTANTIATE_TEST_SUITE_P(Cases, RulerStepTest,
    ::testing::Values(TickCase {"p601", 601, 0.2, "0:01.0"}, TickCase {"p300", 300, 0.5, "0:02.5"},
        TickCase {"p121", 121, 0.5, "0:02.5"}, TickCase {"p120", 120, 1, "0:05"},
        TickCase {"p50", 50, 2, "0:10"}, TickCase {"p20", 20, 5, "0:25"}, TickCase {"p8", 8, 15, "1:15"},
        TickCase {"p3", 3, 60, "5:00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RulerScaleTest, LabelsAndScrolledTicks)
{
    EXPECT_EQ(RulerScale::label(75, 1), "1:15");
    // A step below one second adds a decimal to the label; whole steps print none.
    EXPECT_EQ(RulerScale::label(2.5, 0.5), "0:02.5");
    // Minutes are not carried into hours: 3661 s stays 61 min 1 s.
    EXPECT_EQ(RulerScale::label(3661, 60), "61:01");

    // Scrolled so that s is not a multiple of the step: the first tick lies left of the edge.
    const QList<RulerTick> ticks = RulerScale::ticks(100, 250, 500);
    ASSERT_FALSE(ticks.isEmpty());
    // At 100 pps the step is 1 s. The left edge is at 250 / 100 = 2.5 s, rounded down to 2 s, and
    // 2 × 100 − 250 puts that tick at −50.
    EXPECT_DOUBLE_EQ(ticks.first().t, 2);
    EXPECT_DOUBLE_EQ(ticks.first().x, -50);
    EXPECT_DOUBLE_EQ(ticks.last().t, 7); // last visible time (s + width) / p = 7.5
    QStringList labels;
    for (const RulerTick& t : ticks)
        if (t.major)
            labels << t.label;
    // Majors are counted from time zero, not from the first visible tick, so of 2 to 7 s only 5 s
    // carries a label.
    EXPECT_EQ(labels, QStringList {"0:05"});
}

TEST(RulerScaleTest, MarkerFlagsReachTenPointsOutside)
{
    QList<Marker> markers;
    for (double x : {-11.0, -9.0, 0.0, 109.0, 111.0})
        markers.append(Marker {QUuid::createUuid(), (x + 200) / 10, QString()}); // pps 10, scroll 200
    EXPECT_EQ(RulerScale::markerXs(markers, 10, 200, 100), (QList<double> {-9, 0, 109}));
}

class RulerMenuTest : public EditorFixture { };

TEST_F(RulerMenuTest, RemovesTheFirstMarkerNearThePlayheadAndDisablesWithoutMarkers)
{
    makeReady();
    QList<MenuItem> menu = RulerScale::menu(*model);
    EXPECT_FALSE(findItem(menu, "Remove Marker at Playhead")->enabled);
    EXPECT_FALSE(findItem(menu, "Cut at All Markers")->enabled);
    EXPECT_FALSE(findItem(menu, "Clear All Markers")->enabled);

    Project p = model->project();
    p.tracks[2].clips = {makeClip("bed", 0, 10)}; // a timeline the playhead can stand in
    const Marker first {QUuid::createUuid(), 3.02, "first"};
    const Marker second {QUuid::createUuid(), 2.99, "second"};
    const Marker far {QUuid::createUuid(), 3.2, "far"};
    // The order matters: far comes first but is 0.2 s away and out of reach; second is nearer
    // (0.01 s) than first (0.02 s), yet the first match in list order is the one removed.
    p.markers = QList<Marker> {far, first, second};
    (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
    model->setPlayhead(3);
    // Built again because the earlier items carry the enabled state of a project without markers.
    menu = RulerScale::menu(*model);
    ASSERT_TRUE(findItem(menu, "Remove Marker at Playhead")->enabled);
    findItem(menu, "Remove Marker at Playhead")->action();
    QStringList left;
    for (const Marker& m : model->markers())
        left << m.name;
    left.sort();
    EXPECT_EQ(left, (QStringList {"far", "second"}));
}

// For a pass only the kind is compared, so its value and anchor are free.
struct MonitorCase {
    const char* name;
    ScrollZoomEvent event;
    ScrollZoomDecision::Kind kind;
    double value; // zoom: the factor; scroll: the new offset
    double anchor = 0;
};

// Lanes at (200, 100) 800 × 300 in the window; content 3000 pt; pps 10; scrollX 500.
class MonitorTest : public ::testing::TestWithParam<MonitorCase> { };

TEST_P(MonitorTest, Decides)
{
    const MonitorCase& c = GetParam();
    const auto d = ScrollZoomDecision::decide(c.event, QRectF(200, 100, 800, 300), 3000, 10, 500);
    EXPECT_EQ(d.kind, c.kind);
    if (c.kind == ScrollZoomDecision::Kind::zoom) {
        EXPECT_NEAR(d.factor, c.value, 1e-12);
        EXPECT_NEAR(d.anchor, c.anchor, 1e-12);
    } else if (c.kind == ScrollZoomDecision::Kind::scroll) {
        EXPECT_DOUBLE_EQ(d.scrollX, c.value);
    }
}

// Plain wheel deltas count notches of 12 pt, precise ones are points already: dx 1 gives 500 − 12
// = 488, a precise −7 gives 507. The kind stays at its default, which decide() takes as a wheel.
ScrollZoomEvent wheel(
    QPointF at, double dx, double dy, bool precise = false, bool zoom = false, bool shift = false)
{
    ScrollZoomEvent e;
    e.position = at;
    e.deltaX = dx;
    e.deltaY = dy;
    e.precise = precise;
    e.zoomModifier = zoom;
    e.shift = shift;
    return e;
}

ScrollZoomEvent pinch(QPointF at, double magnification)
{
    ScrollZoomEvent e;
    e.kind = ScrollZoomEvent::Kind::pinch;
    e.position = at;
    e.magnification = magnification;
    return e;
}

using DK = ScrollZoomDecision::Kind;
// The largest scroll is 3000 − 800 = 2200. A zoom is anchored at the time under the pointer: (300
// − 200 + 500) / 10 = 60 s. One notch scales by exp(0.1), one precise unit by exp(0.01), a pinch
// by 1 + magnification. Without Shift, sideways movement must exceed vertical movement to scroll;
// a tie passes.
INSTANTIATE_TEST_SUITE_P(Cases, MonitorTest,
    ::testing::Values(MonitorCase {"tiePasses", wheel({300, 200}, 3, 3), DK::pass, 0},
        MonitorCase {"verticalPasses", wheel({300, 200}, 0, 3), DK::pass, 0},
        MonitorCase {"shiftVerticalScrolls", wheel({300, 200}, 0, 2, false, false, true), DK::scroll, 476},
        MonitorCase {"wheelNotch12", wheel({300, 200}, 1, 0), DK::scroll, 488},
        MonitorCase {"preciseOneToOne", wheel({300, 200}, -7, 2, true), DK::scroll, 507},
        MonitorCase {"clampedAtMax", wheel({300, 200}, -5000, 0, true), DK::scroll, 2200},
        MonitorCase {"clampedAtZero", wheel({300, 200}, 100, 0), DK::scroll, 0},
        MonitorCase {
            "ctrlZoomsAroundPointer", wheel({300, 200}, 0, 2, false, true), DK::zoom, std::exp(0.2), 60},
        MonitorCase {"ctrlPreciseZoom", wheel({300, 200}, 0, 2, true, true), DK::zoom, std::exp(0.02), 60},
        MonitorCase {"pinchOverRuler", pinch({400, 80}, 0.5), DK::zoom, 1.5, 70},
        MonitorCase {"pinchAboveRulerPasses", pinch({400, 60}, 0.5), DK::pass, 0},
        MonitorCase {"pinchOverHeadersPasses", pinch({150, 200}, 0.5), DK::pass, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace tx::test
