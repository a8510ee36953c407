// Frame buffers on the decoding paths come from pools: once reading is under way, decoding and
// converting more frames makes no new picture or pixel buffer, and a clip's next decoder takes
// over the buffers the one before it let go.
#include "media_fixtures.h"

#include "platform/media/asset.h"
#include "platform/media/composition.h"
#include "platform/media/picture_pool.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/track_frame_source.h"
#include "platform/media/video_stream_decoder.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace tx {

namespace fx = tx::test::media;

namespace {

// 4 s of 320x240 at 30 fps in H.264 with B-frames.
const QString& movie()
{
    static const QString path = [] {
        const QString p = fx::fixtureDir() + "/buffers.mp4";
        tx::test::makeMedia(p,
            {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30:duration=4", "-c:v", "libx264", "-bf", "2",
                "-g", "30", "-pix_fmt", "yuv420p"});
        return p;
    }();
    return path;
}

struct Made {
    std::size_t pictures = ff::pooledPicturesMade();
    std::uint64_t pixels = PixelBuffer::madeCount();
};

} // namespace

// Frames read one after another, by a decoder alone and through a track's read-ahead as the
// player reads it, converted to BGRA: after the first second nothing more is made (beyond what the
// read-ahead may still fill).
TEST(FrameBuffers, ReadingOnMakesNoNewBuffers)
{
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(testing::Message() << threads << " decoder threads");
        auto dec = VideoStreamDecoder::open(movie(), 1, nullptr, threads);
        ASSERT_TRUE(dec);
        for (int k = 0; k < 30; ++k) {
            auto f = dec->frameAt(k / 30.0);
            ASSERT_TRUE(f);
            f->ensurePixels();
        }
        const Made warm;
        for (int k = 30; k < 120; ++k) {
            auto f = dec->frameAt(k / 30.0);
            ASSERT_TRUE(f);
            f->ensurePixels();
        }
        EXPECT_EQ(ff::pooledPicturesMade(), warm.pictures);
        EXPECT_EQ(PixelBuffer::madeCount(), warm.pixels);
    }

    auto asset = Asset::make(movie());
    ASSERT_TRUE(asset->load());
    Composition composition;
    auto* track = composition.addMutableTrack(MediaType::video);
    const auto sources = asset->tracks(MediaType::video);
    ASSERT_FALSE(sources.empty());
    ASSERT_TRUE(track->insertTimeRange(sources[0].timeRange, sources[0], MediaTime::zero()));
    // The read-ahead decodes on the pool's threads as fast as it can, so how full it is when the
    // count is taken varies: what it holds may still grow, by at most its depth, never per frame.
    constexpr int kAhead = 6;
    TrackFrameSource frames(*track, MediaTime(1, 30), kAhead);
    for (int k = 0; k < 30; ++k) {
        auto f = frames.frameAt(MediaTime(k, 30));
        ASSERT_TRUE(f);
        f->ensurePixels();
    }
    const Made warm;
    for (int k = 30; k < 119; ++k) {
        auto f = frames.frameAt(MediaTime(k, 30));
        ASSERT_TRUE(f);
        f->ensurePixels();
    }
    EXPECT_LE(ff::pooledPicturesMade() - warm.pictures, std::size_t(3 * kAhead)); // three planes each
    EXPECT_LE(PixelBuffer::madeCount() - warm.pixels, std::uint64_t(kAhead));
}

// A decoder opened while another of the same picture size still lives decodes into the buffers
// that one lets go, rather than into fresh ones.
TEST(FrameBuffers, ANextDecoderTakesOverTheBuffersOfTheOneBefore)
{
    auto first = VideoStreamDecoder::open(movie(), 1, nullptr, 1);
    ASSERT_TRUE(first);
    for (int k = 0; k < 60; ++k)
        ASSERT_TRUE(first->frameAt(k / 30.0));
    const std::size_t made = ff::pooledPicturesMade();
    ASSERT_GT(made, 0u);
    auto next = VideoStreamDecoder::open(movie(), 1, nullptr, 1);
    ASSERT_TRUE(next);
    first.reset();
    for (int k = 60; k < 119; ++k)
        ASSERT_TRUE(next->frameAt(k / 30.0));
    EXPECT_EQ(ff::pooledPicturesMade(), made);
    const std::size_t held = ff::pooledPictureBytes();
    EXPECT_GT(held, 0u);
    next.reset();
    EXPECT_LT(ff::pooledPictureBytes(), held); // the last decoder of the size gone, its pool goes
}

} // namespace tx
