/*
 * Checks the arithmetic that turns a layout, a style and a frame size into places for the clips.
 * boxes gives each cell's rectangle in pixels, edge gives the cut line of a diagonal cell as
 * fractions of the frame, and cover works out the position and scale with which a picture fills a
 * box. The picture size that cover needs is what aspect finds for a clip. Cells measure y
 * downwards from the top of the frame, while the boxes measure it upwards from the bottom.
 */
#include "tools/collage/collage_engine.h"

#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace tx {

namespace {

const SizeD landscape {1920, 1080};
const SizeD portrait {1080, 1920};

CollageLayout layout(const char* id, LogoCorner corner = LogoCorner::topRight)
{
    return CollageLayouts::resolved(QString::fromLatin1(id), corner);
}

// Leaves the rest of the style at its defaults, so the gap is the one thing that varies between
// these tests.
CollageStyle gap(double g)
{
    CollageStyle s;
    s.gap = g;
    return s;
}

// Every box computed by hand from the rule: raw box from the cell (y turned over), inset by the
// gap on the frame's border and half of it between boxes.
TEST(CollageBoxes, EveryLayoutAtBothFrameShapes)
{
    const double third = 1.0 / 3.0;
    const double twoThirds = 2.0 / 3.0;
    for (const SizeD f : {landscape, portrait}) {
        const double W = f.width;
        const double H = f.height;
        const double g = 12;
        // Neighbours give up 6 pixels each, which together leave the full gap of 12 between them.
        const double h = 6;
        // Takes the cell as fractions of the frame, then the left, top, right and bottom insets in
        // pixels. For the upper cell of "stack2" at a height of 1080, the raw bottom is (1 - 0 -
        // 0.5) * 1080 = 540; the lower inset of 6 lifts it to 546, and the height is 540 - 12 - 6
        // = 522.
        auto in = [&](double x, double y, double w, double hh, double l, double t, double r, double b) {
            const double rx = x * W;
            const double ry = (1 - y - hh) * H;
            return CollageBox {rx + l, ry + b, w * W - l - r, hh * H - t - b};
        };
        // Two layouts depart from the plain pattern. The first box of "pip" is the whole frame
        // without insets, and its small box has half a gap on all four sides. The cells of "diag2"
        // overlap between 0.4 and 0.6 of the width, where the edge lines part them.
        const struct {
            const char* id;
            QList<CollageBox> boxes;
        } cases[] = {
            {"side2", {in(0, 0, 0.5, 1, g, g, h, g), in(0.5, 0, 0.5, 1, h, g, g, g)}},
            {"stack2", {in(0, 0, 1, 0.5, g, g, g, h), in(0, 0.5, 1, 0.5, g, h, g, g)}},
            {"cols3",
                {in(0, 0, third, 1, g, g, h, g), in(third, 0, third, 1, h, g, h, g),
                    in(twoThirds, 0, third, 1, h, g, g, g)}},
            {"rows3",
                {in(0, 0, 1, third, g, g, g, h), in(0, third, 1, third, g, h, g, h),
                    in(0, twoThirds, 1, third, g, h, g, g)}},
            {"big2",
                {in(0, 0, twoThirds, 1, g, g, h, g), in(twoThirds, 0, third, 0.5, h, g, g, h),
                    in(twoThirds, 0.5, third, 0.5, h, h, g, g)}},
            {"bigtop",
                {in(0, 0, 1, 0.6, g, g, g, h), in(0, 0.6, 0.5, 0.4, g, h, h, g),
                    in(0.5, 0.6, 0.5, 0.4, h, h, g, g)}},
            {"grid4",
                {in(0, 0, 0.5, 0.5, g, g, h, h), in(0.5, 0, 0.5, 0.5, h, g, g, h),
                    in(0, 0.5, 0.5, 0.5, g, h, h, g), in(0.5, 0.5, 0.5, 0.5, h, h, g, g)}},
            {"grid6",
                {in(0, 0, third, 0.5, g, g, h, h), in(third, 0, third, 0.5, h, g, h, h),
                    in(twoThirds, 0, third, 0.5, h, g, g, h), in(0, 0.5, third, 0.5, g, h, h, g),
                    in(third, 0.5, third, 0.5, h, h, h, g), in(twoThirds, 0.5, third, 0.5, h, h, g, g)}},
            {"pip", {CollageBox {0, 0, W, H}, in(1 - 0.32 - 0.04, 0.04, 0.32, 0.32, h, h, h, h)}},
            {"diag2", {in(0, 0, 0.6, 1, g, g, h, g), in(0.4, 0, 0.6, 1, h, g, g, g)}},
        };
        for (const auto& c : cases)
            EXPECT_EQ(CollageEngine::boxes(layout(c.id), gap(12), f), c.boxes) << c.id << " at " << W;
    }
}

TEST(CollageBoxes, WorkedFiguresGapsAndTheTwoPixelFloor)
{
    // Half the frame is 960 wide, less 12 at the border and 6 in the middle gives 942. The second
    // box starts at 960 + 6 = 966.
    EXPECT_EQ(CollageEngine::boxes(layout("side2"), gap(12), landscape),
        (QList<CollageBox> {{12, 12, 942, 1056}, {966, 12, 942, 1056}}));
    const QList<CollageBox> grid = CollageEngine::boxes(layout("grid4"), gap(12), landscape);
    // The first cell is the upper left one, yet its y is the larger: 540 + 6 = 546, against 12 for
    // the third cell below it.
    EXPECT_EQ(grid[0], (CollageBox {12, 546, 942, 522}));
    EXPECT_EQ(grid[2], (CollageBox {12, 12, 942, 522}));
    // A gap below zero or NaN counts as 0 for the boxes, so the two halves meet at 960.
    for (const double negative : {-5.0, std::nan("")})
        EXPECT_EQ(CollageEngine::boxes(layout("side2"), gap(negative), landscape),
            (QList<CollageBox> {{0, 0, 960, 1080}, {960, 0, 960, 1080}}));
    // The insets would leave 960 - 5000 - 2500 = -6540 pixels of width, so the floor of 2 takes
    // over.
    for (const CollageBox& b : CollageEngine::boxes(layout("grid4"), gap(5000), landscape)) {
        EXPECT_EQ(b.w, 2);
        EXPECT_EQ(b.h, 2);
    }
    const QList<CollageBox> pip = CollageEngine::boxes(layout("pip"), gap(12), landscape);
    EXPECT_EQ(pip[0], (CollageBox {0, 0, 1920, 1080}));
    // The cell's x of 0.64 gives 1228.8, and half a gap makes it 1234.8. The width is 614.4 less 6
    // on both sides. Such decimals have no exact double, hence the tolerance.
    EXPECT_NEAR(pip[1].x, 1234.8, 1e-9);
    EXPECT_NEAR(pip[1].y, 697.2, 1e-9);
    EXPECT_NEAR(pip[1].w, 602.4, 1e-9);
    EXPECT_NEAR(pip[1].h, 333.6, 1e-9);
}

TEST(CollageEdge, TheDiagonalCutMovesHalfAGapToTheKeptSide)
{
    const CollageLayout diag = layout("diag2");
    const QList<double> a = *CollageEngine::edge(diag.cells[0], gap(12), landscape);
    const QList<double> b = *CollageEngine::edge(diag.cells[1], gap(12), landscape);
    // The line runs 384 pixels across and 1080 up a length of about 1146.2. Its normal scaled to 6
    // pixels is about (-5.65, 2.01), so x goes from 0.4 to 0.4 - 5.65 / 1920 = 0.39706. The second
    // cell's line runs the opposite way, which turns its normal round and moves it to the other
    // side.
    const QList<double> wantA {0.39706, 0.00186, 0.59706, 1.00186};
    const QList<double> wantB {0.60294, 0.99814, 0.40294, -0.00186};
    for (int i = 0; i < 4; ++i) {
        // The wanted figures are rounded to five decimals, so half a unit of the last one is
        // allowed.
        EXPECT_NEAR(a[i], wantA[i], 0.000005) << i;
        EXPECT_NEAR(b[i], wantB[i], 0.000005) << i;
    }
    // Exact: the normal of (384, 1080) scaled to 6 pixels.
    const double len = std::hypot(384.0, 1080.0);
    EXPECT_EQ(a[0], (0.4 * 1920 + -1080 / len * 12 * 0.5) / 1920);
    // A cell without an edge gives no line, and nor does an edge that lacks any of its four
    // numbers, as below.
    EXPECT_FALSE(CollageEngine::edge(layout("grid4").cells[0], gap(12), landscape));
    CollageCell three = diag.cells[0];
    three.edge = QList<double> {0.1, 0.2, 0.3};
    EXPECT_FALSE(CollageEngine::edge(three, gap(12), landscape));
    // The raw gap, also when negative: the line moves the other way.
    EXPECT_EQ((*CollageEngine::edge(diag.cells[0], gap(-12), landscape))[0],
        (0.4 * 1920 + 1080 / len * 12 * 0.5) / 1920);
}

TEST(CollageCover, FillsTheBoxAndLiftsTallPictures)
{
    const CollageBox box {12, 12, 942, 1056};
    const CollageEngine::Fit wide = CollageEngine::cover({1920, 1080}, box, landscape);
    // x and y are offsets between the box's centre and the frame's: 483 - 960 = -477 and 540 - 540
    // = 0.
    EXPECT_EQ(wide.x, -477);
    EXPECT_EQ(wide.y, 0);
    // At scale 1 this picture fills the frame. The box needs 942 / 1920 = 0.49 of its width but
    // 1056 / 1080 = 0.98 of its height, and the larger one wins so that no part of the box stays
    // empty.
    EXPECT_EQ(wide.scale, 1056.0 / 1080.0);
    const CollageEngine::Fit tall = CollageEngine::cover({1080, 1920}, box, landscape);
    EXPECT_EQ(tall.x, -477);
    // A picture is first fitted inside the frame: 1080 by 1920 shrinks by 0.5625 to 607.5 by 1080.
    // Filling the box's width then takes 942 / 607.5 = 1.5506.
    const double fit = 1080.0 / 1920.0;
    EXPECT_EQ(tall.scale, 942.0 / (fit * 1080));
    EXPECT_NEAR(tall.scale, 1.5506, 0.0001);
    EXPECT_NEAR(tall.y, -200.96, 0.005);
    // The scaled picture is about 1674.7 high, and 12 percent of that is 200.96. The offset starts
    // from 0, because the box is centred vertically.
    EXPECT_EQ(tall.y, -(0.12 * (fit * 1920 * tall.scale)));
    // A picture of zero size counts as one pixel.
    const CollageEngine::Fit dot = CollageEngine::cover({0, 0}, box, landscape);
    // One pixel by one fits the frame as 1080 by 1080, so the box's height of 1056 decides the
    // scale and nothing is divided by zero.
    EXPECT_EQ(dot.scale, 1056.0 / 1080.0);
}

TEST(CollageAspect, StillsAreReadFromTheFileTurnedForOrientation)
{
    QTemporaryDir dir;
    Project p;
    // This size is the last resort of aspect. It differs from every media size below, so each
    // result tells which source it came from.
    p.settings.width = 1280;
    p.settings.height = 720;
    const QString png = dir.filePath(QStringLiteral("a.png"));
    ASSERT_TRUE(QImage(30, 50, QImage::Format_RGB32).save(png));
    MediaItem still;
    still.url = QUrl::fromLocalFile(png);
    still.isImage = true;
    // Deliberately unlike the 30 by 50 file, to show that the file's own size comes first for a
    // still.
    still.size = {999, 999};
    MediaItem movie;
    movie.size = {640, 480};
    MediaItem gone = still;
    // A copy keeps the id of the item it came from, and clips refer to media by id, so the copy
    // needs a new one.
    gone.id = QUuid::createUuid();
    gone.url = QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.png")));
    MediaItem empty = movie;
    empty.id = QUuid::createUuid();
    empty.size = {0, 0};
    p.media = {still, movie, gone, empty};
    auto clip = [](std::optional<QUuid> media, Clip::ClipKind kind = Clip::ClipKind::media) {
        Clip c;
        c.mediaID = media;
        c.kind = kind;
        return c;
    };
    EXPECT_EQ(CollageEngine::aspect(clip(still.id), p), (SizeD {30, 50}));
    EXPECT_EQ(CollageEngine::aspect(clip(movie.id), p), (SizeD {640, 480}));
    // The file cannot be read, so the size stored with the item is used.
    EXPECT_EQ(CollageEngine::aspect(clip(gone.id), p), (SizeD {999, 999}));
    // A stored size of zero is of no use either, and the project's size steps in; so it does below
    // for an id that matches no item and for a colour clip, even one with a media id.
    EXPECT_EQ(CollageEngine::aspect(clip(empty.id), p), (SizeD {1280, 720}));
    EXPECT_EQ(CollageEngine::aspect(clip(QUuid::createUuid()), p), (SizeD {1280, 720}));
    EXPECT_EQ(CollageEngine::aspect(clip(movie.id, Clip::ClipKind::color), p), (SizeD {1280, 720}));
    MediaItem animated = still;
    // An animated still takes its stored size although its file is readable. The copied id lets it
    // replace the first item for the same clip.
    animated.animated = true;
    p.media[0] = animated;
    EXPECT_EQ(CollageEngine::aspect(clip(still.id), p), (SizeD {999, 999}));
}

} // namespace

} // namespace tx
