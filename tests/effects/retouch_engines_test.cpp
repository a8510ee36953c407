/*
 * Runs the retouch engines on a painted portrait whose landmarks are placed by hand, then on a
 * photograph with the real landmarker. portrait() and face() share one set of coordinates, with y
 * pointing up, and have to be changed together. Most tests loop over renderers(), which gives the
 * five engines one signature, and compare the result with the input: unchanged without a usable
 * face or kernel, changed with one, and with the alpha kept.
 */
#include "effect_test_support.h"
#include "effects/retouch.h"
#include "effects/retouch_kernels.h"
#include "platform/vision/dlib_face_landmarker.h"
#include "platform/vision/rt_face_cache.h"

#include <QImage>
#include <QPolygonF>

namespace tx::test {

namespace {

// A 200 × 200 skin-toned picture with a face in the middle: eyes, brows, open lips and a jaw.
Image portrait()
{
    return bgraImage(200, 200, [](int x, int y) {
        const bool lips = std::abs(x - 100) < 20 && std::abs(y - 60) < 8;
        const bool mouth = std::abs(x - 100) < 12 && std::abs(y - 60) < 3;
        // The mouth lies inside the lips' rectangle, so it has to be tested first. Its near-white
        // pixels are what the teeth engine works on.
        if (mouth)
            return Rgba8 {235, 235, 225, 255};
        if (lips)
            return Rgba8 {180, 70, 80, 255};
        // Red varies between 200 and 219 from pixel to pixel, which gives the skin smoothing
        // something to change. At (2, 1) it is 200 + 17.
        return Rgba8 {std::uint8_t(200 + (x * 7 + y * 3) % 20), 150, 120, 255};
    });
}

RTFace face(bool openMouth = true)
{
    RTFace f;
    f.box = {50, 30, 100, 130};
    for (int i = 0; i <= 12; ++i) {
        // The 13 points follow the lower half of an ellipse, from (50, 110) through the chin at
        // (100, 30) to (150, 110), and so touch the left, bottom and right sides of the box.
        const double a = M_PI + i * M_PI / 12;
        f.contour.push_back({100 + 50 * std::cos(a), 110 + 80 * std::sin(a)});
    }
    f.leftEye = {{65, 110}, {75, 115}, {85, 110}, {75, 105}};
    f.rightEye = {{115, 110}, {125, 115}, {135, 110}, {125, 105}};
    f.leftBrow = {{60, 125}, {85, 128}};
    f.rightBrow = {{115, 128}, {140, 125}};
    f.outerLips = {{80, 60}, {100, 68}, {120, 60}, {100, 52}};
    // The open lips are 6 high in the middle and the closed ones 0.4, which leaves no teeth to
    // whiten.
    f.innerLips = openMouth ? Points {{88, 60}, {100, 63}, {112, 60}, {100, 57}}
                            : Points {{88, 60}, {100, 60.2}, {112, 60}, {100, 59.8}};
    return f;
}

TEST(RetouchEngines, RegisteredAfterTheOtherCatalogues)
{
    std::vector<std::string> ids;
    for (const Engine& e : Engines::lookA())
        ids.push_back(e.id);
    EXPECT_EQ(ids,
        (std::vector<std::string> {"rt.skin", "rt.eyes", "rt.teeth", "rt.slim", "rt.makeup", "blurfill"}));
    EXPECT_EQ(Engines::find("rt.makeup")->name, "Lip & Blush");
    EXPECT_EQ(Engines::all().back().id, "blurfill");
    EXPECT_TRUE(Engines::fullFrameIDs().contains("blurfill"));
}

using Render = std::function<Image(const Image&, const std::vector<RTFace>&)>;
// The amounts are fixed here for the tests that loop over the list. They have to stay strong
// enough for each engine to change some pixel of the portrait by more than 0.005.
const std::vector<std::pair<const char*, Render>>& renderers()
{
    static const std::vector<std::pair<const char*, Render>> list {
        {"skin", [](const Image& i, const auto& f) { return Retouch::skin(i, f, 0.5, 0.5, 0.4); }},
        {"eyes", [](const Image& i, const auto& f) { return Retouch::eyes(i, f, 0.5, 0.4); }},
        {"teeth", [](const Image& i, const auto& f) { return Retouch::teeth(i, f, 0.5); }},
        {"slim", [](const Image& i, const auto& f) { return Retouch::slim(i, f, 0.35); }},
        {"makeup", [](const Image& i, const auto& f) { return Retouch::makeup(i, f, 0.3, 350, 0.25, 355); }},
    };
    return list;
}

TEST(RetouchEngines, WithoutFacesThePictureComesBackCroppedToItsExtent)
{
    const Image in = portrait();
    for (const auto& [name, render] : renderers()) {
        const Image out = render(in, {});
        EXPECT_EQ(out.extent(), in.extent()) << name;
        EXPECT_LT(maxDifference(out, in, {0, 0, 200, 200}), 1e-6) << name;
        // With a face each one changes something.
        EXPECT_GT(maxDifference(render(in, {face()}), in, {0, 0, 200, 200}), 0.005) << name;
    }
}

TEST(RetouchEngines, FacesLackingWhatAnEngineNeedsAreLeftAlone)
{
    const Image in = portrait();
    EXPECT_LT(maxDifference(Retouch::teeth(in, {face(false)}, 1), in, {0, 0, 200, 200}), 1e-6);

    RTFace closeEyes = face();
    // Each eye shrinks to a single point, 2 pixels from the other. Even at full amount the
    // slimming must then leave the picture as it is.
    closeEyes.leftEye = {{99, 110}};
    closeEyes.rightEye = {{101, 110}};
    EXPECT_LT(maxDifference(Retouch::slim(in, {closeEyes}, 1), in, {0, 0, 200, 200}), 1e-6);

    // With a lip amount of 0 only the blush is drawn. The rectangle compared is the bounding box
    // of the outer lips, x from 80 to 120 and y from 52 to 68.
    const Image blushOnly = Retouch::makeup(in, {face()}, 0, 350, 0.25, 355);
    EXPECT_LT(maxDifference(blushOnly, in, {80, 52, 40, 16}), 1e-6); // lips untouched
}

TEST(RetouchEngines, LipHueWrapsAround)
{
    const Image in = portrait();
    EXPECT_LT(maxDifference(Retouch::makeup(in, {face()}, 0.6, 350, 0, 0),
                  Retouch::makeup(in, {face()}, 0.6, -10, 0, 0), {0, 0, 200, 200}),
        1e-6);
}

// A picture that is not opaque (a clip at 0.6 opacity, a PNG with a transparent border) keeps its
// coverage through every engine, and its colour stays near the opaque picture's result scaled by
// the alpha: the retouched face takes the place of the pixels it was made from rather than lying
// over them. An opaque picture stays opaque.
TEST(RetouchEngines, APartlyTransparentPictureKeepsItsAlpha)
{
    const PixelRect all {0, 0, 200, 200};
    const PixelGrid opaque = renderGrid(portrait(), all);
    const auto alphaAt = [](int x) { return x < 6 ? 0.0 : 0.6; };
    const Image in = bgraImage(200, 200, [&](int x, int y) {
        const Pixel& p = opaque.at(x, y);
        const double a = alphaAt(x);
        // The bytes are premultiplied: a red of 200 is stored as 120 under an alpha of 0.6, and
        // the first six columns are 0 throughout.
        const auto byte = [a](float v) { return std::uint8_t(std::lround(v * a * 255)); };
        return Rgba8 {byte(p.r), byte(p.g), byte(p.b), std::uint8_t(std::lround(a * 255))};
    });
    const PixelGrid source = renderGrid(in, all);
    for (const auto& [name, render] : renderers()) {
        SCOPED_TRACE(name);
        const PixelGrid seeThrough = renderGrid(render(in, {face()}), all);
        const PixelGrid solid = renderGrid(render(portrait(), {face()}), all);
        float alphaOff = 0, solidAlphaOff = 0, colourOff = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const Pixel &p = seeThrough.at(x, y), &q = solid.at(x, y);
                const float a = float(alphaAt(x));
                alphaOff = std::max(alphaOff, std::abs(p.a - source.at(x, y).a));
                solidAlphaOff = std::max(solidAlphaOff, std::abs(q.a - 1));
                colourOff = std::max(
                    {colourOff, std::abs(p.r - q.r * a), std::abs(p.g - q.g * a), std::abs(p.b - q.b * a)});
            }
        // The alpha may be off by one 8-bit step and the colour by two, because the see-through
        // input was rounded to bytes after scaling. The opaque picture had no such rounding, so
        // its alpha must be exactly 1.
        EXPECT_LE(alphaOff, 1.0f / 255);
        EXPECT_EQ(solidAlphaOff, 0.0f);
        EXPECT_LE(colourOff, 2.0f / 255);
    }
}

TEST(RetouchEngines, AnAbsentKernelMakesItsEngineAPassThrough)
{
    const Image in = portrait();
    const auto absent = test::retouchKernelsAbsent();
    for (const auto& [name, render] : renderers()) {
        if (std::string(name) != "eyes") { // the eyes need no kernel of their own
            // This asks for more than equal pixels: the engine has to hand back the input's own
            // recipe, with no step added.
            EXPECT_TRUE(render(in, {face()}).sameRecipe(in)) << name;
        }
    }
}

// Where a point lies within reach of the polygon: inside it, or no farther than reach from an edge.
bool nearPolygon(const Points& polygon, ImagePoint p, double reach)
{
    QPolygonF q;
    for (const ImagePoint& v : polygon)
        q << QPointF(v.x, v.y);
    if (q.containsPoint(QPointF(p.x, p.y), Qt::OddEvenFill))
        return true;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const ImagePoint a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        // The nearest point is held to the edge's two ends, and an edge of no length counts as its
        // first point, which avoids dividing by 0. For the edge (0, 0) to (10, 0) and the point
        // (13, 4), t is 1.3, held to 1, and the distance is 5.
        const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
        if (std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)) <= reach)
            return true;
    }
    return false;
}

TEST(RetouchRealFace, TheLandmarkerFindsTheFaceAndSkinSmoothingStaysInsideIt)
{
    const QImage file(QStringLiteral(TX_FACE_PICTURE));
    ASSERT_FALSE(file.isNull()) << "run scripts/install-deps for " << TX_FACE_PICTURE;
    const Image in = Image::fromQImage(file);
    RTFaceCache cache;
    cache.setLandmarker(std::make_shared<DlibFaceLandmarker>());
    const std::vector<RTFace> faces = cache.faces(in, std::nullopt, 0);
    ASSERT_EQ(faces.size(), 1u);
    const RTFace& f = faces[0];
    EXPECT_FALSE(f.leftEye.empty());
    EXPECT_FALSE(f.rightEye.empty());
    EXPECT_FALSE(f.outerLips.empty());
    EXPECT_FALSE(f.innerLips.empty());
    // y up: the eyes sit above the lips, inside the box.
    ImagePoint eye, lips;
    // eye and lips have no value until mid fills them, so a failure has to end the test before
    // they are read.
    ASSERT_TRUE(RTGeo::mid(f.leftEye, eye) && RTGeo::mid(f.outerLips, lips));
    EXPECT_GT(eye.y, lips.y);
    EXPECT_TRUE(f.box.contains(eye.x, eye.y));

    const Image out = Retouch::skin(in, faces, 0.5, 0.5, 0.4);
    const int W = int(in.extent().width), H = int(in.extent().height);
    const PixelGrid a = renderGrid(in, {0, 0, W, H}), b = renderGrid(out, {0, 0, W, H});
    const Points outline = RTGeo::faceOutline(f);
    // The mask's soft edge carries changes past the outline, so pixels up to three feathers away
    // are accepted. A box 200 wide gives a feather of 9 and a reach of 27.
    const double feather = 0.045 * std::max(8.0, f.box.width);
    int changed = 0, outside = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Pixel &p = a.at(x, y), &q = b.at(x, y);
            if (std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) <= 1.0f / 255)
                continue;
            ++changed;
            if (!nearPolygon(outline, {x + 0.5, y + 0.5}, 3 * feather))
                ++outside;
        }
    // Without this check, a pass that changed nothing would also have no pixel outside the face.
    EXPECT_GT(changed, 500);
    EXPECT_EQ(outside, 0);
}

} // namespace

} // namespace tx::test
