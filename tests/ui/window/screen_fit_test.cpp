#include "ui/kit/screen_fit.h"
#include "ui/window/main_window.h"

#include <gtest/gtest.h>

namespace tx {
namespace {

// The frame a window manager draws around the content: a title bar and thin borders.
const QMargins titleBar(4, 24, 4, 4);

QString rectText(const QRect& r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

TEST(ScreenFit, KeepsTheFrameWithItsDecorationInsideTheAvailableArea)
{
    const QRect screen(0, 0, 1600, 1000);
    const QRect belowBar(0, 28, 1600, 972); // a desktop panel along the top
    const QRect second(1600, -200, 1920, 1080); // a second screen to the right, higher up
    const struct {
        const char* what;
        QRect content;
        QMargins decoration;
        QRect available;
        QRect want;
    } cases[] = {
        {"well inside: left alone", {200, 100, 400, 640}, titleBar, screen, {200, 100, 400, 640}},
        // The Adjust panel beside a pointer low in the timeline: its frame ended at y 1020.
        {"past the bottom: raised by its border", {900, 380, 400, 640}, titleBar, screen,
            {900, 356, 400, 640}},
        // Content flush with the top leaves the title bar above the screen (no close button).
        {"at the top-left corner: the title bar brought on", {0, 0, 800, 600}, titleBar, screen,
            {4, 24, 800, 600}},
        {"under a desktop panel", {100, 0, 800, 600}, titleBar, belowBar, {100, 52, 800, 600}},
        {"past the right edge", {1400, 300, 400, 300}, titleBar, screen, {1196, 300, 400, 300}},
        // Studio mode's timeline, as tall as the screen's lower half, on its bottom edge.
        {"studio timeline on the bottom edge", {0, 480, 1600, 520}, titleBar, screen, {4, 476, 1592, 520}},
        {"larger than the area: cut, top-left kept", {0, 0, 1500, 940}, titleBar, {0, 0, 1280, 800},
            {4, 24, 1272, 772}},
        {"on a second screen with negative y", {3000, -250, 500, 400}, titleBar, second,
            {3000, -176, 500, 400}},
        {"the decoration unknown: the assumed one", {0, 900, 600, 400}, ScreenFit::assumedDecoration, screen,
            {8, 592, 600, 400}},
        {"no window manager: content flush with the edges", {0, 0, 1600, 1000}, QMargins(), screen, screen},
        {"no screen: left alone", {-50, -50, 300, 200}, titleBar, QRect(), {-50, -50, 300, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect got = ScreenFit::fitted(c.content, c.decoration, c.available);
        EXPECT_EQ(got, c.want) << rectText(got).toStdString();
        if (!c.available.isEmpty()) {
            EXPECT_TRUE(c.available.contains(got.marginsAdded(c.decoration)))
                << "the frame " << rectText(got.marginsAdded(c.decoration)).toStdString()
                << " leaves the area";
        }
    }
}

TEST(ScreenFit, PicksTheScreenTheContentBelongsOn)
{
    const QRect left(0, 0, 1600, 1000);
    const QRect right(1600, 0, 1280, 1000);
    const QList<QRect> both {left, right};
    const struct {
        const char* what;
        QRect content;
        QList<QRect> areas;
        QRect want;
    } cases[] = {
        {"centre on the second", {1700, 100, 400, 300}, both, right},
        {"centre off both: the one it covers most", {1500, 850, 500, 400}, both, right},
        {"off every screen: the first", {5000, 5000, 100, 100}, both, left},
        {"no screens", {0, 0, 100, 100}, {}, QRect()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ScreenFit::areaFor(c.content, c.areas), c.want);
    }
}

TEST(ScreenFit, FirstMainWindowFrameFitsCommonScreens)
{
    const struct {
        QRect available;
        QSize want;
    } cases[] = {
        {{0, 0, 1600, 1000}, {MainWindow::defaultWidth, MainWindow::defaultHeight}},
        {{0, 0, 1280, 800}, {1264, 752}},
        {{0, 27, 1280, 773}, {1264, 725}},
        {{0, 0, 1920, 1080}, {MainWindow::defaultWidth, MainWindow::defaultHeight}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rectText(c.available).toStdString());
        const QRect frame = MainWindow::firstFrame(c.available, ScreenFit::assumedDecoration);
        EXPECT_EQ(frame.size(), c.want);
        EXPECT_TRUE(c.available.contains(frame.marginsAdded(ScreenFit::assumedDecoration)));
        // Centred within the room the decoration leaves.
        EXPECT_LE(std::abs(frame.center().x()
                      - c.available.marginsRemoved(ScreenFit::assumedDecoration).center().x()),
            1);
    }
}

} // namespace
} // namespace tx
