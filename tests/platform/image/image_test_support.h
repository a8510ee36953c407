// Helpers for the image layer's tests: small synthetic pictures and pixel reads.
#pragma once

#include "platform/image/image.h"
#include "platform/image/image_renderer.h"
#include "platform/image/pixel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace tx::test {

// A width × height BGRA picture; fn(x, y) gives the premultiplied R, G, B, A bytes of working-space
// pixel (x, y) (y up).
struct Rgba8 {
    std::uint8_t r, g, b, a;
};
inline Image bgraImage(int width, int height, const std::function<Rgba8(int, int)>& fn)
{
    std::vector<std::uint8_t> bytes(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba8 p = fn(x, y);
            std::uint8_t* o = bytes.data() + (std::size_t(height - 1 - y) * width + x) * 4;
            o[0] = p.b;
            o[1] = p.g;
            o[2] = p.r;
            o[3] = p.a;
        }
    return Image::fromBgra(bytes.data(), width, height, width * 4);
}

// The working value of one pixel.
inline Pixel pixelAt(const Image& image, int x, int y)
{
    return ImageRenderer().renderPixels(image, {x, y, 1, 1})[0];
}

// Working values of rect, indexed by working-space (x, y).
struct PixelGrid {
    PixelRect rect;
    std::vector<Pixel> px;
    const Pixel& at(int x, int y) const
    {
        return px[std::size_t(rect.maxY() - 1 - y) * std::size_t(rect.width) + std::size_t(x - rect.x)];
    }
};
inline PixelGrid renderGrid(const Image& image, const PixelRect& rect)
{
    return {rect, ImageRenderer().renderPixels(image, rect)};
}

// The largest difference of any channel of any pixel between two grids of one rect.
inline float worstDifference(const PixelGrid& a, const PixelGrid& b)
{
    float worst = 0;
    for (std::size_t i = 0; i < a.px.size(); ++i)
        worst = std::max({worst, std::abs(a.px[i].r - b.px[i].r), std::abs(a.px[i].g - b.px[i].g),
            std::abs(a.px[i].b - b.px[i].b), std::abs(a.px[i].a - b.px[i].a)});
    return worst;
}

} // namespace tx::test
