#include "ui/collage/collage_draw.h"

#include <gtest/gtest.h>

namespace tx {

namespace {

const SizeD frame {1920, 1080};

TEST(CollageDraw, BoxesTurnOverIntoViewCoordinatesScaledByWidthOnly)
{
    // Bottom-left box of the frame, y up, drawn at a quarter size.
    const QRectF r = CollageDraw::toView({12, 12, 942, 522}, frame, QSizeF(480, 999));
    EXPECT_EQ(r, QRectF(3, (1080 - 534) * 0.25, 942 * 0.25, 522 * 0.25));
}

TEST(CollageDraw, TheDiagonalCutKeepsTheLeftShapeOfTheFirstBox)
{
    CollageStyle noGap;
    noGap.gap = 0;
    const CollageLayout diag = CollageLayouts::resolved(QStringLiteral("diag2"), LogoCorner::topRight);
    const QList<CollageBox> boxes = CollageEngine::boxes(diag, noGap, frame);
    const QSizeF area(192, 108);
    const QList<QPointF> points = CollageDraw::cutPolygon(boxes[0], *diag.cells[0].edge, frame, area);
    // From the top-left corner: 0.6 of the width along the top, 0.4 along the bottom.
    ASSERT_GE(points.size(), 4);
    EXPECT_EQ(points.first(), QPointF(0, 0));
    EXPECT_TRUE(points.contains(QPointF(0.6 * 192, 0)));
    EXPECT_TRUE(points.contains(QPointF(0, 108)));
    bool bottom = false;
    for (const QPointF& p : points)
        bottom = bottom || (std::abs(p.y() - 108) < 1e-9 && std::abs(p.x() - 0.4 * 192) < 1e-9);
    EXPECT_TRUE(bottom);
    const QPainterPath path = CollageDraw::boxPath(boxes[0], diag.cells[0], noGap, frame, area, 40);
    EXPECT_TRUE(path.contains(QPointF(10, 100)));
    EXPECT_FALSE(path.contains(QPointF(110, 100)));
    EXPECT_TRUE(path.contains(QPointF(110, 5)));
}

TEST(CollageDraw, ACutThatLeavesTwoPointsOrFewerDrawsNothing)
{
    // A line left of the frame walked upwards keeps what lies left of it: nothing of this box.
    const CollageCell cell {0, 0, 0.5, 1, QList<double> {-0.1, 0, -0.1, 1}, false};
    CollageStyle style;
    style.gap = 0;
    EXPECT_TRUE(CollageDraw::cutPolygon({0, 0, 960, 1080}, *cell.edge, frame, QSizeF(192, 108)).isEmpty());
    EXPECT_TRUE(CollageDraw::boxPath({0, 0, 960, 1080}, cell, style, frame, QSizeF(192, 108), 0).isEmpty());
}

TEST(CollageDraw, CornersAreLimitedToHalfTheShorterSide)
{
    const CollageCell cell {0, 0, 1, 1, std::nullopt, false};
    const QPainterPath round
        = CollageDraw::boxPath({0, 0, 1920, 1080}, cell, CollageStyle(), frame, QSizeF(192, 108), 500);
    // A radius of half the height: the corner point itself lies outside.
    EXPECT_FALSE(round.contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(round.contains(QPointF(96, 54)));
    const QPainterPath square
        = CollageDraw::boxPath({0, 0, 1920, 1080}, cell, CollageStyle(), frame, QSizeF(192, 108), 0);
    EXPECT_TRUE(square.contains(QPointF(0.5, 0.5)));
}

} // namespace

} // namespace tx
