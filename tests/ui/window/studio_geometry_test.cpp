#include "ui/window/studio_geometry.h"

#include <gtest/gtest.h>

namespace tx {
namespace {

namespace G = StudioGeometry;

void expectRect(const QRectF& got, const QRectF& want)
{
    EXPECT_NEAR(got.x(), want.x(), 1e-9);
    EXPECT_NEAR(got.y(), want.y(), 1e-9);
    EXPECT_NEAR(got.width(), want.width(), 1e-9);
    EXPECT_NEAR(got.height(), want.height(), 1e-9);
}

const QRectF fullHD(0, 0, 1920, 1055);

TEST(StudioGeometry, WorkedExampleWithTheMixerDocked)
{
    const struct {
        Module module;
        QRectF frame;
    } cases[] = {
        {Module::timeline, {0, 0, 1920, 527.5}},
        {Module::browser, {0, 527.5, 422.4, 347.5}},
        {Module::viewer, {422.4, 527.5, 1036.8, 347.5}},
        {Module::inspector, {1459.2, 527.5, 460.8, 347.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Modules::rawValue(c.module).toStdString());
        expectRect(G::studioFrame(c.module, fullHD, std::nullopt, true), c.frame);
    }
    expectRect(G::studioBar(fullHD), {0, 879, 1920, 176});
}

TEST(StudioGeometry, TimelineHeightFollowsTheMixerAndTheUpperFloor)
{
    // Without the docked mixer the share is 0.38 of the height, the upper three fill the rest.
    const QRectF timeline = G::studioFrame(Module::timeline, fullHD, std::nullopt, false);
    EXPECT_NEAR(timeline.height(), 400.9, 1e-9);
    EXPECT_NEAR(G::studioFrame(Module::viewer, fullHD, std::nullopt, false).height(), 474.1, 1e-9);
    // On an 800-point screen the 300-point floor of the upper row wins over the 520 minimum, and
    // the timeline's least height over that floor as far as the upper row keeps a module window's
    // least (220): 400 of its 458.
    const QRectF low(0, 0, 1440, 800);
    EXPECT_NEAR(G::studioFrame(Module::timeline, low, std::nullopt, true).height(), 400, 1e-9);
    // Undocking then raises the timeline window to its least height from the same lower edge, so
    // with the docked mixer it reaches under the upper windows: the studio mode hides the mixer on
    // such a screen (holdsMixer).
    const QRectF raised
        = G::withTimelineLeast(G::studioFrame(Module::timeline, low, std::nullopt, true), true);
    expectRect(raised, {0, 0, 1440, 458});
    EXPECT_GT(raised.bottom(), G::studioFrame(Module::viewer, low, std::nullopt, true).y());
}

// With the window manager's decorations the tiles are whole windows: each lies inside the visible
// frame, none meets another or the bar's, the bar keeps its height inside its own decoration, and
// where the screen has the room the timeline's tile already holds its least height.
TEST(StudioGeometry, DecoratedTilesHoldWholeWindowsInsideTheScreenApart)
{
    const QMargins assumed(8, 40, 8, 8);
    const QMargins thin(1, 22, 1, 4); // a stock title bar with a bottom handle
    const struct {
        QRectF visible;
        QMargins decoration;
        bool mixerDocked;
        bool timelineHeld; // whether undocking leaves the timeline's tile as it is
    } cases[] = {
        {{0, 0, 1600, 1000}, assumed, true, false},
        {{0, 0, 1600, 1000}, thin, true, true},
        {{0, 0, 1600, 1000}, thin, false, true},
        {fullHD, assumed, true, true},
        {fullHD, assumed, false, true},
        {{0, 0, 1280, 800}, thin, true, false},
        {{100, 40, 2560, 1400}, assumed, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 top %3 docked %4")
                         .arg(c.visible.width())
                         .arg(c.visible.height())
                         .arg(c.decoration.top())
                         .arg(c.mixerDocked)
                         .toStdString());
        const QRectF bar = G::studioBar(c.visible, c.decoration);
        EXPECT_DOUBLE_EQ(bar.height(), G::barHeight);
        QList<QRectF> tiles {G::around(bar, c.decoration)};
        for (Module m : Modules::allCases()) {
            const QRectF frame
                = G::studioFrame(m, c.visible, std::nullopt, c.mixerDocked, c.decoration, c.decoration);
            expectRect(G::inside(G::around(frame, c.decoration), c.decoration), frame);
            EXPECT_GE(frame.height(), m == Module::timeline ? 270 : G::moduleLeast);
            if (m == Module::timeline && c.timelineHeld)
                expectRect(G::withTimelineLeast(frame, c.mixerDocked), frame);
            tiles.append(G::around(frame, c.decoration));
        }
        for (qsizetype i = 0; i < tiles.size(); ++i) {
            const QRectF& t = tiles[i];
            EXPECT_GE(t.left(), c.visible.left() - 1e-9) << i;
            EXPECT_GE(t.top(), c.visible.top() - 1e-9) << i;
            EXPECT_LE(t.right(), c.visible.right() + 1e-9) << i;
            EXPECT_LE(t.bottom(), c.visible.bottom() + 1e-9) << i;
            for (qsizetype j = i + 1; j < tiles.size(); ++j) {
                const QRectF common = t.intersected(tiles[j]);
                EXPECT_LE(common.width() * common.height(), 1e-6) << i << " meets " << j;
            }
        }
    }
    // Without decorations the tiles are the frames of the worked example.
    expectRect(
        G::studioFrame(Module::viewer, fullHD, std::nullopt, true, {}, {}), {422.4, 527.5, 1036.8, 347.5});
    // The viewer on a second screen: its decoration inside the inset.
    expectRect(G::studioFrame(Module::viewer, fullHD, QRectF(1920, 56, 1280, 1024), true, assumed, assumed),
        {1948, 84, 1224, 936});
}

// On a narrow screen the side windows keep their least width: none grows past its tile when it
// takes its least size, and the viewer between them takes the rest.
TEST(StudioGeometry, SideWindowsKeepTheirLeastWidthOnANarrowScreen)
{
    const QMargins thin(1, 22, 1, 4);
    const struct {
        QRectF visible;
        QMargins decoration;
    } cases[] = {
        {{0, 0, 1280, 800}, thin},
        {{0, 0, 1280, 800}, {}},
        {{0, 0, 1024, 768}, thin},
        {{0, 0, 1024, 768}, {8, 40, 8, 8}},
        {{0, 0, 1440, 900}, thin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 top %3")
                         .arg(c.visible.width())
                         .arg(c.visible.height())
                         .arg(c.decoration.top())
                         .toStdString());
        double right = c.visible.left();
        for (Module m : {Module::browser, Module::viewer, Module::inspector}) {
            const QRectF tile = G::around(
                G::studioFrame(m, c.visible, std::nullopt, false, c.decoration, c.decoration), c.decoration);
            EXPECT_GE(tile.width() - c.decoration.left() - c.decoration.right(), G::moduleLeastWidth - 1e-9)
                << Modules::rawValue(m).toStdString();
            EXPECT_NEAR(tile.left(), right, 1e-9) << "tiles side by side";
            right = tile.right();
        }
        EXPECT_NEAR(right, c.visible.right(), 1e-9) << "the row fills the screen's width";
    }
}

// The studio keeps the docked mixer where the timeline's window holds its least height with it.
TEST(StudioGeometry, TheMixerStaysWhereTheTimelineHoldsIt)
{
    const QMargins thin(1, 22, 1, 4);
    const struct {
        QRectF visible;
        QMargins decoration;
        bool holds;
    } cases[] = {
        {fullHD, thin, true},
        {{0, 0, 1600, 1000}, thin, true},
        {{0, 0, 1280, 800}, thin, false},
        {{0, 0, 1280, 800}, {}, false},
        {{0, 0, 1280, 1024}, thin, true},
        {{0, 0, 1024, 768}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.visible.width()).arg(c.visible.height()).toStdString());
        EXPECT_EQ(G::holdsMixer(c.visible, c.decoration, c.decoration), c.holds);
        // Where it holds, the timeline's tile takes the least height with the mixer at once.
        if (c.holds) {
            const QRectF timeline
                = G::studioFrame(Module::timeline, c.visible, std::nullopt, true, c.decoration, c.decoration);
            EXPECT_GE(timeline.height(), G::timelineLeast(true) - 1e-9);
        }
    }
}

TEST(StudioGeometry, ASecondScreenTakesTheViewerTwentyPointsIn)
{
    const QRectF second(1920, 56, 1280, 1024);
    expectRect(G::studioFrame(Module::viewer, fullHD, second, true), {1940, 76, 1240, 984});
    // The other three keep the home screen's proportions.
    expectRect(G::studioFrame(Module::browser, fullHD, second, true), {0, 527.5, 422.4, 347.5});
}

TEST(StudioGeometry, MainWindowFrames)
{
    expectRect(G::resetFrame(fullHD), {30, 30, 1500, 940});
    expectRect(G::resetFrame(QRectF(0, 0, 1280, 800)), {30, 30, 1220, 740});
    expectRect(G::overlayFrame(fullHD), {410, 167.5, 1100, 720});
    expectRect(G::barInside(QRectF(80, 80, 1500, 940)), {80, 844, 1500, 176});
    expectRect(G::fallbackCompactFrame(), {80, 80, 1500, 940});
}

TEST(StudioGeometry, DefaultFrames)
{
    const QRectF v(0, 0, 1600, 1000);
    expectRect(G::defaultFrame(Module::browser, v), {30, 250, 380, 560});
    expectRect(G::defaultFrame(Module::viewer, v), {320, 300, 960, 620});
    expectRect(G::defaultFrame(Module::inspector, v), {1180, 250, 390, 600});
    expectRect(G::defaultFrame(Module::timeline, v), {40, 30, 1520, 380});
}

TEST(StudioGeometry, WindowsUnderTheBar)
{
    const QRectF bar = G::studioBar(fullHD);
    // Reaching far below the bar: shortened to end 4 points under it.
    expectRect(*G::belowBar(QRectF(100, 300, 500, 700), bar), {100, 300, 500, 575});
    // Reaching less than 150 points below the bar: left overlapping.
    EXPECT_EQ(G::belowBar(QRectF(100, 760, 500, 200), bar), std::nullopt);
    // Not meeting the bar: nothing to do.
    EXPECT_EQ(G::belowBar(QRectF(100, 100, 500, 300), bar), std::nullopt);
}

TEST(StudioGeometry, TimelineLeastHeightAndProbe)
{
    expectRect(G::withTimelineLeast(QRectF(10, 20, 900, 300), true), {10, 20, 900, 458});
    expectRect(G::withTimelineLeast(QRectF(10, 20, 900, 300), false), {10, 20, 900, 300});
    expectRect(G::withTimelineLeast(QRectF(10, 20, 900, 200), false), {10, 20, 900, 298});
    const QPointF probe = G::probePoint(QRectF(100, 200, 400, 300));
    EXPECT_DOUBLE_EQ(probe.x(), 300);
    EXPECT_DOUBLE_EQ(probe.y(), 488);
}

} // namespace
} // namespace tx
