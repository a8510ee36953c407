/*
 * Checks the time arithmetic and the mapping from composition time to source time that is built on
 * it. The fixture lays two pieces of one clip on a video track, the second at double speed, and
 * its tests look times up before and after further inserts. Expected source times follow from a
 * piece's source start plus the offset into it times its rate.
 */
#include "media_fixtures.h"

#include "platform/media/asset.h"
#include "platform/media/composition.h"
#include "platform/media/media_time.h"

#include <gtest/gtest.h>

namespace tx {

namespace fx = tx::test::media;

TEST(MediaTime, ConvertsComparesAndAddsAcrossTimescales)
{
    EXPECT_EQ(MediaTime::fromSeconds(1.0 / 3.0, 600), MediaTime(200, 600));
    // 0.00083 s is 0.498 of a tick at 600 per second, which gives 0.
    EXPECT_EQ(MediaTime::fromSeconds(0.00083, 600).value, 0);
    EXPECT_EQ(MediaTime(1, 30), MediaTime(20, 600));
    EXPECT_LT(MediaTime(1, 30), MediaTime(2001, 60000));
    EXPECT_EQ(MediaTime(1, 30) + MediaTime(1, 600), MediaTime(21, 600));
    // Neither timescale divides the other, so the sum needs their common multiple: 7/210 + 30/210
    // = 37/210.
    EXPECT_EQ(MediaTime(1, 30) + MediaTime(1, 7), MediaTime(37, 210));
    EXPECT_EQ(MediaTime(5, 600).convertScale(60000), MediaTime(500, 60000));
    EXPECT_FALSE(MediaTime::fromSeconds(std::nan(""), 600).isValid());
    // An invalid time sorts even before negative ones.
    EXPECT_LT(MediaTime::invalid(), MediaTime(-5, 1));
}

// Two pieces: source [0, 1) at 0, and source [0.5, 1.5) at 1 scaled to 0.5 s (×2).
class CompositionMapping : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests use track and src
    // unchecked.
    void SetUp() override
    {
        asset = Asset::make(fx::clipAV());
        ASSERT_TRUE(asset->load());
        src = asset->tracks(MediaType::video).at(0);
        track = comp.addMutableTrack(MediaType::video);
        ASSERT_TRUE(track->insertTimeRange({MediaTime(0, 600), MediaTime(600, 600)}, src, MediaTime(0, 600)));
        ASSERT_TRUE(track->insertTimeRange(
            {MediaTime(30000, 60000), MediaTime(60000, 60000)}, src, MediaTime(60000, 60000)));
        // Must follow the insert, since it squeezes the piece already lying at [1, 2) into 0.5 s;
        // the track then ends at 1.5 s.
        track->scaleTimeRange({MediaTime(60000, 60000), MediaTime(60000, 60000)}, MediaTime(30000, 60000));
    }
    std::shared_ptr<Asset> asset;
    AssetTrack src;
    Composition comp;
    CompositionTrack* track = nullptr;
};

TEST_F(CompositionMapping, MapsCompositionTimeToSourceTime)
{
    // Pieces are half open: 1.0 belongs to the second one and 1.5 to none. At 1.1 the source time
    // is 0.5 + 0.1 × 2 = 0.7.
    struct Case {
        double t;
        bool mapped;
        double source;
        double rate;
    } cases[] = {
        {0.0, true, 0.0, 1},
        {0.25, true, 0.25, 1},
        {0.999, true, 0.999, 1},
        {1.0, true, 0.5, 2},
        {1.1, true, 0.7, 2},
        {1.4, true, 1.3, 2},
        {1.5, false, 0, 0},
        {-0.1, false, 0, 0},
    };
    for (const auto& c : cases) {
        auto m = track->map(c.t);
        ASSERT_EQ(m.has_value(), c.mapped) << c.t;
        if (!m)
            continue;
        EXPECT_EQ(m->asset, asset);
        EXPECT_EQ(m->sourceTrackID, src.trackID);
        EXPECT_NEAR(m->sourceSeconds, c.source, 1e-6) << c.t;
        EXPECT_NEAR(m->rate, c.rate, 1e-9) << c.t;
    }
    EXPECT_EQ(comp.duration(), MediaTime(90000, 60000));
}

TEST_F(CompositionMapping, InsertPushesLaterSegmentsAndLeavesGaps)
{
    // An insert in the middle of the first piece splits it and moves everything after.
    ASSERT_TRUE(track->insertTimeRange({MediaTime(0, 600), MediaTime(300, 600)}, src, MediaTime(300, 600)));
    EXPECT_NEAR(comp.duration().seconds(), 2.0, 1e-9);
    EXPECT_NEAR(track->map(0.6)->sourceSeconds, 0.1, 1e-9); // the inserted piece
    EXPECT_NEAR(track->map(0.8)->sourceSeconds, 0.3, 1e-9);
    // The rest now starts at 1.0 with source time 0.5, so 1.2 gives 0.5 + 0.2.
    EXPECT_NEAR(track->map(1.2)->sourceSeconds, 0.7, 1e-9); // the rest of the first piece
    // This piece now starts at 1.5, so 1.6 gives 0.5 + 0.1 × 2.
    EXPECT_NEAR(track->map(1.6)->sourceSeconds, 0.7, 1e-9); // the scaled piece, moved by 0.5
    // An insert past the end leaves an empty stretch that maps to nothing.
    ASSERT_TRUE(track->insertTimeRange({MediaTime(0, 600), MediaTime(600, 600)}, src, MediaTime(3, 1)));
    // The track ended at 2.0 and the new piece starts at 3.0, so 2.5 falls in the gap.
    EXPECT_FALSE(track->map(2.5).has_value());
    EXPECT_TRUE(track->map(3.5).has_value());
    // A range outside the source or of another media type is refused and changes nothing.
    const auto before = track->segments().size();
    MediaError err;
    EXPECT_FALSE(track->insertTimeRange({MediaTime(5, 1), MediaTime(1, 1)}, src, MediaTime::zero(), &err));
    EXPECT_FALSE(err.message.isEmpty());
    EXPECT_FALSE(track->insertTimeRange(
        {MediaTime(0, 1), MediaTime(1, 1)}, asset->tracks(MediaType::audio).at(0), MediaTime::zero()));
    EXPECT_EQ(track->segments().size(), before);
}

TEST(Composition, AssignsFreshTrackIdentifiers)
{
    Composition comp;
    auto* a = comp.addMutableTrack(MediaType::video);
    auto* b = comp.addMutableTrack(MediaType::audio, 0);
    auto* c = comp.addMutableTrack(MediaType::video, a->trackID()); // taken: a fresh one
    EXPECT_NE(a->trackID(), 0);
    EXPECT_NE(a->trackID(), b->trackID());
    EXPECT_NE(c->trackID(), a->trackID());
    EXPECT_EQ(comp.tracks(MediaType::video).size(), 2u);
    // Tracks without segments add no duration.
    EXPECT_EQ(comp.duration(), MediaTime::zero());
}

} // namespace tx
