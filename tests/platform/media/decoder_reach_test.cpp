// The shelf keeps a decoder only where a clip still to be read can continue with it: one standing
// at or shortly before such a clip's first frame to decode for itself. Once a clip is passed, the
// decoders of its media that no clip still to come can use are closed.
#include "media_fixtures.h"

#include "platform/media/decoder_shelf.h"
#include "platform/media/video_stream_decoder.h"

#include <gtest/gtest.h>

namespace tx {

namespace fx = tx::test::media;

namespace {

const DecoderShelf::Key kReachA {QStringLiteral("/reach-a.mp4"), 1};
const DecoderShelf::Key kReachB {QStringLiteral("/reach-b.mp4"), 1};

std::unique_ptr<VideoStreamDecoder> positionedDecoder()
{
    auto d = VideoStreamDecoder::open(fx::clipAV(), 1, nullptr, 1);
    EXPECT_TRUE(d);
    if (d) {
        EXPECT_TRUE(d->frameAt(0.5));
    }
    return d;
}

TEST(DecoderReach, ADecoderIsWithinReachOfAClipStartingAtOrShortlyAfterIt)
{
    DecoderShelf shelf;
    shelf.join();
    shelf.wanted(kReachA, 2.0, 4.0, 1);
    struct Case {
        const char* name;
        DecoderShelf::Key key;
        double position;
        bool reach;
    } cases[] = {
        {"at the clip's first frame", kReachA, 2.0, true},
        {"a second before it", kReachA, 1.0, true},
        {"farther back than a decoder decodes forward", kReachA, 2.0 - DecoderShelf::kReuseSeconds - 0.1,
            false},
        {"inside the clip, past its first frame", kReachA, 2.5, false},
        {"another media", kReachB, 2.0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shelf.wantedWithinReach(c.key, c.position), c.reach) << c.name;
    shelf.wanted(kReachA, 2.0, 4.0, -1);
    EXPECT_FALSE(shelf.wantedWithinReach(kReachA, 2.0)); // passed
    shelf.leave();
}

TEST(DecoderReach, PassingAClipClosesTheDecodersNoClipStillToComeCanUse)
{
    const int live = VideoStreamDecoder::liveCount();
    DecoderShelf shelf;
    shelf.join();
    shelf.wanted(kReachA, 2.0, 4.0, 1);
    shelf.wanted(kReachA, 6.0, 8.0, 1);
    shelf.park(kReachA, positionedDecoder(), 1.9); // for the first clip
    shelf.park(kReachA, positionedDecoder(), 5.5); // for the second
    ASSERT_EQ(shelf.parkedCount(), 2);

    shelf.wanted(kReachA, 2.0, 4.0, -1); // the first clip read (with a decoder of its own)
    EXPECT_EQ(shelf.parkedCount(), 1);
    EXPECT_EQ(VideoStreamDecoder::liveCount(), live + 1);
    EXPECT_TRUE(shelf.has(kReachA, 6.0));

    shelf.wanted(kReachA, 6.0, 8.0, -1);
    EXPECT_EQ(shelf.parkedCount(), 0);
    EXPECT_EQ(shelf.parkedBytes(), 0u);
    EXPECT_EQ(VideoStreamDecoder::liveCount(), live);
    shelf.leave();
}

} // namespace

} // namespace tx
