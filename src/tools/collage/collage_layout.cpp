/*
 * Builds the fixed set of collage layouts once and hands out copies by id, with the small picture
 * moved to the wanted corner. Cells are fractions of the frame, with y counted down from the top.
 * Their order matters to the engine, which gives the first planned clip to the first cell and can
 * leave sound on that clip alone.
 */
#include "tools/collage/collage_layout.h"

namespace tx {
namespace CollageLayouts {

namespace {

constexpr double third = 1.0 / 3.0;
constexpr double twoThirds = 2.0 / 3.0;

CollageCell box(double x, double y, double w, double h)
{
    return CollageCell {x, y, w, h, std::nullopt, false};
}

QList<CollageLayout> makeAll()
{
    auto s = [](const char* text) { return QString::fromUtf8(text); };
    CollageCell full = box(0, 0, 1, 1);
    full.fullBleed = true;
    CollageCell diagLeft = box(0, 0, 0.6, 1);
    // The two diagonal cells overlap between x 0.4 and 0.6, and this line divides the overlap. The
    // right cell names the same points in reverse, which makes the engine move its line right
    // instead of left when it opens the gap.
    diagLeft.edge = QList<double> {0.4, 0, 0.6, 1};
    CollageCell diagRight = box(0.4, 0, 0.6, 1);
    diagRight.edge = QList<double> {0.6, 1, 0.4, 0};
    // The first entry doubles as the fallback for an unknown id, so moving it changes that result.
    return {
        {s("side2"), s("Side by side"), s("Two pictures, left and right."),
            {box(0, 0, 0.5, 1), box(0.5, 0, 0.5, 1)}, false},
        {s("stack2"), s("Top and bottom"), s("Two pictures, one above the other. Great for 9:16."),
            {box(0, 0, 1, 0.5), box(0, 0.5, 1, 0.5)}, false},
        {s("cols3"), s("Three columns"), s("Three tall strips side by side."),
            {box(0, 0, third, 1), box(third, 0, third, 1), box(twoThirds, 0, third, 1)}, false},
        {s("rows3"), s("Three rows (for 9:16)"),
            s("Three pictures stacked: made for Shorts, TikTok and Reels."),
            {box(0, 0, 1, third), box(0, third, 1, third), box(0, twoThirds, 1, third)}, false},
        {s("big2"), s("One big + two small"), s("A big picture on the left, two small ones on the right."),
            {box(0, 0, twoThirds, 1), box(twoThirds, 0, third, 0.5), box(twoThirds, 0.5, third, 0.5)}, false},
        {s("bigtop"), s("Big on top + two below"), s("A wide picture on top, two underneath."),
            {box(0, 0, 1, 0.6), box(0, 0.6, 0.5, 0.4), box(0.5, 0.6, 0.5, 0.4)}, false},
        {s("grid4"), s("2 \u00D7 2 grid"), s("Four pictures in a square grid."),
            {box(0, 0, 0.5, 0.5), box(0.5, 0, 0.5, 0.5), box(0, 0.5, 0.5, 0.5), box(0.5, 0.5, 0.5, 0.5)},
            false},
        {s("grid6"), s("3 \u00D7 2 grid"), s("Six pictures: three across, two down."),
            {box(0, 0, third, 0.5), box(third, 0, third, 0.5), box(twoThirds, 0, third, 0.5),
                box(0, 0.5, third, 0.5), box(third, 0.5, third, 0.5), box(twoThirds, 0.5, third, 0.5)},
            false},
        {s("pip"), s("Picture in picture"),
            s("One picture fills the screen, a small one sits in a corner (reactions, gameplay + face cam)."),
            {full, pipCell(LogoCorner::topRight)}, true},
        {s("diag2"), s("Diagonal split"), s("Two pictures split by a slanted line."), {diagLeft, diagRight},
            false},
    };
}

} // namespace

const QList<CollageLayout>& all()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<CollageLayout> layouts = makeAll();
    return layouts;
}

// The same fraction serves as width and height, so the small cell has the frame's proportions
// whatever the render size.
CollageCell pipCell(LogoCorner corner)
{
    // Computed in this order so the far corners sit at 0.6399999999999999.
    const double far = 1 - pipSide - pipMargin;
    const bool left = corner == LogoCorner::topLeft || corner == LogoCorner::bottomLeft;
    const bool top = corner == LogoCorner::topLeft || corner == LogoCorner::topRight;
    return box(left ? pipMargin : far, top ? pipMargin : far, pipSide, pipSide);
}

CollageLayout resolved(const QString& id, LogoCorner pipCorner)
{
    const QList<CollageLayout>& layouts = all();
    // Starts from the first layout, which remains when no id matches. Working on a copy keeps the
    // corner chosen here out of the shared list.
    CollageLayout out = layouts.first();
    for (const CollageLayout& layout : layouts)
        if (layout.id == id) {
            out = layout;
            break;
        }
    // The small picture must be the second cell, after the full-frame one; the count check guards
    // that index.
    if (out.isPiP && out.cells.size() == 2)
        out.cells[1] = pipCell(pipCorner);
    return out;
}

} // namespace CollageLayouts
} // namespace tx
