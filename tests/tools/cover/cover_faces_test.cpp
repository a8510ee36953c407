#include "tools/cover/cover_faces.h"

#include "platform/vision/dlib_face_landmarker.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>

namespace tx {
namespace {

// Records the bitmaps it is given and answers with fixed observations.
class FakeLandmarker : public FaceLandmarker {
public:
    std::vector<FaceObservation> detect(const RgbaBitmap& bitmap) override
    {
        seen.push_back(bitmap);
        return answer;
    }
    std::vector<RgbaBitmap> seen;
    std::vector<FaceObservation> answer;
};

std::array<int, 4> rgbaAt(const RgbaBitmap& b, int x, int y)
{
    const std::uint8_t* p = b.rgba.data() + (std::size_t(y) * std::size_t(b.width) + std::size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

TEST(CoverFacesDetector, HandsOverTopFirstRgbaAndReturnsTheObservationsInOrder)
{
    auto fake = std::make_shared<FakeLandmarker>();
    FaceObservation near;
    near.confidence = 0.8;
    near.box = {0.1, 0.6, 0.2, 0.3};
    FaceObservation faint;
    faint.confidence = 0.3;
    faint.box = {0.5, 0.0, 0.05, 0.1};
    fake->answer = {near, faint};

    // Premultiplied, so the bytes need converting; as long as the limit, so it is not rescaled.
    const int w = CoverFaces::maxSide;
    QImage picture(w, 4, QImage::Format_ARGB32_Premultiplied);
    QPainter paint(&picture);
    paint.setCompositionMode(QPainter::CompositionMode_Source);
    paint.fillRect(0, 0, w / 2, 2, QColor(255, 0, 0));
    paint.fillRect(w / 2, 0, w / 2, 2, QColor(0, 0, 255));
    paint.fillRect(0, 2, w / 2, 2, QColor(0, 255, 0));
    paint.fillRect(w / 2, 2, w / 2, 2, QColor(200, 100, 50, 128));
    paint.end();

    const QList<CoverFaceObservation> found = CoverFaces::detector(fake)(picture);
    ASSERT_EQ(fake->seen.size(), 1u);
    const RgbaBitmap& b = fake->seen[0];
    ASSERT_EQ(b.width, w);
    ASSERT_EQ(b.height, 4);
    ASSERT_EQ(b.rgba.size(), std::size_t(w) * 4 * 4);
    EXPECT_EQ(rgbaAt(b, 0, 0), (std::array<int, 4> {255, 0, 0, 255})); // the top row comes first
    EXPECT_EQ(rgbaAt(b, w - 1, 0), (std::array<int, 4> {0, 0, 255, 255}));
    EXPECT_EQ(rgbaAt(b, 0, 3), (std::array<int, 4> {0, 255, 0, 255}));
    const std::array<int, 4> translucent = rgbaAt(b, w - 1, 3);
    EXPECT_NEAR(translucent[0], 200, 2); // unpremultiplied
    EXPECT_NEAR(translucent[1], 100, 2);
    EXPECT_NEAR(translucent[2], 50, 2);
    EXPECT_EQ(translucent[3], 128);

    // Every observation, as the landmarker gave it: the cover's own rules pick among them.
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].confidence, 0.8);
    EXPECT_EQ(found[0].box, QRectF(0.1, 0.6, 0.2, 0.3));
    EXPECT_EQ(found[1].confidence, 0.3);
    EXPECT_EQ(found[1].box, QRectF(0.5, 0.0, 0.05, 0.1));
    EXPECT_EQ(CoverFrames::faces(picture, CoverFaces::detector(fake)),
        (QList<QRectF> {QRectF(0.1, 0.6, 0.2, 0.3)}));
}

TEST(CoverFacesDetector, PicturesAreLookedAtDoubledUpToTheLongestSide)
{
    struct Case {
        int w, h;
        int expectedW, expectedH;
    };
    const std::vector<Case> cases {
        {320, 180, 640, 360}, // doubled
        {640, 360, 1280, 720},
        {1000, 500, 1280, 640}, // doubled up to the limit
        {1280, 720, 1280, 720},
        {2560, 1440, 1280, 720},
        {1000, 4000, 320, 1280},
    };
    for (const Case& c : cases) {
        auto fake = std::make_shared<FakeLandmarker>();
        QImage picture(c.w, c.h, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        CoverFaces::detector(fake)(picture);
        ASSERT_EQ(fake->seen.size(), 1u) << c.w << "x" << c.h;
        EXPECT_EQ(fake->seen[0].width, c.expectedW) << c.w << "x" << c.h;
        EXPECT_EQ(fake->seen[0].height, c.expectedH) << c.w << "x" << c.h;
        EXPECT_EQ(fake->seen[0].rgba.size(), std::size_t(c.expectedW) * std::size_t(c.expectedH) * 4);
    }
}

TEST(CoverFacesDetector, NothingToLookAtGivesNoFaces)
{
    auto fake = std::make_shared<FakeLandmarker>();
    fake->answer = {FaceObservation {0.9, {0.1, 0.1, 0.5, 0.5}, {}}};
    EXPECT_TRUE(CoverFaces::detector(fake)(QImage()).isEmpty());
    EXPECT_TRUE(fake->seen.empty());
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    EXPECT_TRUE(CoverFaces::detector(nullptr)(picture).isEmpty());
}

// The real detector on a real portrait: the face it finds passes the cover's rules, sits where it
// is in the picture's lower-left normalised space, and moves there when the picture is padded.
class CoverFacesRealPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        portrait = QImage(QStringLiteral(TX_FACE_PICTURE));
        ASSERT_FALSE(portrait.isNull()) << "run scripts/install-deps for " << TX_FACE_PICTURE;
    }
    // Box-only, as the program connects it.
    const CoverFaceDetector detector
        = CoverFaces::detector(std::make_shared<DlibFaceLandmarker>(std::string()));
    QImage portrait;
};

TEST_F(CoverFacesRealPicture, FindsTheFaceInNormalisedLowerLeftSpace)
{
    const QList<CoverFaceObservation> raw = detector(portrait);
    ASSERT_FALSE(raw.isEmpty());
    // The strongest is the astronaut's face, in the upper half of the portrait (y up). The
    // detector may add a weak one near its own threshold elsewhere.
    const CoverFaceObservation strongest = *std::max_element(
        raw.begin(), raw.end(), [](const CoverFaceObservation& a, const CoverFaceObservation& b) {
            return a.confidence < b.confidence;
        });
    EXPECT_GT(strongest.confidence, 0.7);
    const QRectF face = strongest.box;
    EXPECT_GT(face.center().y(), 0.6);
    EXPECT_GT(face.width(), 0.1);
    for (const CoverFaceObservation& o : raw)
        EXPECT_TRUE(QRectF(0, 0, 1, 1).contains(o.box)) << o.box.x() << "," << o.box.y();
    EXPECT_TRUE(CoverFrames::faces(portrait, detector).contains(face));

    // The same picture on top of a black band as tall as itself: the face is in the upper half, at
    // half its height and unmoved sideways, and nothing is found in the black lower half.
    QImage padded(portrait.width(), 2 * portrait.height(), QImage::Format_RGB32);
    padded.fill(Qt::black);
    QPainter(&padded).drawImage(0, 0, portrait);
    const QList<QRectF> moved = CoverFrames::faces(padded, detector);
    ASSERT_FALSE(moved.isEmpty());
    for (const QRectF& f : moved)
        EXPECT_GE(f.y(), 0.5) << f.x() << "," << f.y();
    const QRectF expected(face.x(), 0.5 + face.y() / 2, face.width(), face.height() / 2);
    const auto off = [&](const QRectF& f) {
        return std::max({std::abs(f.x() - expected.x()), std::abs(f.y() - expected.y()),
            std::abs(f.width() - expected.width()), std::abs(f.height() - expected.height())});
    };
    const double nearest = off(*std::min_element(
        moved.begin(), moved.end(), [&](const QRectF& a, const QRectF& b) { return off(a) < off(b); }));
    EXPECT_LT(nearest, 0.03);

    // Measured as a scan measures a frame, the face is counted.
    EXPECT_TRUE(CoverFrames::metrics(portrait, true, detector).faces.contains(face));
}

TEST_F(CoverFacesRealPicture, APictureWithoutAFaceHasNone)
{
    QImage blank(portrait.size(), QImage::Format_RGB32);
    blank.fill(QColor(120, 130, 140));
    EXPECT_TRUE(CoverFrames::faces(blank, detector).isEmpty());
}

} // namespace
} // namespace tx
