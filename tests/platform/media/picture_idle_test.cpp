// A layout's pool keeps a few idle pictures, not every picture it ever lent: frames held in bulk
// and let go leave their memory to the system, while decoding on reuses what stayed.
#include "media_fixtures.h"

#include "platform/media/picture_pool.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/video_stream_decoder.h"

#include <gtest/gtest.h>
#include <vector>

namespace tx {

namespace fx = tx::test::media;

TEST(PictureIdle, PicturesLetGoInBulkAreFreedBeyondAFew)
{
    auto dec = VideoStreamDecoder::open(fx::clipAV(), 1, nullptr, 1);
    ASSERT_TRUE(dec);
    const std::size_t before = ff::pooledPictureBytes();
    std::vector<PixelBufferRef> held; // each frame keeps its decoded picture
    for (int k = 0; k < 40; ++k) {
        held.push_back(dec->frameAt(k / 30.0));
        ASSERT_TRUE(held.back());
    }
    const std::size_t holding = ff::pooledPictureBytes() - before;
    held.clear();
    const std::size_t after = ff::pooledPictureBytes() - before;
    // 40 pictures held and the decoder's own; after: the decoder's own and at most eight idle.
    EXPECT_LT(after, holding / 2) << holding << " bytes held, " << after << " kept";
    const std::size_t made = ff::pooledPicturesMade();
    for (int k = 40; k < 50; ++k)
        ASSERT_TRUE(dec->frameAt(k / 30.0));
    EXPECT_EQ(ff::pooledPicturesMade(), made); // decoding on takes the idle ones
}

// A decoder parked on the shelf has its size's pool free the idle pictures (its references stay),
// and decodes on from where it stood when taken up again.
TEST(PictureIdle, AParkedDecoderLeavesNoIdlePictures)
{
    auto dec = VideoStreamDecoder::open(fx::clipAV(), 1, nullptr, 1);
    ASSERT_TRUE(dec);
    const std::size_t before = ff::pooledPictureBytes();
    std::vector<PixelBufferRef> held;
    for (int k = 0; k < 12; ++k) {
        held.push_back(dec->frameAt(k / 30.0));
        ASSERT_TRUE(held.back());
    }
    const std::size_t picture = (ff::pooledPictureBytes() - before) / 12;
    held.clear();
    const std::size_t idle = ff::pooledPictureBytes();
    dec->releaseConverted();
    EXPECT_LE(ff::pooledPictureBytes() + 3 * picture, idle) << "at least three idle pictures freed";
    double start = -1;
    ASSERT_TRUE(dec->frameAt(12 / 30.0, nullptr, &start));
    EXPECT_NEAR(start, 12 / 30.0, 1e-3);
}

} // namespace tx
