/*
 * Finds an icon by name in three tables and draws it in the middle of a rectangle, scaled from a
 * design square of 16 units. An entry says whether the path is filled or stroked, supplies a
 * function that builds it and may give a stroke width. Paths are built anew at each painting.
 * Several icons are composed from the same helper shapes, mirrored or transposed where needed, so
 * editing a helper changes every icon that uses it.
 */
#include "ui/kit/icon_painter.h"

#include "ui/kit/icon_paths.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <functional>
#include <map>

namespace tx::IconPainter {

namespace {

using namespace IconPaths;

QPainterPath scissors()
{
    // The blades start just outside the rings: (6.2, 9.8) lies about 2.4 from the centre (4.5,
    // 11.5), whose ring has radius 2.3. The badge variant scales this same path.
    QPainterPath p = circle({4.5, 11.5}, 2.3);
    p.addEllipse(QPointF(11.5, 11.5), 2.3, 2.3);
    line(p, {6.2, 9.8}, {12, 2});
    line(p, {9.8, 9.8}, {4, 2});
    return p;
}

QPainterPath magnifier()
{
    // The zoom icons place their signs at this lens centre, (6.5, 6.5), so moving the lens means
    // moving those too. The handle starts just beyond the rim, which crosses the diagonal near
    // 9.7.
    QPainterPath p = circle({6.5, 6.5}, 4.5);
    line(p, {9.8, 9.8}, {14, 14});
    return p;
}

QPainterPath folder()
{
    // The tab is the raised part from x = 1.5 to 6, sloping down to the body's top edge at y = 5.
    // The plus of the folder variant is centred on the body, not on the whole outline.
    return polygon({{1.5, 3}, {6, 3}, {7.5, 5}, {14.5, 5}, {14.5, 13.5}, {1.5, 13.5}});
}

// A two-headed arrow from x0 to x1 along y = 8.
QPainterPath doubleArrow(double x0, double x1, double head)
{
    // The value of head is both the length of an arrowhead and half its height. With x0 = 1.5 and
    // head = 3.2 the left tip is at (1.5, 8) and its barbs end at (4.7, 4.8) and (4.7, 11.2). The
    // barbs point inwards just as long as x0 is less than x1.
    QPainterPath p;
    line(p, {x0, 8}, {x1, 8});
    p.addPath(chevron({x0 + head, 8 - head}, {x0, 8}, {x0 + head, 8 + head}));
    p.addPath(chevron({x1 - head, 8 - head}, {x1, 8}, {x1 - head, 8 + head}));
    return p;
}

// Bar at the left edge with an arrow running into it from the right.
QPainterPath arrowToLeftLine()
{
    QPainterPath p;
    line(p, {2.5, 3}, {2.5, 13});
    // The arrow's tip stops at x = 5, which keeps 2.5 units between it and the bar.
    line(p, {14, 8}, {5, 8});
    p.addPath(chevron({8.5, 4.5}, {5, 8}, {8.5, 11.5}));
    return p;
}

QPainterPath uturnBackward()
{
    QPainterPath p = chevron({5.5, 2}, {2.5, 5}, {5.5, 8});
    // Restarts at the arrow's tip, since the chevron ended on a barb. The curve below bulges to x
    // = 13.75, three quarters of the way from 10 to its control points at 15, so it stays inside
    // the box.
    p.moveTo(2.5, 5);
    p.lineTo(10, 5);
    p.cubicTo(15, 5, 15, 13, 10, 13);
    p.lineTo(6, 13);
    return p;
}

// Filled triangle pointing left with a bar on the side named; the frame-step and go-to-end keys.
QPainterPath triangleAndBar(bool barOnLeft)
{
    // Each variant has its own triangle, so that a gap remains beside the bar: with the bar on the
    // left it ends at 4.5 and the tip is at 5.5, and with the bar on the right the triangle ends
    // at 10.5 and the bar begins at 11.8. The forward keys are mirrored copies.
    QPainterPath p
        = barOnLeft ? polygon({{13.5, 3}, {5.5, 8}, {13.5, 13}}) : polygon({{10.5, 3}, {2.5, 8}, {10.5, 13}});
    p.addRect(barOnLeft ? QRectF(2.5, 3, 2, 10) : QRectF(11.8, 3, 2, 10));
    return p;
}

QPainterPath eye()
{
    QPainterPath p(QPointF(1.5, 8));
    // A quadratic curve reaches half the way to its control point, so the lids peak at y = 4.25
    // and 11.75. That leaves room for the pupil, which spans 5.8 to 10.2.
    p.quadTo(8, 0.5, 14.5, 8);
    p.quadTo(8, 15.5, 1.5, 8);
    p.addEllipse(QPointF(8, 8), 2.2, 2.2);
    return p;
}

// Lock body with its shackle; an open lock lifts the shackle off the left post.
QPainterPath lock(bool open)
{
    QPainterPath p = roundRect(QRectF(3, 7.5, 10, 7), 1.2);
    QPainterPath shackle(QPointF(10.8, 7.5));
    // An open lock has the shackle's straight ends and its arch raised by the same 0.9 units, so
    // the shape of the arch is kept. Its left end then hangs at y = 4.3, while the closed one is
    // drawn down to the body at 7.5.
    shackle.lineTo(10.8, open ? 4.3 : 5.2);
    shackle.cubicTo(10.8, open ? 0.6 : 1.5, 5.2, open ? 0.6 : 1.5, 5.2, open ? 4.3 : 5.2);
    if (!open)
        shackle.lineTo(5.2, 7.5);
    p.addPath(shackle);
    return p;
}

QPainterPath speaker()
{
    // The outline ends at x = 8, which leaves the right half of the box for the sound waves; the
    // muted variant uses the same shape.
    return polygon({{1.5, 6}, {4.3, 6}, {8, 2.5}, {8, 13.5}, {4.3, 10}, {1.5, 10}});
}

QPainterPath sliders()
{
    QPainterPath p;
    const double knobs[] = {5, 10.5, 7};
    for (int i = 0; i < 3; ++i) {
        // Puts the tracks at y = 3.5, 8 and 12.5, symmetrical about the middle of the box. The
        // vertical icon is this path transposed, so the knobs have to stay within the box in both
        // directions.
        const double y = 3.5 + 4.5 * i;
        line(p, {2, y}, {14, y});
        p.addEllipse(QPointF(knobs[i], y), 1.4, 1.4);
    }
    return p;
}

const Table& controlIcons()
{
    // Built once, at the first call. An entry is the filled flag, the path function and optionally
    // a stroke width; entries without one take the default of the Icon type.
    static const Table table {
        {"plus",
            {false,
                [] {
                    QPainterPath p(QPointF(8, 2.5));
                    p.lineTo(8, 13.5);
                    // A new moveTo() lifts the pen between the two bars; without it they would be
                    // joined by a diagonal.
                    p.moveTo(2.5, 8);
                    p.lineTo(13.5, 8);
                    return p;
                }}},
        {"minus",
            {false,
                [] {
                    QPainterPath p(QPointF(2.5, 8));
                    p.lineTo(13.5, 8);
                    return p;
                }}},
        {"xmark",
            {false,
                [] {
                    QPainterPath p(QPointF(3.5, 3.5));
                    p.lineTo(12.5, 12.5);
                    p.moveTo(12.5, 3.5);
                    p.lineTo(3.5, 12.5);
                    return p;
                }}},
        {"chevron.down",
            {false,
                [] {
                    return chevron({3, 5.5}, {8, 10.5}, {13, 5.5});
                }}},
        {"chevron.up",
            {false,
                [] {
                    return chevron({3, 10.5}, {8, 5.5}, {13, 10.5});
                }}},
        {"chevron.right",
            {false,
                [] {
                    return chevron({5.5, 3}, {10.5, 8}, {5.5, 13});
                }}},
        {"chevron.left",
            {false,
                [] {
                    return chevron({10.5, 3}, {5.5, 8}, {10.5, 13});
                }}},
        {"circle.fill",
            {true,
                [] {
                    return circle({8, 8}, 6);
                }}},
        {"arrowtriangle.right.fill",
            {true,
                [] {
                    return polygon({{4, 2.5}, {13, 8}, {4, 13.5}});
                }}},
        {"play.fill",
            {true,
                [] {
                    return polygon({{4, 2}, {14, 8}, {4, 14}});
                }}},
        {"pause.fill",
            {true,
                [] {
                    QPainterPath p;
                    p.addRoundedRect(QRectF(3.5, 2.5, 3.2, 11), 0.8, 0.8);
                    p.addRoundedRect(QRectF(9.3, 2.5, 3.2, 11), 0.8, 0.8);
                    return p;
                }}},
        {"checkmark.circle.fill",
            {true,
                [] {
                    QPainterPath p = circle({8, 8}, 7);
                    // A filled icon is painted in one colour, so the tick has to be worked into
                    // the disc's path instead of being drawn over it.
                    return knockout(p, chevron({4.6, 8.2}, {7.1, 10.7}, {11.6, 5.6}));
                }}},
        {"trash",
            {false,
                [] {
                    QPainterPath p(QPointF(2.5, 4));
                    p.lineTo(13.5, 4);
                    p.moveTo(6, 4);
                    p.lineTo(6.5, 2);
                    p.lineTo(9.5, 2);
                    p.lineTo(10, 4);
                    p.moveTo(4, 4);
                    // The sides lean in by 0.8 units towards the bottom, from 4 to 4.8 and from 12
                    // to 11.2, and the two ribs lean in with them.
                    p.lineTo(4.8, 14);
                    p.lineTo(11.2, 14);
                    p.lineTo(12, 4);
                    p.moveTo(6.8, 6.5);
                    p.lineTo(7, 11.5);
                    p.moveTo(9.2, 6.5);
                    p.lineTo(9, 11.5);
                    return p;
                }}},
        {"scissors", {false, scissors}},
        {"magnifyingglass", {false, magnifier}},
        {"doc",
            {false,
                [] {
                    QPainterPath p
                        = polygon({{3.5, 1.5}, {9.5, 1.5}, {12.5, 4.5}, {12.5, 14.5}, {3.5, 14.5}});
                    // The fold uses the same corner points as the cut corner of the page, (9.5,
                    // 1.5) and (12.5, 4.5), so its lines meet the outline.
                    p.addPath(chevron({9.5, 1.5}, {9.5, 4.5}, {12.5, 4.5}));
                    return p;
                }}},
        {"folder", {false, folder}},
        {"plus.rectangle.on.folder",
            {false,
                [] {
                    QPainterPath p = folder();
                    plusSign(p, {8, 9.3}, 2.3);
                    return p;
                }}},
        {"square.and.arrow.down",
            {false,
                [] {
                    // The box is left open between x = 5 and 11 at the top, so the arrow can pass
                    // into it without crossing an edge.
                    QPainterPath p(QPointF(5, 6));
                    p.lineTo(2.5, 6);
                    p.lineTo(2.5, 14.5);
                    p.lineTo(13.5, 14.5);
                    p.lineTo(13.5, 6);
                    p.lineTo(11, 6);
                    line(p, {8, 1.5}, {8, 10});
                    p.addPath(chevron({5.5, 7.5}, {8, 10}, {10.5, 7.5}));
                    return p;
                }}},
        {"arrow.uturn.backward", {false, uturnBackward}},
        {"arrow.uturn.forward", {false, [] { return mirrored(uturnBackward()); }}},
        {"clock.arrow.circlepath",
            {false,
                [] {
                    QPainterPath p;
                    const QRectF ring(2, 2, 12, 12);
                    p.arcMoveTo(ring, 160);
                    // The negative sweep runs clockwise from 160 degrees to 220, leaving a gap of
                    // 60 degrees at the left. The arrowhead sits at the end where the arc starts.
                    p.arcTo(ring, 160, -300);
                    p.addPath(chevron({0.8, 5.8}, {2.4, 8.4}, {4.8, 6.6}));
                    line(p, {8, 4.8}, {8, 8});
                    // Continues from (8, 8), where the line before it ended, so the two hands meet
                    // at the centre. Nothing that moves the pen may come between them.
                    p.lineTo(10.3, 9.4);
                    return p;
                }}},
        {"gearshape.fill",
            {true,
                [] {
                    QPainterPath p = circle({8, 8}, 5);
                    for (int i = 0; i < 8; ++i) {
                        QPainterPath tooth;
                        tooth.addRect(QRectF(6.9, 0.8, 2.2, 3));
                        // Tooth by tooth, the rectangle is turned about (8, 8) in steps of 45
                        // degrees; the transform moves the centre to the origin, rotates, then
                        // moves it back. The tooth reaches down to y = 3.8 and the disc's top is
                        // at 3, so they overlap. Uniting them keeps that overlap solid, where an
                        // odd-even fill of separate shapes would leave it empty.
                        p = p.united(
                            QTransform().translate(8, 8).rotate(45.0 * i).translate(-8, -8).map(tooth));
                    }
                    return p.subtracted(circle({8, 8}, 2.2));
                }}},
        {"questionmark.circle",
            {false,
                [] {
                    QPainterPath p = circle({8, 8}, 6.5);
                    p.moveTo(5.9, 6.4);
                    p.cubicTo(5.9, 3.8, 10.1, 3.8, 10.1, 6.2);
                    p.cubicTo(10.1, 7.9, 8, 7.9, 8, 9.6);
                    // A stroke just 0.2 units long: the painter's round caps turn it into a dot.
                    line(p, {8, 11.7}, {8, 11.9});
                    return p;
                }}},
        {"backward.end.fill", {true, [] { return triangleAndBar(true); }}},
        {"forward.end.fill", {true, [] { return mirrored(triangleAndBar(true)); }}},
        {"backward.frame.fill", {true, [] { return triangleAndBar(false); }}},
        {"forward.frame.fill", {true, [] { return mirrored(triangleAndBar(false)); }}},
        {"repeat",
            {false,
                [] {
                    QPainterPath p(QPointF(2.5, 8.5));
                    p.lineTo(2.5, 5);
                    p.lineTo(12.5, 5);
                    p.addPath(chevron({10.5, 3}, {12.5, 5}, {10.5, 7}));
                    // Starts the lower half of the loop apart from the upper one. Without it the
                    // next line would be drawn from the upper arrowhead.
                    p.moveTo(13.5, 7.5);
                    p.lineTo(13.5, 11);
                    p.lineTo(3.5, 11);
                    p.addPath(chevron({5.5, 9}, {3.5, 11}, {5.5, 13}));
                    return p;
                }}},
        {"film.stack",
            {false,
                [] {
                    QPainterPath p = roundRect(QRectF(1.5, 5.5, 13, 9));
                    line(p, {3, 3.3}, {13, 3.3});
                    line(p, {5, 1.3}, {11, 1.3});
                    p.addPath(polygon({{6.5, 7.8}, {10.2, 10}, {6.5, 12.2}}));
                    return p;
                }}},
        {"play.rectangle",
            {false,
                [] {
                    QPainterPath p = roundRect(QRectF(1.5, 3, 13, 10));
                    p.addPath(polygon({{6.5, 5.7}, {10.5, 8}, {6.5, 10.3}}));
                    return p;
                }}},
        {"square.grid.2x2",
            {false,
                [] {
                    QPainterPath p;
                    // Squares of 5 units at 2 and 9 cover 2 to 7 and 9 to 14, with equal margins
                    // and a gap of 2.
                    for (double x : {2.0, 9.0})
                        for (double y : {2.0, 9.0})
                            p.addRoundedRect(QRectF(x, y, 5, 5), 1, 1);
                    return p;
                }}},
        {"slider.horizontal.3", {false, sliders}},
        {"slider.vertical.3", {false, [] { return transposed(sliders()); }}},
        {"rectangle.split.3x1",
            {false,
                [] {
                    QPainterPath p = roundRect(QRectF(1.5, 3.5, 13, 9));
                    // The dividers split the 13 units of width into 4.3, 4.4 and 4.3.
                    line(p, {5.8, 3.5}, {5.8, 12.5});
                    line(p, {10.2, 3.5}, {10.2, 12.5});
                    return p;
                }}},
        {"arrow.left.and.right", {false, [] { return doubleArrow(1.5, 14.5, 3.2); }}},
        {"arrow.left.and.right.square",
            {false,
                [] {
                    QPainterPath p = roundRect(QRectF(1.5, 1.5, 13, 13), 2);
                    p.addPath(doubleArrow(4.5, 11.5, 2.2));
                    return p;
                }}},
        {"arrow.up.and.down.square",
            {false,
                [] {
                    QPainterPath p = roundRect(QRectF(1.5, 1.5, 13, 13), 2);
                    // Just the arrow is transposed, because the square frame looks the same either
                    // way. Its ends stay 3 units from the frame, as in the horizontal icon.
                    p.addPath(transposed(doubleArrow(4.5, 11.5, 2.2)));
                    return p;
                }}},
        {"arrow.left.to.line", {false, arrowToLeftLine}},
        {"arrow.right.to.line", {false, [] { return mirrored(arrowToLeftLine()); }}},
        {"bookmark.fill",
            {true,
                [] {
                    return polygon({{4, 1.5}, {12, 1.5}, {12, 14.5}, {8, 11}, {4, 14.5}});
                }}},
        {"chevron.up.circle",
            {false,
                [] {
                    QPainterPath p = circle({8, 8}, 6.5);
                    p.addPath(chevron({5, 9.5}, {8, 6.5}, {11, 9.5}));
                    return p;
                }}},
        {"eye", {false, eye}},
        {"eye.slash",
            {false,
                [] {
                    QPainterPath p = eye();
                    line(p, {2.5, 2.5}, {13.5, 13.5});
                    return p;
                }}},
        {"line.diagonal",
            {false,
                [] {
                    QPainterPath p;
                    line(p, {3, 13}, {13, 3});
                    return p;
                }}},
        {"lock.fill",
            {true,
                [] {
                    QPainterPathStroker s;
                    // The shackle is an open line that a fill would not render as a bar, so the
                    // whole outline is stroked 1.8 units wide and then united with the solid body.
                    // The body grows by 0.9 on each side as a result.
                    s.setWidth(1.8);
                    const QPainterPath outline = lock(false);
                    return roundRect(QRectF(3, 7.5, 10, 7), 1.2).united(s.createStroke(outline));
                }}},
        {"lock.open", {false, [] { return lock(true); }}},
        {"magnet",
            {false,
                [] {
                    QPainterPath p(QPointF(3.5, 2.5));
                    p.lineTo(3.5, 8.5);
                    // The bend reaches down to y = 13, three quarters of the way from 8.5 to the
                    // control points at 14.5.
                    p.cubicTo(3.5, 14.5, 12.5, 14.5, 12.5, 8.5);
                    p.lineTo(12.5, 2.5);
                    line(p, {2, 5.5}, {5, 5.5});
                    line(p, {11, 5.5}, {14, 5.5});
                    return p;
                }}},
        {"plus.circle",
            {false,
                [] {
                    QPainterPath p = circle({8, 8}, 6.5);
                    plusSign(p, {8, 8}, 3);
                    return p;
                }}},
        {"minus.circle",
            {false,
                [] {
                    QPainterPath p = circle({8, 8}, 6.5);
                    plusSign(p, {8, 8}, 3, false);
                    return p;
                }}},
        {"minus.circle.fill",
            {true,
                [] {
                    QPainterPath mark;
                    plusSign(mark, {8, 8}, 3.2, false);
                    return knockout(circle({8, 8}, 7), mark);
                }}},
        {"s.circle",
            {false,
                [] {
                    QPainterPath p = circle({8, 8}, 6.5);
                    p.moveTo(10.2, 5.8);
                    p.cubicTo(9.4, 4.3, 5.7, 4.5, 5.8, 6.3);
                    p.cubicTo(5.9, 8.1, 10.3, 7.7, 10.3, 9.9);
                    p.cubicTo(10.3, 11.9, 6.5, 12, 5.7, 10.3);
                    return p;
                }}},
        {"scissors.badge.ellipsis",
            {false,
                [] {
                    // Scaling towards the origin shrinks the scissors into the upper left: the
                    // rings' lowest point moves from 13.8 to 10.35 and leaves the bottom free for
                    // the dots. The stroke keeps its normal width, since the pen is applied later,
                    // in paint().
                    QPainterPath p = QTransform().scale(0.75, 0.75).map(scissors());
                    for (double x : {9.5, 12.0, 14.5})
                        p.addEllipse(QPointF(x, 14.2), 0.5, 0.5);
                    return p;
                }}},
        {"plus.square.on.square",
            {false,
                [] {
                    QPainterPath p = roundRect(QRectF(5, 5, 9.5, 9.5));
                    // Of the rear square just the top and left edges are drawn, as the front one
                    // would cover the rest; a stroked icon cannot hide lines behind it.
                    p.moveTo(2, 11);
                    p.lineTo(2, 2);
                    p.lineTo(11, 2);
                    plusSign(p, {9.75, 9.75}, 2.2);
                    return p;
                }}},
        {"plus.rectangle",
            {false,
                [] {
                    QPainterPath p = roundRect(QRectF(1.5, 3, 13, 10));
                    plusSign(p, {8, 8}, 2.6);
                    return p;
                }}},
        {"plus.magnifyingglass",
            {false,
                [] {
                    QPainterPath p = magnifier();
                    plusSign(p, {6.5, 6.5}, 2);
                    return p;
                }}},
        {"minus.magnifyingglass",
            {false,
                [] {
                    QPainterPath p = magnifier();
                    plusSign(p, {6.5, 6.5}, 2, false);
                    return p;
                }}},
        {"speaker.wave.2",
            {false,
                [] {
                    QPainterPath p = speaker();
                    // Both waves run from 50 degrees above the horizontal to 50 below it. Their
                    // ellipses are centred on y = 8, like the speaker, and the larger one reaches
                    // x = 14.5.
                    p.arcMoveTo(QRectF(6.5, 5.2, 4.4, 5.6), 50);
                    p.arcTo(QRectF(6.5, 5.2, 4.4, 5.6), 50, -100);
                    p.arcMoveTo(QRectF(6.5, 2.6, 8, 10.8), 50);
                    p.arcTo(QRectF(6.5, 2.6, 8, 10.8), 50, -100);
                    return p;
                }}},
        {"speaker.slash",
            {false,
                [] {
                    QPainterPath p = speaker();
                    line(p, {2, 2}, {14, 14});
                    return p;
                }}},
        {"pin.fill",
            {true,
                [] {
                    QPainterPath p;
                    p.addEllipse(QPointF(8, 5), 4, 4);
                    p.addPolygon(QPolygonF({QPointF(6.2, 8), QPointF(9.8, 8), QPointF(8, 15)}));
                    // The head reaches down to y = 9 and the needle starts at 8. With the default
                    // odd-even rule that overlap would be left empty; winding fill keeps it solid,
                    // and simplified() then merges the two into one outline.
                    p.setFillRule(Qt::WindingFill);
                    return p.simplified();
                }}},
    };
    return table;
}

// The tables in turn, the controls' first; a name in two is drawn as the first draws it.
const Icon* find(const QString& name)
{
    // The result points into a table that lives until the program ends, so callers may keep it. An
    // unknown name gives null, which has() reports and paint() checks.
    for (const Table* table : {&controlIcons(), &symbolIcons(), &browserIcons()}) {
        const auto it = table->find(name);
        if (it != table->end())
            return &it->second;
    }
    return nullptr;
}

} // namespace

const QStringList& names()
{
    // Collected once, in the order find() searches. A name held by two tables is listed once, to
    // match the single icon that can be drawn for it.
    static const QStringList list = [] {
        QStringList l;
        for (const Table* table : {&controlIcons(), &symbolIcons(), &browserIcons()})
            for (const auto& [name, icon] : *table)
                if (!l.contains(name))
                    l << name;
        return l;
    }();
    return list;
}

bool has(const QString& name)
{
    return find(name) != nullptr;
}

void paint(QPainter& p, const QRectF& rect, const QString& name, const QColor& color)
{
    const Icon* icon = find(name);
    // An unknown name or an empty rectangle draws nothing and reports nothing; has() tells a
    // caller beforehand whether a name exists.
    if (!icon || rect.isEmpty())
        return;
    // The icon keeps its proportions and is centred: a rectangle of 40 by 20 gives a side of 20, a
    // scale of 1.25 and 10 units left free at either end.
    const double side = std::min(rect.width(), rect.height());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    // The scale applies to the pen as well, so stroke widths are in design units: a width of 1.5
    // in a 32-point icon comes out 3 points thick.
    p.scale(side / 16.0, side / 16.0);
    const QPainterPath path = icon->path();
    if (icon->filled) {
        p.fillPath(path, color);
    } else {
        QPen pen(color, icon->width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.strokePath(path, pen);
    }
    // Gives the caller's painter back its transform and render hints, so several icons can be
    // drawn in turn with one painter.
    p.restore();
}

} // namespace tx::IconPainter
