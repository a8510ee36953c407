/*
 * Checks face geometry on one hand-built face with y growing upwards, whose coordinates are simple
 * enough to work out on paper. The RTGeo tests measure point lists and build outlines from the
 * face's landmarks, while the RTFace tests blend two faces and map a normalised one into pixels.
 * Special cases start from a copy of the same face with a few lists changed.
 */
#include "platform/vision/rt_face.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tx {

namespace {

// A face 100 wide in a 400 × 400 picture: jaw from (150, 250) down round to (250, 250), lips below
// the eyes.
RTFace face()
{
    RTFace f;
    f.box = {150, 150, 100, 120};
    // The angle runs from π to 2π, where the sine is not positive, so the nine points go from
    // (150, 250) down through the chin at (200, 160) and up to (250, 250).
    for (int i = 0; i <= 8; ++i) {
        const double a = M_PI + i * M_PI / 8; // left ear, chin, right ear
        f.contour.push_back({200 + 50 * std::cos(a), 250 + 90 * std::sin(a)});
    }
    f.leftEye = {{170, 240}, {180, 244}, {190, 240}, {180, 236}};
    f.rightEye = {{210, 240}, {220, 244}, {230, 240}, {220, 236}};
    f.leftBrow = {{165, 255}, {190, 258}};
    f.rightBrow = {{210, 258}, {235, 255}};
    f.outerLips = {{180, 190}, {200, 198}, {220, 190}, {200, 180}};
    f.innerLips = {{185, 190}, {200, 193}, {215, 190}, {200, 186}};
    return f;
}

TEST(RTGeo, PointListMeasures)
{
    EXPECT_TRUE(RTGeo::bounds({}).isEmpty());
    const ImageRect one = RTGeo::bounds({{3, 4}});
    EXPECT_EQ(one.x, 3);
    EXPECT_EQ(one.y, 4);
    EXPECT_EQ(one.width, 0);
    EXPECT_EQ(RTGeo::bounds({{1, 5}, {4, 2}, {2, 3}}), (ImageRect {1, 2, 3, 3}));
    ImagePoint m;
    EXPECT_FALSE(RTGeo::mid({}, m));
    ASSERT_TRUE(RTGeo::mid({{0, 0}, {4, 2}}, m));
    EXPECT_EQ(m, (ImagePoint {2, 1}));
    EXPECT_DOUBLE_EQ(RTGeo::dist({0, 0}, {3, 4}), 5);
    EXPECT_DOUBLE_EQ(RTGeo::area({{0, 0}, {4, 0}, {4, 3}}), 6);
    EXPECT_DOUBLE_EQ(RTGeo::area({{0, 0}, {4, 3}, {4, 0}}), 6); // either winding
    EXPECT_EQ(RTGeo::area({{0, 0}, {4, 0}}), 0);
    // The lowest double leaves a later maximum unchanged, so an empty list can take part in one.
    EXPECT_EQ(RTGeo::maxY({}), std::numeric_limits<double>::lowest());
}

TEST(RTGeo, FaceOutlineClosesTheJawWithAnArcAwayFromTheMouth)
{
    const RTFace f = face();
    const Points outline = RTGeo::faceOutline(f);
    // The jaw's points are kept and 11 points of the arc follow them.
    ASSERT_EQ(outline.size(), f.contour.size() + 11);
    // The arc rises over the forehead, above the brows, starting next to the jaw's last point.
    double top = 0;
    for (std::size_t i = f.contour.size(); i < outline.size(); ++i)
        top = std::max(top, outline[i].y);
    EXPECT_GT(top, 258);
    // An arc started at the other end would make the outline cross itself.
    EXPECT_LT(RTGeo::dist(outline[f.contour.size()], f.contour.back()),
        RTGeo::dist(outline[f.contour.size()], f.contour.front()));
}

TEST(RTGeo, FaceOutlineFallsBackToAnEllipse)
{
    RTFace shortJaw = face();
    shortJaw.contour.resize(4);
    RTFace closedEnds = face();
    closedEnds.contour = {{190, 200}, {195, 190}, {200, 185}, {205, 190}, {210, 200}}; // ends 20 apart < 40
    for (const RTFace& f : {shortJaw, closedEnds}) {
        const Points outline = RTGeo::faceOutline(f);
        ASSERT_EQ(outline.size(), 28u);
        // The ellipse starts at its right end and goes round in 28 steps, so index 7 is a quarter
        // turn on, at the top. For this box the centre is (200, 217.2), the right end x = 252 and
        // the top y = 294.
        EXPECT_NEAR(outline[0].x, f.box.midX() + 0.52 * f.box.width, 1e-9);
        EXPECT_NEAR(outline[0].y, f.box.midY() + 0.06 * f.box.height, 1e-9);
        EXPECT_NEAR(outline[7].y, f.box.midY() + 0.06 * f.box.height + 0.64 * f.box.height, 1e-9);
    }
}

TEST(RTGeo, ChinRunsBelowTheLipsAndClosesAlongThem)
{
    const RTFace f = face();
    const Points chin = RTGeo::chin(f);
    ASSERT_GT(chin.size(), 4u);
    // The mean height of the four outer lip points: (190 + 198 + 190 + 180) / 4.
    const double lipY = 189.5;
    // The last two points form the lip line itself and are left out of the comparison.
    for (std::size_t i = 0; i + 2 < chin.size(); ++i)
        EXPECT_LT(chin[i].y, lipY);
    // The jaw runs left to right, so the lip line closes from the right end back to the left.
    EXPECT_EQ(chin[chin.size() - 2], (ImagePoint {220, lipY}));
    EXPECT_EQ(chin.back(), (ImagePoint {180, lipY}));

    RTFace noLips = f;
    noLips.outerLips.clear();
    EXPECT_TRUE(RTGeo::chin(noLips).empty());
}

TEST(RTFace, LerpMixesMatchingListsAndJumpsBetweenOthers)
{
    RTFace a = face(), b = face();
    b.box.x += 10;
    for (ImagePoint& p : b.leftEye)
        p.x += 10;
    b.nose = {{1, 1}};
    const RTFace q = a.lerp(b, 0.25);
    EXPECT_DOUBLE_EQ(q.box.x, 152.5);
    EXPECT_DOUBLE_EQ(q.leftEye[0].x, 172.5);
    EXPECT_TRUE(q.nose.empty()); // 0 and 1 points: this face's list below one half
    // From one half on, lists of different lengths are taken whole from the other face.
    EXPECT_EQ(a.lerp(b, 0.5).nose, b.nose);
}

TEST(RTFace, InPixelsMapsIntoTheRectangle)
{
    RTFace n;
    n.box = {0.25, 0.5, 0.5, 0.25};
    n.leftEye = {{0.5, 0.5}};
    const RTFace p = n.inPixels({100, 10, 200, 40});
    // x = 100 + 0.25 * 200 and y = 10 + 0.5 * 40; sizes are scaled without the offset.
    EXPECT_EQ(p.box, (ImageRect {150, 30, 100, 10}));
    EXPECT_EQ(p.leftEye[0], (ImagePoint {200, 30}));
    EXPECT_EQ(p.center(), (ImagePoint {200, 35}));
}

} // namespace

} // namespace tx
