// The shelf of decoders that an export's readers move on from: which parked decoder a clip gets,
// and what the shelf's bounds close.
#include "media_fixtures.h"

#include "platform/media/decoder_shelf.h"
#include "platform/media/video_stream_decoder.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace tx {

namespace fx = tx::test::media;

namespace {

std::unique_ptr<VideoStreamDecoder> openDecoder()
{
    auto d = VideoStreamDecoder::open(fx::clipAV(), 1, nullptr, 1);
    EXPECT_TRUE(d);
    if (d) {
        EXPECT_TRUE(d->frameAt(0.5)); // holds pictures, as a decoder that has read does
    }
    return d;
}

const DecoderShelf::Key kA {QStringLiteral("/a.mp4"), 1};
const DecoderShelf::Key kB {QStringLiteral("/b.mp4"), 1};
const DecoderShelf::Key kC {QStringLiteral("/c.mp4"), 1};

} // namespace

// A clip gets a decoder of its own media standing at or shortly before its in-point (the nearest
// when there are several), never one past it, one too far back to decode forward, or another
// media's.
TEST(DecoderShelf, AClipGetsTheDecoderNearestBeforeItsInPoint)
{
    struct Case {
        const char* name;
        DecoderShelf::Key key;
        double inPoint;
        double expected; // position of the decoder taken; < 0: none
    } cases[] = {
        {"at the position", kA, 1.0, 1.0},
        {"a frame after it", kA, 1.0 + 1 / 30.0, 1.0},
        {"the nearer of two", kA, 3.1, 3.0},
        {"rounded in another timescale", kA, 3.0 - 1e-5, 3.0},
        {"before every position", kA, 0.5, -1},
        {"too far after both", kA, 3.0 + DecoderShelf::kReuseSeconds + 0.5, -1},
        {"another media", kB, 1.0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecoderShelf shelf;
        shelf.join();
        shelf.park(kA, openDecoder(), 1.0);
        shelf.park(kA, openDecoder(), 3.0);
        const int live = VideoStreamDecoder::liveCount();
        EXPECT_EQ(shelf.has(c.key, c.inPoint), c.expected >= 0);
        double position = -1;
        auto taken = shelf.take(c.key, c.inPoint, &position);
        EXPECT_EQ(bool(taken), c.expected >= 0);
        if (taken) {
            EXPECT_DOUBLE_EQ(position, c.expected);
            EXPECT_EQ(shelf.parkedCount(), 1);
        }
        taken.reset();
        shelf.leave(); // the last reader: the rest close
        EXPECT_EQ(shelf.parkedCount(), 0);
        EXPECT_EQ(shelf.parkedBytes(), 0u);
        EXPECT_EQ(VideoStreamDecoder::liveCount(), live - 2);
    }
}

// Past its count or its bytes the shelf closes the decoders parked longest ago; a decoder larger
// than the whole budget, or parked when no reader is left, closes at once.
TEST(DecoderShelf, BoundsCloseTheLeastRecentlyParked)
{
    const std::size_t one = openDecoder()->heldBytes();
    ASSERT_GT(one, 0u);
    struct Case {
        const char* name;
        DecoderShelf::Limits limits;
        std::vector<DecoderShelf::Key> kept; // of A, B, C parked in that order
    } cases[] = {
        {"room for all", {8, 8 * one}, {kA, kB, kC}},
        {"two decoders", {2, 8 * one}, {kB, kC}},
        {"two decoders' bytes", {8, 2 * one + one / 2}, {kB, kC}},
        {"less than one decoder's bytes", {8, one / 2}, {}},
        {"no decoder", {0, 8 * one}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int live = VideoStreamDecoder::liveCount();
        DecoderShelf shelf(c.limits);
        shelf.join();
        for (const auto& key : {kA, kB, kC})
            shelf.park(key, openDecoder(), 0.5);
        EXPECT_EQ(shelf.parkedCount(), int(c.kept.size()));
        EXPECT_EQ(VideoStreamDecoder::liveCount(), live + int(c.kept.size()));
        EXPECT_LE(shelf.parkedBytes(), c.limits.bytes);
        for (const auto& key : {kA, kB, kC})
            EXPECT_EQ(shelf.has(key, 0.5), std::find(c.kept.begin(), c.kept.end(), key) != c.kept.end());
        shelf.leave();
        EXPECT_EQ(VideoStreamDecoder::liveCount(), live);
    }

    DecoderShelf nobody;
    const int live = VideoStreamDecoder::liveCount();
    nobody.park(kA, openDecoder(), 0.5);
    EXPECT_EQ(nobody.parkedCount(), 0);
    EXPECT_EQ(VideoStreamDecoder::liveCount(), live);
}

// The shelf is emptied only when the last of several readers leaves.
TEST(DecoderShelf, EmptiedWhenTheLastReaderLeaves)
{
    DecoderShelf shelf;
    shelf.join();
    shelf.join();
    shelf.park(kA, openDecoder(), 0.5);
    EXPECT_FALSE(shelf.leave());
    EXPECT_EQ(shelf.parkedCount(), 1);
    EXPECT_TRUE(shelf.leave());
    EXPECT_EQ(shelf.parkedCount(), 0);
}

} // namespace tx
