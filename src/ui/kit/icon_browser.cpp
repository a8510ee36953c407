// The symbols of the browser's cards and rows, drawn in the design box of icon_paths.h with a
// lighter stroke (1.5 units) than the controls', as the browser's small cards want.
#include "ui/kit/icon_paths.h"

namespace tx::IconPaths {

namespace {

// Used by the outline icons of this table. The filled ones leave it out, because the painter reads
// the width just for stroked paths.
constexpr double browserStroke = 1.5;

} // namespace

const Table& browserIcons()
{
    // Built at the first call and kept for the rest of the run, so pointers to its entries stay
    // valid. The paths themselves are made each time an entry's function is called.
    static const Table table {
        {"film",
            {false,
                [] {
                    QPainterPath p = roundRect(QRectF(2, 3, 12, 10));
                    // Three strokes, each one unit long, in the strip on either side: those at x =
                    // 4 run from 3.5 to 4.5, clear of the divider at x = 6.
                    for (double x : {4.0, 12.0})
                        for (double y : {5.0, 8.0, 11.0})
                            line(p, {x - 0.5, y}, {x + 0.5, y});
                    line(p, {6, 3}, {6, 13});
                    line(p, {10, 3}, {10, 13});
                    return p;
                },
                browserStroke}},
        {"tray.and.arrow.down",
            {false,
                [] {
                    QPainterPath p = chevron({2, 9}, {2, 14}, {14, 14});
                    // Goes on from the chevron's last point (14, 14) and so closes the right side
                    // of the tray; it has to come before the arrow is added.
                    p.lineTo(14, 9);
                    line(p, {8, 2}, {8, 10});
                    p.addPath(chevron({5, 7}, {8, 10}, {11, 7}));
                    return p;
                },
                browserStroke}},
        {"arrow.triangle.2.circlepath",
            {false,
                [] {
                    const QRectF ring(3, 3, 10, 10);
                    QPainterPath p;
                    // Two arcs of 150 degrees start half a turn apart, at 20 and 200, which leaves
                    // gaps of 30 degrees between them. arcMoveTo() begins each arc without a line
                    // from the previous one.
                    p.arcMoveTo(ring, 20);
                    p.arcTo(ring, 20, 150);
                    p.arcMoveTo(ring, 200);
                    p.arcTo(ring, 200, 150);
                    p.addPath(chevron({12, 3}, {12.6, 6.3}, {9.5, 6}));
                    p.addPath(chevron({4, 13}, {3.4, 9.7}, {6.5, 10}));
                    return p;
                },
                browserStroke}},
        {"exclamationmark.triangle.fill",
            {true,
                [] {
                    // The bar and the dot are subtracted from the triangle, so the background
                    // shows through them; the icon is filled in a single colour.
                    QPainterPath mark;
                    mark.addRect(QRectF(7.2, 5.5, 1.6, 5));
                    mark.addEllipse(QPointF(8, 12.3), 0.9, 0.9);
                    return polygon({{8, 1.5}, {15, 14.5}, {1, 14.5}}).subtracted(mark);
                }}},
        {"xmark.circle.fill",
            {true,
                [] {
                    QPainterPath x;
                    line(x, {5.5, 5.5}, {10.5, 10.5});
                    line(x, {10.5, 5.5}, {5.5, 10.5});
                    // The crossed lines have no area to subtract. The stroker turns them into an
                    // outline 1.6 units wide that can be cut from the disc.
                    QPainterPathStroker stroker;
                    stroker.setWidth(1.6);
                    return circle({8, 8}, 7).subtracted(stroker.createStroke(x));
                }}},
    };
    return table;
}

} // namespace tx::IconPaths
