// How far a track's read-ahead decodes: a still frame or a seek decodes only the frame asked for
// (a project just opened holds no more), frames asked for in order (playback) read ahead in full.
#include "platform/media/track_frame_source.h"

#include "media_fixtures.h"
#include "platform/media/asset.h"
#include "platform/media/composition.h"
#include "platform/media/player_read_ahead.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <thread>

namespace tx {
namespace {

// Polls `pred` while the decoding pool works, up to a limit that only turns a hang into a failure.
template <class Pred> bool readAheadSettles(Pred pred)
{
    QElapsedTimer guard;
    guard.start();
    while (!pred()) {
        if (guard.elapsed() > 20000)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// The test clip's picture on a video track of its own.
class ReadAheadDepth : public ::testing::Test {
protected:
    void SetUp() override
    {
        asset = Asset::make(test::media::clipAV());
        const auto tracks = asset->tracks(MediaType::video);
        ASSERT_FALSE(tracks.empty());
        v = composition.addMutableTrack(MediaType::video);
        v->insertTimeRange(tracks.front().timeRange, tracks.front(), MediaTime::zero());
    }

    std::shared_ptr<Asset> asset;
    Composition composition;
    CompositionTrack* v = nullptr;
};

TEST_F(ReadAheadDepth, AStillFrameDecodesOnlyItselfAndPlaybackReadsAheadInFull)
{
    constexpr int kAhead = 6;
    TrackFrameSource source(*v, {1, 30}, kAhead);

    for (int frame : {15, 40, 12}) {
        ASSERT_TRUE(source.frameAt(MediaTime(frame, 30))) << frame;
        EXPECT_EQ(source.readyFrames(), 1) << "a seek to frame " << frame << " decodes that frame only";
        ASSERT_TRUE(source.frameAt(MediaTime(frame, 30)));
        EXPECT_EQ(source.readyFrames(), 1) << "the same frame drawn again";
    }

    // The frame after the last one: playback, which keeps kAhead frames decoded.
    ASSERT_TRUE(source.frameAt(MediaTime(13, 30)));
    EXPECT_TRUE(readAheadSettles([&] { return source.readyFrames() == kAhead; }));
    for (int frame = 14; frame < 30; ++frame)
        ASSERT_TRUE(source.frameAt(MediaTime(frame, 30))) << frame;
    EXPECT_TRUE(readAheadSettles([&] { return source.readyFrames() == kAhead; }));
    // Playback that drops frames asks for them a few apart: it still reads ahead in full.
    ASSERT_TRUE(source.frameAt(MediaTime(8, 30))); // behind: a seek
    EXPECT_EQ(source.readyFrames(), 1);
    for (int frame = 11; frame < 30; frame += 3)
        ASSERT_TRUE(source.frameAt(MediaTime(frame, 30))) << frame;
    EXPECT_TRUE(readAheadSettles([&] { return source.readyFrames() == kAhead; }));

    // A seek back: one frame again.
    ASSERT_TRUE(source.frameAt(MediaTime(3, 30)));
    EXPECT_EQ(source.readyFrames(), 1);
}

// A read-ahead bounded in bytes keeps as many frames as the bound holds (each measured as the
// player's budget measures it: BGRA pixels and the decoder's YUV picture), never fewer than the
// least asked for nor more than `ahead`; a still frame still decodes only itself.
TEST_F(ReadAheadDepth, ABoundInBytesHoldsAsManyFramesAsFitWithinTheLeastAndAhead)
{
    constexpr int kAhead = 6;
    constexpr int kLeast = 2;

    struct Case {
        double framesOfBytes; // the bound, in frames' bytes
        int depth;
    };
    std::int64_t frameBytes = 0;
    {
        TrackFrameSource probe(*v, {1, 30}, kAhead);
        const PixelBufferRef first = probe.frameAt(MediaTime(10, 30));
        ASSERT_TRUE(first);
        frameBytes = PlayerReadAhead::frameBytes(*first);
        EXPECT_GT(frameBytes, std::int64_t(first->bytesPerRow()) * first->height())
            << "the decoder's YUV picture counts too";
    }
    for (const Case& c : {Case {3.5, 3}, Case {0.5, kLeast}, Case {100.0, kAhead}}) {
        SCOPED_TRACE(c.framesOfBytes);
        const TrackFrameSource::Playback bound {std::int64_t(c.framesOfBytes * double(frameBytes)), kLeast};
        TrackFrameSource source(
            *v, {1, 30}, kAhead, {}, TrackFrameSource::Access::random, nullptr, -1, bound);
        ASSERT_TRUE(source.frameAt(MediaTime(10, 30)));
        EXPECT_EQ(source.readyFrames(), 1) << "a still frame decodes only itself";

        for (int frame = 11; frame < 40; ++frame) {
            ASSERT_TRUE(source.frameAt(MediaTime(frame, 30))) << frame;
            ASSERT_TRUE(readAheadSettles([&] { return source.readyFrames() == c.depth; })) << frame;
            EXPECT_LE(source.readyFrames(), c.depth) << frame;
        }
    }
}

} // namespace
} // namespace tx
