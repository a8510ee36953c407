// Turns an Image recipe into pixels: the stand-in for a Core Image context. Computes only what
// each step needs for the asked rectangle, evaluates it in tiles on the shared work pool, and
// writes 8-bit premultiplied BGRA (the only place values are clamped). Stateless between calls
// and safe to call from several render threads at once. A render that cannot be met (a step needs
// a region too large to hold, or memory runs out) never throws: its rectangle comes out
// transparent and render() says so.
#pragma once

#include "platform/image/image.h"
#include "platform/image/pixel.h"
#include "platform/image/pixel_rect.h"
#include "platform/image/yuv420_rows.h"

#include <cstdint>
#include <optional>
#include <vector>

class QImage;

namespace tx {

class FloatBufferPool;
class WorkPool;

class ImageRenderer {
public:
    ImageRenderer();
    ImageRenderer(WorkPool& pool, FloatBufferPool& buffers);

    // Renders rect (working space, y up) into BGRA rows, the top row of rect first. Values are
    // clamped to 0…1 and rounded to the nearest 8-bit step. A null image renders transparent.
    // False when the render could not be met; rect is then transparent.
    bool render(const Image& image, const PixelRect& rect, std::uint8_t* bgra, int bytesPerRow) const;
    // The same rectangle written as an encoder's 8-bit 4:2:0 limited-range planes in `matrix`
    // (planes[k] holding the rows of rect, yuv420_rows.h), read as over black as the conversion
    // of the BGRA render reads it: a colour chain (a look) writes the planes from its values, with
    // no 8-bit RGB between them; anything else from the working values the BGRA render would round.
    // Every plane sample of rect is written; false when the render could not be met (the planes
    // are then black).
    bool renderYuv420(
        const Image& image, const PixelRect& rect, YuvMatrix matrix, const Yuv420Planes& planes) const;
    // The same into a new ARGB32_Premultiplied picture of rect's size.
    QImage renderToQImage(const Image& image, const PixelRect& rect) const;
    // The working values, unclamped, top row first; none when the render could not be met.
    std::optional<std::vector<Pixel>> tryRenderPixels(const Image& image, const PixelRect& rect) const;
    // The same, all transparent when the render could not be met.
    std::vector<Pixel> renderPixels(const Image& image, const PixelRect& rect) const;

private:
    WorkPool& pool_;
    FloatBufferPool& buffers_;
};

} // namespace tx
