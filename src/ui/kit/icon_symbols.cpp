// The symbols beside the help's chapters and on the inspector's, the floating panels' and the
// cover maker's buttons, drawn in the design box of icon_paths.h.
#include "ui/kit/icon_paths.h"

#include <QtMath>

namespace tx::IconPaths {

namespace {

// The corners pair up under a half turn about the box's centre: (9.8, 1) with (6.2, 15), (3, 9.2)
// with (13, 6.8). Move one and its partner has to move too, or the bolt goes lopsided. One entry
// fills this path and another strokes it, so it has to stay a single closed outline.
QPainterPath bolt()
{
    return polygon({{9.8, 1}, {3, 9.2}, {7.4, 9.2}, {6.2, 15}, {13, 6.8}, {8.6, 6.8}});
}

// A star of `points` tips around `c`, inner radius `inner` of the outer `r`.
QPainterPath star(QPointF c, double r, int points, double inner)
{
    QPolygonF poly;
    // Walks round the star once, taking an outer tip at even steps and an inner notch at odd ones.
    // Five tips give ten corners 36 degrees apart.
    for (int i = 0; i < points * 2; ++i) {
        // Starts at minus 90 degrees, which is straight up because y grows downwards, so the first
        // tip lies at (c.x, c.y - r).
        const double a = -M_PI / 2 + i * M_PI / points;
        const double radius = i % 2 ? r * inner : r;
        poly << c + QPointF(std::cos(a) * radius, std::sin(a) * radius);
    }
    QPainterPath p;
    p.addPolygon(poly);
    // The polygon's last corner differs from its first, so the closing edge has to be added here;
    // a stroked star would otherwise show a gap beside its top tip.
    p.closeSubpath();
    return p;
}

QPainterPath sparkles()
{
    QPainterPath p = star({6.5, 9.5}, 5.5, 4, 0.3);
    p.addPath(star({12, 4}, 3, 4, 0.3));
    p.addPath(star({13, 11.5}, 2, 4, 0.3));
    // With the default odd-even rule, an area where two stars overlap would turn into a hole.
    // Winding fill keeps it solid if the stars are moved closer together.
    p.setFillRule(Qt::WindingFill);
    return p;
}

// A box open at the top with an arrow through its mouth, up or down.
QPainterPath boxAndArrow(bool up)
{
    // Begins and ends at the mouth, going down and round from (5, 6) to (11, 6). The subpath stays
    // open, which leaves a gap 6 units wide for the shaft at x = 8.
    QPainterPath p(QPointF(5, 6));
    p.lineTo(2.5, 6);
    p.lineTo(2.5, 14.5);
    p.lineTo(13.5, 14.5);
    p.lineTo(13.5, 6);
    p.lineTo(11, 6);
    // The shaft is the same both ways; the head goes on its upper end (8, 1.5) or its lower end
    // (8, 10).
    line(p, {8, 1.5}, {8, 10});
    if (up)
        p.addPath(chevron({5.5, 4}, {8, 1.5}, {10.5, 4}));
    else
        p.addPath(chevron({5.5, 7.5}, {8, 10}, {10.5, 7.5}));
    return p;
}

// A drawing shrunk to the lower right, with the corner of a second sheet behind it.
QPainterPath onSquare(const QPainterPath& front)
{
    // QTransform applies the last call first, so a point is scaled and then moved: x becomes 0.8x
    // + 3, and (8, 1.5) lands on (9.4, 4.2). Only the geometry shrinks. The stroke is applied
    // later, so these lines are as thick as those of the sheet behind.
    QPainterPath p = QTransform().translate(3, 3).scale(0.8, 0.8).map(front);
    p.moveTo(1.5, 11);
    p.lineTo(1.5, 1.5);
    p.lineTo(11, 1.5);
    return p;
}

// The speech bubble shared by the bubble icons: a rounded body from y 2 to 11.5 with a tail below.
// What is added inside has to stay clear of the body's edge by at least the stroke's width.
QPainterPath bubble()
{
    QPainterPath p = roundRect(QRectF(1.5, 2, 13, 9.5), 2.5);
    // The tail starts and ends on the body's bottom edge, which closes it off, so it needs no
    // closing line of its own.
    p.moveTo(4.5, 11.5);
    p.lineTo(3.8, 14.5);
    p.lineTo(8, 11.5);
    return p;
}

// Draws the picture symbol into whatever rectangle the caller gives, which lets the plain, stacked
// and framed variants share it. Its contents are placed in fractions of that rectangle, but the
// stroke doesn't scale with them, so a small rectangle looks heavier.
QPainterPath photo(const QRectF& r)
{
    QPainterPath p = roundRect(r);
    const auto at
        = [&r](double x, double y) { return QPointF(r.x() + x * r.width(), r.y() + y * r.height()); };
    // The ridge runs from the left edge to the right edge at the same height, 0.85 of the way
    // down, so both ends meet the frame.
    p.moveTo(at(0, 0.85));
    p.lineTo(at(0.35, 0.45));
    p.lineTo(at(0.58, 0.72));
    p.lineTo(at(0.73, 0.56));
    p.lineTo(at(1, 0.85));
    // Both radii come from the width, so the sun stays round in a rectangle that isn't square: 13
    // × 11 gives 1.04 each way.
    p.addEllipse(at(0.72, 0.28), r.width() * 0.08, r.width() * 0.08);
    return p;
}

// A stack seen at an angle: a whole diamond on top and only the front edges of the two sheets
// below. Without `top` just those edges are returned, for the filled icon, which supplies a solid
// diamond itself.
QPainterPath layers(bool top)
{
    QPainterPath p = top ? polygon({{8, 1.5}, {14.5, 5}, {8, 8.5}, {1.5, 5}}) : QPainterPath();
    p.addPath(chevron({1.5, 8.3}, {8, 11.8}, {14.5, 8.3}));
    p.addPath(chevron({1.5, 11.5}, {8, 15}, {14.5, 11.5}));
    return p;
}

// A toothed wheel with a hole.
QPainterPath gear(QPointF c, double r, int teeth, double hole)
{
    QPainterPath p = circle(c, r);
    for (int i = 0; i < teeth; ++i) {
        QPainterPath tooth;
        // The upright tooth reaches from 0.8r to 1.5r above the centre. The 0.2r that lies inside
        // the wheel lets the union fuse the two with no seam at the curved rim.
        tooth.addRect(QRectF(c.x() - r * 0.22, c.y() - r - r * 0.5, r * 0.44, r * 0.7));
        // Read from the last call up: the centre moves to the origin, the tooth turns there, and
        // everything moves back. Eight teeth stand 45 degrees apart.
        p = p.united(QTransform()
                         .translate(c.x(), c.y())
                         .rotate(360.0 / teeth * i)
                         .translate(-c.x(), -c.y())
                         .map(tooth));
    }
    // The hole is cut last, so no later union can fill it again.
    return p.subtracted(circle(c, hole));
}

// Four text lines, alternately 13 and 8 units long. `align` is 0 for left, 1 for centred, and any
// other value gives right.
QPainterPath alignedLines(int align)
{
    QPainterPath p;
    for (int i = 0; i < 4; ++i) {
        const double length = i % 2 ? 8 : 13;
        // The long lines start at 1.5 in all three cases; only the short ones shift, to 1.5, 4 or
        // 6.5.
        const double left = align == 0 ? 1.5 : align == 1 ? 8 - length / 2 : 14.5 - length;
        line(p, {left, 3 + i * 3.35}, {left + length, 3 + i * 3.35});
    }
    return p;
}

// Each pass lays one dash on all four sides at once. The dashes run from 1.5 to 4, 6 to 8.5 and
// 10.5 to 13 along each side.
QPainterPath dashedSquare()
{
    QPainterPath p;
    const double a = 1.5, b = 14.5;
    for (double t : {a, 6.0, 10.5}) {
        // Keeps a dash from running past the far corner; at the present length of 2.5 the last one
        // ends at 13 and the limit isn't reached.
        const double u = std::min(t + 2.5, b);
        line(p, {t, a}, {u, a});
        line(p, {t, b}, {u, b});
        line(p, {a, t}, {a, u});
        line(p, {b, t}, {b, u});
    }
    return p;
}

// A sheet open on its right with an arrow leaving through the opening, or (`onward`) a closed
// sheet with the arrow pointing on from its edge.
QPainterPath portraitAndArrow(bool onward)
{
    if (onward) {
        QPainterPath p = roundRect(QRectF(1.5, 1.5, 7.5, 13));
        line(p, {9, 8}, {14.5, 8});
        p.addPath(chevron({12, 5.5}, {14.5, 8}, {12, 10.5}));
        return p;
    }
    // Goes round three sides from (9.5, 5) to (9.5, 11) and stays open, so the arrow at y = 8
    // leaves through the middle of the gap.
    QPainterPath p(QPointF(9.5, 5));
    p.lineTo(9.5, 1.5);
    p.lineTo(1.5, 1.5);
    p.lineTo(1.5, 14.5);
    p.lineTo(9.5, 14.5);
    p.lineTo(9.5, 11);
    line(p, {5.5, 8}, {14.5, 8});
    p.addPath(chevron({12, 5.5}, {14.5, 8}, {12, 10.5}));
    return p;
}

// Draws a loudspeaker with one sound wave, its top left corner at (x, y) and `s` scaling all
// measures. It takes up 6s by 5.4s: at (4.5, 4) with 0.95 it ends at x = 10.2 and y = 9.13, inside
// the bubble.
QPainterPath speakerIn(double x, double y, double s)
{
    QPainterPath p = polygon({{x, y + 1.5 * s}, {x + 1.6 * s, y + 1.5 * s}, {x + 3.5 * s, y},
        {x + 3.5 * s, y + 5.4 * s}, {x + 1.6 * s, y + 3.9 * s}, {x, y + 3.9 * s}});
    const QRectF wave(x + 2.6 * s, y + 0.8 * s, 3.4 * s, 3.8 * s);
    // Moves to the arc's start first, because arcTo alone would draw a line there from the
    // speaker. Qt measures angles counterclockwise from three o'clock, so 60 swept by -120 bulges
    // to the right.
    p.arcMoveTo(wave, 60);
    p.arcTo(wave, 60, -120);
    return p;
}

} // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. It holds functions, not finished paths: calling an entry's `path` builds the
// drawing afresh.
const Table& symbolIcons()
{
    // The flag and the path have to agree. A `false` entry returns centre lines to be stroked,
    // while a `true` entry returns the whole area to fill, so its lines must go through stroked()
    // first. No entry here sets a width, so all outlines use 1.8. Names must be unique, as the map
    // keeps one entry per key.
    static const Table table {
        {"bolt.fill", {true, bolt}},
        {"bolt.badge.automatic",
            {false,
                [] {
                    // Scaling about the origin pulls the bolt to the upper left, ending near
                    // (10.1, 11.7), and frees the lower right corner for the letter A.
                    QPainterPath p = QTransform().scale(0.78, 0.78).map(bolt());
                    p.moveTo(10, 15);
                    p.lineTo(12.4, 8.8);
                    p.lineTo(14.8, 15);
                    line(p, {10.9, 12.8}, {13.9, 12.8});
                    return p;
                }}},
        {"cpu",
            {false,
                [] {
                    QPainterPath p = roundRect(QRectF(4, 4, 8, 8), 1.2);
                    for (double t : {6.0, 8.0, 10.0}) {
                        line(p, {t, 1.2}, {t, 4});
                        line(p, {t, 12}, {t, 14.8});
                        line(p, {1.2, t}, {4, t});
                        line(p, {12, t}, {14.8, t});
                    }
                    return p;
                }}},
        {"wrench.and.screwdriver.fill",
            {true,
                [] {
                    // chevron() is given its last point twice to get a single straight line as an
                    // expression, which line() can't provide.
                    QPainterPath driver = stroked(chevron({3, 13}, {9, 7}, {9, 7}), 2.4);
                    // The handle is built upright around the origin, turned and then moved, so it
                    // lies on the shaft's line: from (3, 13), 8.5 across and 8.5 up is (11.5,
                    // 4.5).
                    driver.addPath(QTransform().translate(11.5, 4.5).rotate(45).map(
                        roundRect(QRectF(-1.6, -3.4, 3.2, 6.8), 1)));
                    QPainterPath wrench = stroked(chevron({13, 13}, {7, 7}, {7, 7}), 2.4);
                    wrench = wrench.united(circle({4.6, 4.6}, 3.4));
                    wrench = wrench.subtracted(QTransform().translate(3.4, 3.4).rotate(45).map(
                        roundRect(QRectF(-1, -3, 2, 4), 0.5)));
                    // The shaft's end overlaps the handle near (9, 7). simplified() resolves the
                    // path by its fill rule, so this has to be set before it; odd-even would make
                    // the overlap a hole.
                    driver.setFillRule(Qt::WindingFill);
                    return wrench.united(driver.simplified());
                }}},
        {"waveform",
            {false,
                [] {
                    QPainterPath p;
                    const double heights[] = {3, 7, 12, 8, 5, 2};
                    // The count has to match `heights`. Each bar is centred on y = 8, so the
                    // tallest, 12, runs from 2 to 14.
                    for (int i = 0; i < 6; ++i)
                        line(p, {2 + 2.4 * i, 8 - heights[i] / 2}, {2 + 2.4 * i, 8 + heights[i] / 2});
                    return p;
                }}},
        {"wand.and.stars",
            {false,
                [] {
                    QPainterPath p;
                    line(p, {2, 14}, {10, 6});
                    plusSign(p, {12.3, 3}, 1.6);
                    plusSign(p, {13.5, 9.5}, 1.2);
                    plusSign(p, {6.5, 2.8}, 1.2);
                    return p;
                }}},
        {"textformat",
            {false,
                [] {
                    QPainterPath p = chevron({1.5, 14}, {6, 2.5}, {10.5, 14});
                    line(p, {3.2, 10}, {8.8, 10});
                    p.addEllipse(QPointF(12.3, 11.8), 1.9, 2.2);
                    line(p, {14.4, 9}, {14.4, 14});
                    return p;
                }}},
        {"text.bubble",
            {false,
                [] {
                    QPainterPath p = bubble();
                    line(p, {4.5, 5.5}, {11.5, 5.5});
                    line(p, {4.5, 8.2}, {9.5, 8.2});
                    return p;
                }}},
        {"captions.bubble",
            {false,
                [] {
                    QPainterPath p = bubble();
                    line(p, {4.5, 5.5}, {6.8, 5.5});
                    line(p, {8.8, 5.5}, {11.5, 5.5});
                    line(p, {4.5, 8.2}, {9.2, 8.2});
                    line(p, {11, 8.2}, {11.5, 8.2});
                    return p;
                }}},
        {"speaker.wave.2.bubble.left",
            {false,
                [] {
                    QPainterPath p = bubble();
                    p.addPath(speakerIn(4.5, 4, 0.95));
                    return p;
                }}},
        {"star.fill",
            {true,
                [] {
                    return star({8, 8.5}, 7, 5, 0.45);
                }}},
        {"sparkles", {true, sparkles}},
        {"sparkles.rectangle.stack",
            {false,
                [] {
                    QPainterPath p = roundRect(QRectF(1.5, 5, 13, 9.5));
                    line(p, {3.2, 2.6}, {12.8, 2.6});
                    p.addPath(star({8, 9.75}, 3, 4, 0.35));
                    return p;
                }}},
        {"rectangle.stack",
            {false,
                [] {
                    QPainterPath p = roundRect(QRectF(1.5, 5.5, 13, 9));
                    line(p, {3, 3.3}, {13, 3.3});
                    line(p, {5, 1.3}, {11, 1.3});
                    return p;
                }}},
        {"square.stack.3d.up.fill",
            {true,
                [] {
                    QPainterPath p = polygon({{8, 1.5}, {14.5, 5}, {8, 8.5}, {1.5, 5}});
                    // The same diamond as in layers(), but solid; the front edges are lines, so
                    // they are turned into areas before the union.
                    return p.united(stroked(layers(false)));
                }}},
        {"square.3.layers.3d", {false, [] { return layers(true); }}},
        {"square.and.arrow.up", {false, [] { return boxAndArrow(true); }}},
        {"square.and.arrow.up.on.square", {false, [] { return onSquare(boxAndArrow(true)); }}},
        {"square.and.arrow.down.on.square", {false, [] { return onSquare(boxAndArrow(false)); }}},
        {"square.and.arrow.down.on.square.fill",
            {true,
                [] {
                    // The same mapping as in onSquare(): the box lands on x 5 to 13.8 and y 7 to
                    // 14.6, and the arrow's x of 9.4 is the scaled 8.
                    QPainterPath box = QTransform().translate(3, 3).scale(0.8, 0.8).map(
                        roundRect(QRectF(2.5, 5, 11, 9.5), 1.5));
                    QPainterPath arrow;
                    line(arrow, {9.4, 4}, {9.4, 11});
                    arrow.addPath(chevron({7.4, 9}, {9.4, 11}, {11.4, 9}));
                    QPainterPath back(QPointF(1.5, 11));
                    back.lineTo(1.5, 1.5);
                    back.lineTo(11, 1.5);
                    // Cutting out the arrow only removes area from the box, so anything visible
                    // above it needs a solid stroke of its own. Those are united after the cut, or
                    // the arrow would take a bite out of them.
                    return knockout(box, arrow)
                        .united(stroked(back))
                        .united(stroked(chevron({9.4, 1}, {9.4, 4}, {9.4, 4})));
                }}},
        {"speedometer",
            {false,
                [] {
                    QPainterPath p;
                    const QRectF dial(1.5, 3, 13, 13);
                    p.arcMoveTo(dial, 200);
                    // Sweeps clockwise over the top from 200 to -20 degrees, which leaves an even
                    // opening at the bottom. The needle starts at the dial's centre, (8, 9.5).
                    p.arcTo(dial, 200, -220);
                    line(p, {8, 9.5}, {11.3, 5.6});
                    return p;
                }}},
        {"dial.medium",
            {false,
                [] {
                    QPainterPath p = circle({8, 8}, 6.5);
                    line(p, {8, 8}, {8, 3.8});
                    line(p, {3.6, 12.4}, {4.2, 11.8});
                    line(p, {12.4, 12.4}, {11.8, 11.8});
                    return p;
                }}},
        {"rectangle.righthalf.inset.filled",
            {true,
                [] {
                    // The frame's stroke reaches 0.9 inwards, to x = 13.6, so a block ending at
                    // 12.4 keeps a visible gap of 1.2.
                    return stroked(roundRect(QRectF(1.5, 3, 13, 10)))
                        .united(roundRect(QRectF(8.4, 5.2, 4, 5.6), 0.8));
                }}},
        {"rectangle.inset.filled",
            {true,
                [] {
                    return stroked(roundRect(QRectF(1.5, 3, 13, 10)))
                        .united(roundRect(QRectF(3.9, 5.3, 8.2, 5.4), 0.8));
                }}},
        {"rectangle.3.group",
            {false,
                [] {
                    QPainterPath p = roundRect(QRectF(1.5, 2, 5.8, 5.5), 1.2);
                    p.addPath(roundRect(QRectF(8.7, 2, 5.8, 5.5), 1.2));
                    p.addPath(roundRect(QRectF(1.5, 9.5, 13, 5), 1.2));
                    return p;
                }}},
        {"rectangle.3.group.fill",
            {true,
                [] {
                    // Larger tiles than in the outline variant, since a filled shape gets no
                    // stroke to widen it.
                    QPainterPath p = roundRect(QRectF(1, 1.5, 6.5, 6.3), 1.2);
                    p.addPath(roundRect(QRectF(8.5, 1.5, 6.5, 6.3), 1.2));
                    p.addPath(roundRect(QRectF(1, 9, 14, 5.8), 1.2));
                    return p;
                }}},
        {"record.circle",
            {true,
                [] {
                    return stroked(circle({8, 8}, 6.6)).united(circle({8, 8}, 3.4));
                }}},
        {"photo", {false, [] { return photo(QRectF(1.5, 2.5, 13, 11)); }}},
        {"photo.stack",
            {false,
                [] {
                    QPainterPath p = photo(QRectF(4, 4.5, 10.5, 10));
                    p.moveTo(1.5, 12);
                    p.lineTo(1.5, 2);
                    p.lineTo(12, 2);
                    return p;
                }}},
        {"photo.artframe",
            {false,
                [] {
                    QPainterPath p = roundRect(QRectF(1, 1, 14, 14), 1);
                    p.addPath(photo(QRectF(4, 4, 8, 8)));
                    return p;
                }}},
        {"person.wave.2",
            {false,
                [] {
                    QPainterPath p = circle({6, 4.5}, 2.4);
                    p.moveTo(1.5, 14.5);
                    // The control points lie 6 above the ends, and such a curve rises three
                    // quarters of that, so the shoulders peak at y = 10, below the head.
                    p.cubicTo(1.5, 8.5, 10.5, 8.5, 10.5, 14.5);
                    for (double r : {2.5, 4.5}) {
                        const QRectF arc(9.5 - r, 5.5 - r, 2 * r, 2 * r);
                        p.arcMoveTo(arc, 45);
                        p.arcTo(arc, 45, -90);
                    }
                    return p;
                }}},
        {"person.crop.rectangle.stack",
            {false,
                [] {
                    QPainterPath p = roundRect(QRectF(1.5, 4.5, 13, 10));
                    line(p, {3.2, 2}, {12.8, 2});
                    p.addEllipse(QPointF(8, 8.2), 1.9, 1.9);
                    p.moveTo(4.8, 14.5);
                    p.cubicTo(4.8, 10.8, 11.2, 10.8, 11.2, 14.5);
                    return p;
                }}},
        {"music.note.list",
            {false,
                [] {
                    QPainterPath p;
                    line(p, {1.5, 3}, {8.5, 3});
                    line(p, {1.5, 6.8}, {8.5, 6.8});
                    line(p, {1.5, 10.6}, {6, 10.6});
                    // Drawn from bottom to top on purpose: the flag's lineTo goes on from wherever
                    // the stem ends.
                    line(p, {13.6, 12}, {13.6, 2});
                    p.lineTo(15, 3.5);
                    p.addEllipse(QPointF(11.6, 12.4), 2, 1.7);
                    return p;
                }}},
        {"macwindow.on.rectangle",
            {false,
                [] {
                    QPainterPath p = roundRect(QRectF(4.8, 4.8, 9.7, 9.7));
                    line(p, {4.8, 7.6}, {14.5, 7.6});
                    p.moveTo(1.5, 11);
                    p.lineTo(1.5, 1.5);
                    p.lineTo(11, 1.5);
                    return p;
                }}},
        {"line.3.horizontal.decrease",
            {false,
                [] {
                    QPainterPath p;
                    line(p, {1.5, 4}, {14.5, 4});
                    line(p, {4, 8}, {12, 8});
                    line(p, {6.5, 12}, {9.5, 12});
                    return p;
                }}},
        {"keyboard",
            {false,
                [] {
                    QPainterPath p = roundRect(QRectF(1, 3.5, 14, 9), 1.5);
                    for (double x : {4.0, 6.7, 9.4, 12.0}) {
                        // A line of almost no length, whose round caps turn it into a dot about
                        // 1.8 wide: one key.
                        line(p, {x, 6.2}, {x + 0.05, 6.2});
                        line(p, {x, 8.4}, {x + 0.05, 8.4});
                    }
                    line(p, {5.5, 10.5}, {10.5, 10.5});
                    return p;
                }}},
        {"info.circle.fill",
            {true,
                [] {
                    QPainterPath mark;
                    line(mark, {8, 7.2}, {8, 11.6});
                    line(mark, {8, 4.6}, {8, 4.7});
                    return knockout(circle({8, 8}, 7), mark);
                }}},
        {"gearshape.2.fill",
            {true,
                [] {
                    // The gears reach about 5.46 and 3.18 from their centres, which are 8.7 apart,
                    // so the teeth can't touch at any angle.
                    return gear({6, 10}, 3.6, 8, 1.4).united(gear({12.2, 3.9}, 2.1, 6, 0.8));
                }}},
        {"face.smiling",
            {false,
                [] {
                    QPainterPath p = circle({8, 8}, 6.5);
                    line(p, {5.8, 6.3}, {5.8, 6.4});
                    line(p, {10.2, 6.3}, {10.2, 6.4});
                    const QRectF smile(4.8, 5.8, 6.4, 5.2);
                    p.arcMoveTo(smile, 200);
                    // A positive sweep runs counterclockwise, from 200 through 270, the lowest
                    // point, to 340, giving an upturned mouth.
                    p.arcTo(smile, 200, 140);
                    return p;
                }}},
        {"externaldrive.fill",
            {true,
                [] {
                    QPainterPath mark;
                    line(mark, {11.5, 10}, {11.6, 10});
                    return knockout(roundRect(QRectF(1, 4.5, 14, 8), 2), mark);
                }}},
        {"diamond",
            {false,
                [] {
                    return polygon({{8, 1.5}, {14.5, 8}, {8, 14.5}, {1.5, 8}});
                }}},
        {"diamond.fill",
            {true,
                [] {
                    return polygon({{8, 1}, {15, 8}, {8, 15}, {1, 8}});
                }}},
        {"crop",
            {false,
                [] {
                    // Two right angles that cross at (4, 4) and (12, 12); the moveTo keeps them
                    // separate lines.
                    QPainterPath p(QPointF(4, 1.5));
                    p.lineTo(4, 12);
                    p.lineTo(14.5, 12);
                    p.moveTo(1.5, 4);
                    p.lineTo(12, 4);
                    p.lineTo(12, 14.5);
                    return p;
                }}},
        {"character.book.closed.fill",
            {true,
                [] {
                    QPainterPath mark = chevron({6, 10.5}, {8.3, 4.3}, {10.6, 10.5});
                    line(mark, {6.9, 8.4}, {9.7, 8.4});
                    return knockout(roundRect(QRectF(2.5, 1, 11, 14), 1.5), mark);
                }}},
        {"camera.fill",
            {true,
                [] {
                    QPainterPath body = roundRect(QRectF(1, 4.5, 14, 9.5), 2)
                                            .united(polygon({{5, 5}, {6.3, 2.5}, {9.7, 2.5}, {11, 5}}));
                    // The order makes the lens: a hole of radius 3.2 is cut first, then a disc of
                    // 1.8 is put back, leaving a clear ring 1.4 wide.
                    return body.subtracted(circle({8, 9.2}, 3.2)).united(circle({8, 9.2}, 1.8));
                }}},
        {"arrow.counterclockwise",
            {false,
                [] {
                    QPainterPath p;
                    const QRectF ring(2.5, 2.5, 11, 11);
                    p.arcMoveTo(ring, 150);
                    // 150 plus 300 is 450 degrees, the top of the ring, so the arc ends at (8,
                    // 2.5), exactly where the arrowhead has its tip.
                    p.arcTo(ring, 150, 300);
                    p.addPath(chevron({10.2, 0.5}, {8, 2.5}, {10.2, 4.5}));
                    return p;
                }}},
        {"pin",
            {false,
                [] {
                    QPainterPath p = circle({8, 5}, 3.5);
                    line(p, {8, 8.5}, {8, 14.5});
                    return p;
                }}},
        {"questionmark.square.dashed",
            {false,
                [] {
                    QPainterPath p = dashedSquare();
                    p.moveTo(6, 6.2);
                    p.cubicTo(6, 3.9, 10, 3.9, 10, 6.1);
                    p.cubicTo(10, 7.7, 8, 7.7, 8, 9.4);
                    line(p, {8, 11.5}, {8, 11.6});
                    return p;
                }}},
        {"playhead.and.lineindicator",
            {false,
                [] {
                    QPainterPath p = polygon({{5, 1.5}, {11, 1.5}, {11, 4.2}, {8, 6.8}, {5, 4.2}});
                    line(p, {8, 6.8}, {8, 14.5});
                    line(p, {1.5, 14.5}, {4.5, 14.5});
                    line(p, {11.5, 14.5}, {14.5, 14.5});
                    return p;
                }}},
        {"backward.fill",
            {true,
                [] {
                    QPainterPath p = polygon({{8, 3}, {1, 8}, {8, 13}});
                    p.addPath(polygon({{15, 3}, {8, 8}, {15, 13}}));
                    // The triangles meet at (8, 8); winding fill keeps them solid should they ever
                    // overlap.
                    p.setFillRule(Qt::WindingFill);
                    return p;
                }}},
        {"pause.rectangle",
            {false,
                [] {
                    QPainterPath p = roundRect(QRectF(1.5, 2.5, 13, 11));
                    line(p, {6.5, 5.5}, {6.5, 10.5});
                    line(p, {9.5, 5.5}, {9.5, 10.5});
                    return p;
                }}},
        {"link.badge.plus",
            {false,
                [] {
                    // Turns both links about (6.5, 7), the middle of the pair, so they stay in
                    // line with each other and overlap while rising to the right.
                    const QTransform turn = QTransform().translate(6.5, 7).rotate(-45).translate(-6.5, -7);
                    QPainterPath p = turn.map(roundRect(QRectF(1.2, 5.2, 6.4, 3.6), 1.8));
                    p.addPath(turn.map(roundRect(QRectF(5.4, 5.2, 6.4, 3.6), 1.8)));
                    plusSign(p, {12.5, 12.5}, 2.2);
                    return p;
                }}},
        {"list.star",
            {false,
                [] {
                    QPainterPath p;
                    for (double y : {3.5, 8.0, 12.5}) {
                        line(p, {7, y}, {14.5, y});
                        p.addPath(star({3, y}, 2, 5, 0.5));
                    }
                    return p;
                }}},
        {"rectangle.split.1x2",
            {false,
                [] {
                    QPainterPath p = roundRect(QRectF(1.5, 2.5, 13, 11));
                    line(p, {1.5, 8}, {14.5, 8});
                    return p;
                }}},
        {"rectangle.portrait.and.arrow.right", {false, [] { return portraitAndArrow(false); }}},
        {"rectangle.portrait.and.arrow.forward", {false, [] { return portraitAndArrow(true); }}},
        {"text.alignleft", {false, [] { return alignedLines(0); }}},
        {"text.aligncenter", {false, [] { return alignedLines(1); }}},
        {"text.alignright", {false, [] { return alignedLines(2); }}},
    };
    return table;
}

} // namespace tx::IconPaths
