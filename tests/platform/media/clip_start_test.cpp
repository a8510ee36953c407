#include "media_fixtures.h"

#include "platform/image/float_buffer_pool.h"
#include "platform/image/tile_arena.h"
#include "platform/media/asset.h"
#include "platform/media/composition.h"
#include "platform/media/decode_stats.h"
#include "platform/media/track_frame_source.h"
#include "platform/media/video_stream_decoder.h"
#include "support/test_support.h"

#include <cstring>
#include <gtest/gtest.h>

namespace tx {

namespace fx = tx::test::media;

namespace {

// 160x120, 30 fps, 4 s of testsrc with a key frame every 2 s and no B-frames, so that a seek to
// 1.6 s decodes 48 frames of pre-roll from the key frame at 0.
QString gopClip()
{
    static const QString path = [] {
        const QString p = fx::fixtureDir() + "/gop60.mp4";
        tx::test::runProgram("ffmpeg",
            {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                "testsrc=size=160x120:rate=30:duration=4", "-c:v", "libx264", "-g", "60", "-keyint_min", "60",
                "-sc_threshold", "0", "-bf", "0", "-pix_fmt", "yuv420p", p});
        return p;
    }();
    return path;
}

MediaTime frames(int n)
{
    return MediaTime(n, 30);
}

bool samePixels(const PixelBuffer& a, const PixelBuffer& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.row(y), b.row(y), std::size_t(a.width()) * 4) != 0)
            return false;
    return true;
}

} // namespace

// Two consecutive clips of one source on two lanes (as an export lays out clips that overlap):
// the second lane takes the decoder the first left just before its in-point, instead of seeking
// to the key frame and decoding the pre-roll again; one behind the in-point is not taken, nor kept:
// no clip could continue with it.
TEST(ClipStart, NextClipReusesADecoderLeftBeforeItsInPoint)
{
    struct Case {
        const char* name;
        int secondInPoint; // source frame of the second clip's in-point
        bool reused;
    } cases[] = {
        {"in-point just after the first clip's out-point", 48, true},
        {"in-point behind it", 30, false},
    };
    auto asset = Asset::make(gopClip());
    ASSERT_TRUE(asset->load());
    const auto src = asset->tracks(MediaType::video).at(0);
    auto reference = VideoStreamDecoder::open(gopClip(), src.trackID, nullptr);
    ASSERT_TRUE(reference);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Composition comp;
        auto* laneA = comp.addMutableTrack(MediaType::video);
        auto* laneB = comp.addMutableTrack(MediaType::video);
        // Lane A: source frames [0, 45) at composition frame 0; lane B: 42 frames from the second
        // in-point at composition frame 450 (beyond the look-ahead from 0, so that lane B asks for
        // its decoder only when read there).
        ASSERT_TRUE(laneA->insertTimeRange({frames(0), frames(45)}, src, frames(0)));
        ASSERT_TRUE(laneB->insertTimeRange({frames(c.secondInPoint), frames(42)}, src, frames(450)));

        // Decoded before counting: the counter is the process's.
        const PixelBufferRef wantFirst = reference->frameAt(c.secondInPoint / 30.0);
        const PixelBufferRef wantLast = reference->frameAt((c.secondInPoint + 41) / 30.0);
        ASSERT_TRUE(wantFirst && wantLast);

        const std::uint64_t before = DecodeStats::videoFrames();
        TrackFrameSource a(*laneA, frames(1), 4, {}, TrackFrameSource::Access::sequential);
        // A decoder is left over only for another reader of the same media.
        TrackFrameSource b(*laneB, frames(1), 4, {}, TrackFrameSource::Access::sequential);
        for (int k = 0; k < 45; ++k)
            ASSERT_TRUE(a.frameAt(frames(k))) << k;
        EXPECT_EQ(a.frameAt(frames(48)), nullptr); // past the clip: its decoder is left over
        EXPECT_EQ(TrackFrameSource::parkedDecoders(), c.reused ? 1 : 0);
        const std::uint64_t afterFirst = DecodeStats::videoFrames();

        for (int k = 0; k < 42; ++k) {
            auto got = b.frameAt(frames(450 + k));
            ASSERT_TRUE(got) << k;
            if (k == 0 || k == 41) {
                EXPECT_TRUE(samePixels(*got, k == 0 ? *wantFirst : *wantLast)) << k;
            }
        }
        const std::uint64_t second = DecodeStats::videoFrames() - afterFirst;
        EXPECT_GE(afterFirst - before, 45u);
        if (c.reused) {
            // The 42 frames shown, the few between the out-point and the in-point, one looked at
            // ahead.
            EXPECT_LE(second, 42u + 6u);
        } else {
            // Pre-roll from the key frame at 0 on top of the frames shown.
            EXPECT_GE(second, 42u + std::uint64_t(c.secondInPoint));
        }
    }
    EXPECT_EQ(TrackFrameSource::parkedDecoders(), 0);
}

// When the last sequential reader (an export) goes, the decoders it left and the render pools'
// kept memory are released.
TEST(ClipStart, PoolsAreReleasedWhenTheLastSequentialReaderGoes)
{
    auto asset = Asset::make(gopClip());
    ASSERT_TRUE(asset->load());
    const auto src = asset->tracks(MediaType::video).at(0);
    Composition comp;
    auto* lane = comp.addMutableTrack(MediaType::video);
    auto* later = comp.addMutableTrack(MediaType::video);
    ASSERT_TRUE(lane->insertTimeRange({frames(0), frames(10)}, src, frames(0)));
    // Another export's clip continues where the first stops, so that its decoder is left for it.
    ASSERT_TRUE(later->insertTimeRange({frames(10), frames(10)}, src, frames(0)));
    {
        TrackFrameSource first(*later, frames(1), 4, {}, TrackFrameSource::Access::sequential);
        {
            TrackFrameSource reader(*lane, frames(1), 4, {}, TrackFrameSource::Access::sequential);
            for (int k = 0; k < 10; ++k)
                ASSERT_TRUE(reader.frameAt(frames(k)));
            EXPECT_EQ(reader.frameAt(frames(12)), nullptr);
            EXPECT_EQ(TrackFrameSource::parkedDecoders(), 1);
            // What a frame's render keeps for the next one.
            {
                auto kept = FloatBufferPool::shared().acquire(std::size_t(1) << 20);
            }
            TileArena::local().allocate(4096);
            TileArena::local().reset();
            EXPECT_GT(FloatBufferPool::shared().keptBytes(), 0u);
            EXPECT_GT(TileArena::heldBytes(), 0u);
        }
        // Another export still runs: nothing is released under it.
        EXPECT_EQ(TrackFrameSource::parkedDecoders(), 1);
        EXPECT_GT(FloatBufferPool::shared().keptBytes(), 0u);
    }
    EXPECT_EQ(TrackFrameSource::parkedDecoders(), 0);
    EXPECT_EQ(FloatBufferPool::shared().keptBytes(), 0u);
    EXPECT_EQ(TileArena::heldBytes(), 0u);
}

// A tile in progress keeps its arena's blocks.
TEST(ClipStart, TrimKeepsTheArenaOfATileInProgress)
{
    TileArena& arena = TileArena::local();
    float* p = arena.allocate(4096);
    p[0] = 1;
    TileArena::trimAll();
    EXPECT_GT(TileArena::heldBytes(), 0u);
    arena.reset();
    TileArena::trimAll();
    EXPECT_EQ(TileArena::heldBytes(), 0u);
}

} // namespace tx
