// A step whose picture covers only part of a tile: the pixels it leaves are cleared and the ones it
// writes are its own, whatever the scratch memory held before.
#include "image_test_support.h"

#include <gtest/gtest.h>

namespace tx::test {

TEST(PartialTiles, PixelsBesideASmallPictureAreClearEvenInUsedScratchMemory)
{
    // Fill every render thread's scratch memory with opaque white first.
    const PixelRect rect {-20, -10, 600, 150};
    ImageRenderer().renderPixels(Image::color(ImageColor::white()), rect);

    struct Case {
        const char* name;
        ImageRect square;
    } cases[] = {
        {"Inside", {100, 20, 10, 12}},
        {"AcrossATileEdge", {250, 60, 12, 8}}, // tiles are 256 × 64
        {"AtTheLeftEdge", {-20, 0, 5, 5}},
        {"AtTheTopRightCorner", {570, 130, 10, 10}},
    };
    for (const Case& c : cases) {
        const ImageRect inner {c.square.x + 2, c.square.y + 2, c.square.width - 4, c.square.height - 4};
        // A red square with a green one inside it: two steps that each cover part of a tile.
        const Image picture = Image::color(ImageColor {0, 1, 0, 1})
                                  .cropped(inner)
                                  .compositedOver(Image::color(ImageColor {1, 0, 0, 1}).cropped(c.square));
        const PixelGrid g = renderGrid(picture, rect);
        int wrong = 0;
        for (int y = rect.y; y < rect.maxY(); ++y)
            for (int x = rect.x; x < rect.maxX(); ++x) {
                const Pixel& p = g.at(x, y);
                const double cx = x + 0.5, cy = y + 0.5;
                const Pixel want = inner.contains(cx, cy) ? Pixel {0, 1, 0, 1}
                    : c.square.contains(cx, cy)           ? Pixel {1, 0, 0, 1}
                                                          : Pixel {0, 0, 0, 0};
                wrong += p.r != want.r || p.g != want.g || p.b != want.b || p.a != want.a;
            }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

} // namespace tx::test
