/*
 * Feeds drawn bitmaps to StandardSubjectDetector and checks where the salient boxes lie within a
 * tolerance, since exact edges are not fixed. Unusable bitmaps and the score functions are checked
 * on chosen values.
 */
#include "platform/vision/standard_subject_detector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tx {

namespace {

// A black picture with one white square; rows top first.
RgbaBitmap squarePicture(int w, int h, int left, int top, int side)
{
    RgbaBitmap b {w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4, 0)};
    for (int y = top; y < top + side; ++y)
        for (int x = left; x < left + side; ++x)
            for (int c = 0; c < 3; ++c)
                b.rgba[(std::size_t(y) * w + x) * 4 + c] = 255;
    // Every fourth byte is alpha; it is set for the whole picture, so the background is opaque
    // black.
    for (std::size_t i = 3; i < b.rgba.size(); i += 4)
        b.rgba[i] = 255;
    return b;
}

} // namespace

TEST(StandardSubjectDetector, SaliencyFramesABrightSquareWhereverItIs)
{
    StandardSubjectDetector d;
    for (const int left : {40, 290, 540}) {
        const std::vector<SubjectObservation> found
            = d.salientObjects(squarePicture(640, 360, left, 150, 60));
        ASSERT_FALSE(found.empty()) << left;
        ImageRect all = found.front().box;
        for (const SubjectObservation& o : found) {
            EXPECT_GT(o.confidence, 0.3) << left;
            // The square may be reported in several parts, so their union is what gets compared.
            all = all.united(o.box);
        }
        EXPECT_NEAR(all.midX(), (left + 30) / 640.0, 0.03) << left;
        // Box heights count from the bottom while rows count from the top: the square's centre
        // row, 180 of 360, gives 1 - 0.5 = 0.5.
        EXPECT_NEAR(all.midY(), 1 - 180 / 360.0, 0.05) << left;
        // Nothing like a face or a person in it.
        EXPECT_TRUE(d.faces(squarePicture(640, 360, left, 150, 60)).empty());
        EXPECT_TRUE(d.people(squarePicture(640, 360, left, 150, 60)).empty());
    }
    // A flat picture has nothing salient; an empty one is refused.
    EXPECT_TRUE(d.salientObjects(squarePicture(64, 36, 0, 0, 0)).empty());
    EXPECT_TRUE(d.salientObjects(RgbaBitmap {}).empty());
    // This bitmap claims 10 by 10 pixels but holds no bytes, so its size alone must not be relied
    // on.
    EXPECT_TRUE(d.people(RgbaBitmap {10, 10, {}}).empty());
}

TEST(StandardSubjectDetector, ScoreMappingsAreDocumentedCurves)
{
    EXPECT_DOUBLE_EQ(StandardSubjectDetector::personConfidence(0.5), 0.5);
    EXPECT_LT(StandardSubjectDetector::personConfidence(0), 0.5);
    EXPECT_GT(StandardSubjectDetector::personConfidence(2), 0.95);
    // The values fit the first argument divided by the second, held to 1, with 0 when the second
    // is 0.
    EXPECT_DOUBLE_EQ(StandardSubjectDetector::regionConfidence(0.3, 0.6), 0.5);
    EXPECT_DOUBLE_EQ(StandardSubjectDetector::regionConfidence(0.3, 0), 0);
    EXPECT_DOUBLE_EQ(StandardSubjectDetector::regionConfidence(2, 1), 1);
}

} // namespace tx
