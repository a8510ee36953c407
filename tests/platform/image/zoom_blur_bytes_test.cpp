// The full-size zoom blur of a decoded frame (an opaque picture with its edges repeated) reads the
// frame's bytes a row at a time as its passes go; any other input is evaluated whole first. Both
// must give the same pixels: centres inside, outside and on a corner of the picture, odd sizes,
// and renders of the whole picture, of part of it and beyond its edges (where the edge pixels
// repeat).
#include "image_test_support.h"

#include "platform/image/image_node.h"
#include "platform/image/zoom_blur.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tx::test {

namespace {

// An opaque picture marked opaque, as the frame renderer marks a decoded video frame.
Image opaqueFrame(int w, int h)
{
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t(w) * std::size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = bytes->data() + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
            p[0] = std::uint8_t((x * 41 + y * 7) % 256);
            p[1] = std::uint8_t(((x / 3 + y / 4) % 2) * 230);
            p[2] = std::uint8_t((y * 3 + x / 5) % 256);
            p[3] = 255;
        }
    return Image::fromBgra(
        std::shared_ptr<const void>(bytes, bytes->data()), bytes->data(), w, h, w * 4, true);
}

} // namespace

TEST(ZoomBlur, FromAFramesBytesMatchesTheEvaluatedInput)
{
    const struct {
        const char* name;
        int w, h;
        ImagePoint centre;
        double amount;
        PixelRect render;
    } cases[] {
        {"centre inside", 301, 183, {140.3, 97.6}, 35, {0, 0, 301, 183}},
        {"centre left of and below it", 97, 61, {-30.2, -12.7}, 60, {0, 0, 97, 61}},
        {"centre on a corner", 130, 71, {130, 71}, 80, {0, 0, 130, 71}},
        {"centre above it, a narrow picture", 5, 40, {2.5, 70.1}, 18, {0, 0, 5, 40}},
        {"part of the picture", 257, 129, {100.5, 60.5}, 25, {40, 20, 150, 70}},
        {"beyond its edges", 64, 36, {20.2, 30.9}, 45, {-6, -5, 76, 46}},
    };
    for (const auto& c : cases) {
        const Image frame = opaqueFrame(c.w, c.h);
        // The same pixels through a node the byte path does not know.
        const Image other = frame.compositedOver(Image::color(ImageColor::clear()).cropped(frame.extent()));
        const int passes = zoomBlurPasses(c.amount);
        const PixelGrid got
            = renderGrid(zoomBlur(frame.clampedToExtent(), c.centre, c.amount, passes), c.render);
        const PixelGrid want
            = renderGrid(zoomBlur(other.clampedToExtent(), c.centre, c.amount, passes), c.render);
        EXPECT_EQ(worstDifference(got, want), 0.0f) << c.name;
    }
}

} // namespace tx::test

namespace tx::test {

// A zoom blur of an opaque frame is known opaque, so a composite takes its pixels without scanning
// their alpha: every alpha it gives must then be exactly 1, at full and half size, and the blur
// laid over a background must show the blur alone. Over a translucent picture it is not known
// opaque.
TEST(ZoomBlur, OfAnOpaqueFrameIsExactlyOpaque)
{
    const Image frame = opaqueFrame(203, 117);
    const PixelRect all {0, 0, 203, 117};
    const Image background = Image::color({0.9, 0.1, 0.2, 1}).cropped(frame.extent());
    for (const int scale : {1, 2})
        for (const ImagePoint centre : {ImagePoint {90.5, 40.2}, ImagePoint {-20, 150}}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " centre " << centre.x);
            const Image blurred
                = zoomBlur(frame.clampedToExtent(), centre, 40, zoomBlurPasses(40, scale), scale)
                      .cropped(frame.extent());
            EXPECT_TRUE(blurred.node()->opaqueOver(all));
            const PixelGrid alone = renderGrid(blurred, all);
            for (const Pixel& p : alone.px)
                ASSERT_EQ(p.a, 1.0f);
            const PixelGrid over = renderGrid(blurred.compositedOver(background), all);
            for (std::size_t i = 0; i < alone.px.size(); ++i)
                ASSERT_EQ(over.px[i], alone.px[i]) << i;
        }
    const Image veiled = Image::color({0.3, 0.4, 0.5, 0.5}).cropped(frame.extent());
    EXPECT_FALSE(zoomBlur(veiled.clampedToExtent(), {90.5, 40.2}, 40, zoomBlurPasses(40))
                     .cropped(frame.extent())
                     .node()
                     ->opaqueOver(all));
}

} // namespace tx::test
