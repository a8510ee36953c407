// Deferred pixels: a buffer produces them once, for the first reader of any kind and whichever
// thread it is on; a decoder defers the BGRA conversion of frames at their own size, so that a
// frame encoded from its YUV picture is never converted.
#include "media_fixtures.h"

#include "platform/media/asset.h"
#include "platform/media/decode_stats.h"
#include "platform/media/ffmpeg_support.h"
#include "platform/media/video_stream_decoder.h"

#include <array>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

namespace tx {

namespace fx = tx::test::media;

namespace {

// Pixel i of row y holds y * 1000 + i; the producer counts its runs.
PixelBuffer::PixelProducer counting(std::atomic<int>& runs)
{
    return [&runs](std::uint8_t* data, int bytesPerRow, int width, int height) {
        runs.fetch_add(1);
        for (int y = 0; y < height; ++y) {
            auto* p = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * bytesPerRow);
            for (int x = 0; x < width; ++x)
                p[x] = std::uint32_t(y * 1000 + x);
        }
    };
}

std::uint32_t pixel(const std::uint8_t* row, int x)
{
    std::uint32_t v;
    std::memcpy(&v, row + 4 * x, 4);
    return v;
}

std::unique_ptr<VideoStreamDecoder> openClip()
{
    const QString path = fx::clipAV();
    auto asset = Asset::make(path);
    if (!asset->load())
        return {};
    return VideoStreamDecoder::open(path, asset->tracks(MediaType::video).at(0).trackID, nullptr);
}

} // namespace

TEST(DeferredPixels, EveryReaderProducesThemOnceAndTheAddressAloneDoesNot)
{
    const struct {
        const char* name;
        std::function<std::uint32_t(PixelBuffer&)> read; // pixel (2, 1)
    } readers[] = {
        {"data", [](PixelBuffer& b) { return pixel(b.data() + b.bytesPerRow(), 2); }},
        {"const data", [](const PixelBuffer& b) { return pixel(b.data() + b.bytesPerRow(), 2); }},
        {"row", [](PixelBuffer& b) { return pixel(b.row(1), 2); }},
        {"const row", [](const PixelBuffer& b) { return pixel(b.row(1), 2); }},
        {"wrap", [](const PixelBuffer& b) { return std::uint32_t(b.wrap().pixel(2, 1)); }},
        {"toImage", [](const PixelBuffer& b) { return std::uint32_t(b.toImage().pixel(2, 1)); }},
        {"ensurePixels",
            [](const PixelBuffer& b) {
                b.ensurePixels();
                return pixel(b.pixelAddress() + b.bytesPerRow(), 2);
            }},
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(r.name);
        std::atomic<int> runs {0};
        PixelBuffer buf(5, 3);
        buf.deferPixels(counting(runs));
        EXPECT_EQ(buf.pixelAddress(), buf.pixelAddress());
        EXPECT_EQ(runs.load(), 0);
        EXPECT_EQ(r.read(buf), 1002u);
        EXPECT_EQ(r.read(buf), 1002u);
        EXPECT_EQ(runs.load(), 1);
    }
}

// A pool buffer's producer (and what it holds, a decoder's samples) goes when the buffer does; a
// buffer handed out again has no deferred pixels to overwrite what its new owner writes.
TEST(DeferredPixels, ARecycledBufferForgetsItsProducer)
{
    PixelBufferPool pool(QSize(4, 2), 1);
    std::atomic<int> runs {0};
    auto held = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = held;
    const PixelBuffer* first = nullptr;
    {
        auto b = pool.get();
        first = b.get();
        b->deferPixels([held = std::move(held), produce = counting(runs)](std::uint8_t* data, int bytesPerRow,
                           int width, int height) { produce(data, bytesPerRow, width, height); });
    }
    EXPECT_TRUE(watch.expired());
    auto again = pool.get();
    ASSERT_EQ(again.get(), first);
    again->fill(0xff102030u);
    EXPECT_EQ(pixel(again->row(1), 3), 0xff102030u);
    EXPECT_EQ(runs.load(), 0);
}

// Two threads reading a decoded frame at once: it is converted once, after frameAt, into the bytes
// an eager conversion of the same picture gives. Run with --gtest_repeat=200.
TEST(DeferredPixels, AFrameReadByTwoThreadsAtOnceIsConvertedOnceAsEagerly)
{
    auto dec = openClip();
    ASSERT_TRUE(dec);
    const std::uint64_t before = DecodeStats::bgraConversions();
    const PixelBufferRef frame = dec->frameAt(0.5);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->yuvSource());
    EXPECT_EQ(DecodeStats::bgraConversions(), before);
    EXPECT_TRUE(frame->isOpaque());

    PixelBuffer eager(frame->width(), frame->height());
    ff::BgraConverter converter;
    ASSERT_TRUE(converter.convert(frame->yuvSource()->frame(), eager, 1));
    const std::uint64_t afterEager = DecodeStats::bgraConversions();

    // Each thread copies the rows it reads.
    std::array<QByteArray, 2> seen;
    std::latch start(2);
    auto read = [&](QByteArray& out) {
        const PixelBuffer& b = *frame;
        start.arrive_and_wait();
        for (int y = 0; y < b.height(); ++y)
            out.append(reinterpret_cast<const char*>(b.row(y)), qsizetype(b.width()) * 4);
    };
    std::thread a(read, std::ref(seen[0]));
    std::thread b(read, std::ref(seen[1]));
    a.join();
    b.join();
    EXPECT_EQ(DecodeStats::bgraConversions() - afterEager, 1u);

    QByteArray want;
    for (int y = 0; y < eager.height(); ++y)
        want.append(reinterpret_cast<const char*>(eager.row(y)), qsizetype(eager.width()) * 4);
    EXPECT_TRUE(seen[0] == want);
    EXPECT_TRUE(seen[1] == want);
}

// A frame scaled down on decoding has no YUV picture of its size to be encoded from: it is
// converted in frameAt, as before.
TEST(DeferredPixels, AScaledFrameIsScaledWhenItsPixelsAreRead)
{
    auto dec = openClip();
    ASSERT_TRUE(dec);
    dec->setMaximumSize(QSize(160, 120));
    const std::uint64_t before = DecodeStats::bgraConversions();
    const PixelBufferRef frame = dec->frameAt(0.5);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size(), QSize(160, 120));
    // The decoder's own picture goes along, for an encoder that scales it in YUV.
    ASSERT_TRUE(frame->yuvSource());
    EXPECT_EQ(DecodeStats::bgraConversions() - before, 0u);
    EXPECT_TRUE(frame->isOpaque());
    ASSERT_TRUE(frame->data());
    EXPECT_EQ(DecodeStats::bgraConversions() - before, 1u);
}

} // namespace tx
