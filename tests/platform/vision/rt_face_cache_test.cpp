/*
 * Checks how RTFaceCache spares detections, with a fake landmarker that counts its calls and hands
 * out queued answers. A lookup passes a picture, an optional media id and a time; times are
 * grouped into slots of a tenth of a second, and the call count tells whether an entry was reused.
 * In the threaded tests a pair of promises keeps the first detection open, so that it is under way
 * before the second request is made.
 */
#include "platform/vision/rt_face_cache.h"

#include "platform/image/image.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <deque>
#include <future>
#include <thread>

namespace tx {

namespace {

// Answers each detection from a queue (the last answer repeats); can hold a detection until let go.
class FakeLandmarker : public FaceLandmarker {
public:
    std::vector<FaceObservation> detect(const RgbaBitmap& bitmap) override
    {
        ++calls;
        lastSize = {double(bitmap.width), double(bitmap.height)};
        // A promise can be set once and its future taken once, so a fake with hold set can serve a
        // single detection; a second would throw.
        if (hold) {
            entered.set_value();
            release.get_future().wait();
        }
        const std::lock_guard guard(lock);
        if (answers.empty())
            return {};
        std::vector<FaceObservation> a = answers.front();
        if (answers.size() > 1)
            answers.pop_front();
        return a;
    }

    std::atomic<int> calls {0};
    std::deque<std::vector<FaceObservation>> answers;
    std::mutex lock;
    bool hold = false;
    std::promise<void> entered, release;
    ImagePoint lastSize;
};

// A face with its box at normalised x and one eye point in bitmap pixels.
FaceObservation at(double x, double confidence = 0.9, double width = 0.2, ImagePoint eye = {10, 20})
{
    FaceObservation o;
    o.confidence = confidence;
    o.box = {x, 0.4, width, 0.3};
    o.landmarks.leftEye = {eye};
    return o;
}

// The crop gives the colour image the bounded extent that the cache needs; an uncropped one is
// refused in NothingForUnusablePicturesOrTimes.
Image picture(double w = 64, double h = 64, double x = 0, double y = 0)
{
    return Image::color({0.5, 0.5, 0.5, 1}).cropped({x, y, w, h});
}

class RTFaceCacheTest : public testing::Test {
protected:
    void SetUp() override { cache.setLandmarker(fake); }

    // This member hides the free function of the same name, which is why the tests write tx::at
    // when they build an observation.
    std::vector<RTFace> at(double t, std::optional<QUuid> media = media1, const Image& p = picture())
    {
        return cache.faces(p, media, t);
    }

    std::shared_ptr<FakeLandmarker> fake = std::make_shared<FakeLandmarker>();
    RTFaceCache cache;
    // Static because it serves as a default argument above, and a default argument cannot use a
    // non-static member.
    static inline const QUuid media1 = QUuid::createUuid();
};

TEST_F(RTFaceCacheTest, OneDetectionPerTenthOfASecond)
{
    fake->answers = {{tx::at(0.1)}};
    // These times all land in slot 2, and 0.31 is the first one in slot 3.
    for (double t : {0.25, 0.29, 0.3})
        at(t);
    EXPECT_EQ(fake->calls, 1); // 0.3 / 0.1 is just under 3
    at(0.31);
    EXPECT_EQ(fake->calls, 2);
}

TEST_F(RTFaceCacheTest, KeysTellMediaSizesAndPlacesApart)
{
    at(0, media1);
    at(0, media1, picture(64, 64, 10, 0));
    at(0, media1, picture(80, 64));
    EXPECT_EQ(fake->calls, 3);
    at(0, std::nullopt, picture(64, 64));
    // 64.3 and 63.8 both round to 64, so this finds the entry made just before.
    at(0, std::nullopt, picture(64.3, 63.8));
    EXPECT_EQ(fake->calls, 4); // without media, pictures of one rounded extent share
}

TEST_F(RTFaceCacheTest, FacesComeBackInPixelsOfTheExtentAfterTheFilters)
{
    // The second face is dropped for its confidence of 0.5 and the third for its width of 0.025.
    fake->answers = {{tx::at(0.1), tx::at(0.5, 0.5), tx::at(0.7, 0.9, 0.025)}};
    const std::vector<RTFace> faces = at(0, media1, picture(1440, 720, 100, 50));
    EXPECT_EQ(fake->lastSize, (ImagePoint {720, 360})); // at most 720 on the longer side
    ASSERT_EQ(faces.size(), 1u);
    // The box is normalised and scales with the extent: 100 + 144 = 244. The eye is in pixels of
    // the halved bitmap, so 10 of 720 becomes 20 of 1440 and lands at x = 120.
    EXPECT_NEAR(faces[0].box.x, 100 + 0.1 * 1440, 1e-9);
    EXPECT_NEAR(faces[0].box.width, 0.2 * 1440, 1e-9);
    EXPECT_NEAR(faces[0].leftEye[0].x, 100 + 10.0 / 720 * 1440, 1e-9);
    EXPECT_NEAR(faces[0].leftEye[0].y, 50 + 20.0 / 360 * 720, 1e-9);
}

TEST_F(RTFaceCacheTest, NothingForUnusablePicturesOrTimes)
{
    fake->answers = {{tx::at(0.1)}};
    const double nan = std::nan("");
    EXPECT_TRUE(at(nan).empty());
    EXPECT_TRUE(at(INFINITY).empty());
    // A finite time can still be unusable: its slot number would not fit an integer.
    EXPECT_TRUE(at(1e300).empty());
    EXPECT_TRUE(at(0, media1, picture(31, 64)).empty());
    EXPECT_TRUE(at(0, media1, Image::color({1, 1, 1, 1})).empty());
    // Refusal comes before both the detector and the store.
    EXPECT_EQ(fake->calls, 0);
    EXPECT_EQ(cache.size(), 0u);
}

TEST_F(RTFaceCacheTest, FramesBetweenSlotsBlendFacesThatStayClose)
{
    fake->answers = {{tx::at(0.10)}, {tx::at(0.14), tx::at(0.6)}};
    at(0.42);
    at(0.52);
    // 0.47 lies halfway between the detections at 0.42 and 0.52, so x goes from 0.10 to 0.12.
    const std::vector<RTFace> mid = at(0.47);
    ASSERT_EQ(mid.size(), 1u); // the face only in slot 5 is not added
    EXPECT_NEAR(mid[0].box.x, 64 * 0.12, 1e-9);
}

TEST_F(RTFaceCacheTest, AnEarlierFrameBlendsWithThePreviousSlot)
{
    fake->answers = {{tx::at(0.10)}, {tx::at(0.20)}};
    at(0.38); // slot 3 detected at 0.38
    EXPECT_NEAR(at(0.35)[0].box.x, 64 * 0.10, 1e-9); // no slot 2 yet: slot 3 as it is
    at(0.28); // slot 2 detected at 0.28
    // The weight comes from the actual detection times, not the slot borders: (0.35 - 0.28) /
    // (0.38 - 0.28) = 0.7, which gives x = 0.13.
    EXPECT_NEAR(at(0.35)[0].box.x, 64 * (0.20 + (0.10 - 0.20) * 0.7), 1e-9);
}

TEST(RTFaceCacheBlend, NearestFaceWithinSixTenthsOfTheWidth)
{
    RTFace a, b, far;
    a.box = {0, 0, 10, 10};
    b.box = {4, 0, 10, 10};
    far.box = {7, 0, 10, 10};
    // A width of 10 allows a shift of 6. The face at 4 is matched and met halfway at 2, while the
    // one at 7 is out of reach even when it is alone.
    EXPECT_DOUBLE_EQ(RTFaceCache::blend({a}, {far, b}, 0.5)[0].box.x, 2);
    EXPECT_DOUBLE_EQ(RTFaceCache::blend({a}, {far}, 0.5)[0].box.x, 0);
    EXPECT_DOUBLE_EQ(RTFaceCache::blend({a}, {b}, 7)[0].box.x, 4); // u held to 1
    EXPECT_EQ(RTFaceCache::blend({a}, {}, 0.5)[0], a);
    EXPECT_TRUE(RTFaceCache::blend({}, {b}, 0.5).empty());
}

TEST_F(RTFaceCacheTest, LeastRecentlyUsedEntryGoesFirst)
{
    RTFaceCache small(2);
    small.setLandmarker(fake);
    small.faces(picture(), media1, 0.0);
    small.faces(picture(), media1, 0.1);
    small.faces(picture(), media1, 0.0); // slot 0 used again
    small.faces(picture(), media1, 0.2); // slot 1 goes
    EXPECT_EQ(small.size(), 2u);
    EXPECT_EQ(fake->calls, 3);
    // Slot 0 must still be cached, and slot 1 then costs the fourth detection.
    small.faces(picture(), media1, 0.0);
    EXPECT_EQ(fake->calls, 3);
    small.faces(picture(), media1, 0.1);
    EXPECT_EQ(fake->calls, 4);
}

TEST_F(RTFaceCacheTest, ForgettingAMediaDetectsItAgain)
{
    const QUuid other = QUuid::createUuid();
    at(0, media1);
    at(0, other);
    cache.forget(media1);
    EXPECT_EQ(cache.size(), 1u);
    at(0, media1);
    at(0, other);
    // The media detected twice accounts for two calls, the other for one, so forgetting left the
    // other's entry alone.
    EXPECT_EQ(fake->calls, 3);
}

TEST_F(RTFaceCacheTest, TwoThreadsAskingForOneSlotMakeOneDetection)
{
    fake->answers = {{tx::at(0.1)}};
    fake->hold = true;
    auto first = std::async(std::launch::async, [this] { return at(0.05); });
    // Makes sure the first request is inside the detector before the second starts.
    fake->entered.get_future().wait();
    auto second = std::async(std::launch::async, [this] { return at(0.07); });
    fake->release.set_value();
    const std::vector<RTFace> a = first.get(), b = second.get();
    EXPECT_EQ(fake->calls, 1);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a, b);
}

TEST_F(RTFaceCacheTest, AWaiterGivesUpAfterTheWaitBound)
{
    fake->answers = {{tx::at(0.1)}};
    fake->hold = true;
    cache.setWaitBound(std::chrono::milliseconds(0));
    auto first = std::async(std::launch::async, [this] { return at(0.05); });
    fake->entered.get_future().wait();
    EXPECT_TRUE(at(0.06).empty()); // gives up at once; stores nothing for itself
    fake->release.set_value();
    EXPECT_EQ(first.get().size(), 1u);
    // The first request's result was stored despite the impatient waiter, so the same slot now
    // answers without a new detection.
    EXPECT_EQ(at(0.06).size(), 1u);
    EXPECT_EQ(fake->calls, 1);
}

} // namespace

} // namespace tx
