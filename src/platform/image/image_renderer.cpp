#include "platform/image/image_renderer.h"

#include "platform/image/bgra_node.h"
#include "platform/image/colour_chain.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/float_buffer_pool.h"
#include "platform/image/image_nodes.h"
#include "platform/image/pixel_convert.h"
#include "platform/image/render_job.h"
#include "platform/image/work_pool.h"

#include <QImage>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tx {

namespace {

// Rows of a picture's bytes taken a band at a time by the work pool's threads.
constexpr int kChainBandRows = 16;

// Every pixel of rect computed tile by tile on the work pool.
void renderNodeTiles(WorkPool& pool, FloatBufferPool& buffers, const ImageNode& node, const PixelRect& rect,
    std::uint8_t* bgra, int bytesPerRow)
{
    RenderJob job(pool, buffers);
    job.run(node, rect, [&](const TileView& t) {
        for (int y = t.rect.y; y < t.rect.maxY(); ++y) {
            std::uint8_t* o = bgra + std::ptrdiff_t(rect.maxY() - 1 - y) * bytesPerRow
                + std::ptrdiff_t(t.rect.x - rect.x) * 4;
            floatsToBgra(t.row(y), o, t.rect.width);
        }
    });
}

// The pixels of rect outside `inside` (which lies within it) set to one pixel's bytes, in bands of
// rows over the work pool.
void fillAround(WorkPool& pool, const PixelRect& rect, const PixelRect& inside, const Pixel& value,
    std::uint8_t* bgra, int bytesPerRow)
{
    std::uint8_t bytes[4];
    floatsToBgra(&value.r, bytes, 1);
    std::uint32_t word;
    std::memcpy(&word, bytes, 4);
    const auto fill = [word](std::uint8_t* o, int n) {
        auto* p = reinterpret_cast<std::uint32_t*>(o);
        int i = 0;
#if defined(__SSE2__)
        // Streamed past the caches: the bars are not read again until the frame is encoded, and a
        // frame's worth of them would only push out what is.
        for (; i < n && (reinterpret_cast<std::uintptr_t>(p + i) & 15) != 0; ++i)
            p[i] = word;
        const __m128i four = _mm_set1_epi32(int(word));
        for (; i + 4 <= n; i += 4)
            _mm_stream_si128(reinterpret_cast<__m128i*>(p + i), four);
#endif
        std::fill(p + i, p + n, word);
    };
    pool.parallelFor((rect.height + kChainBandRows - 1) / kChainBandRows, [&](int band) {
        const int y0 = rect.y + band * kChainBandRows, y1 = std::min(y0 + kChainBandRows, rect.maxY());
        for (int y = y0; y < y1; ++y) {
            std::uint8_t* o = bgra + std::ptrdiff_t(rect.maxY() - 1 - y) * bytesPerRow;
            if (y < inside.y || y >= inside.maxY()) {
                fill(o, rect.width);
                continue;
            }
            fill(o, inside.x - rect.x);
            fill(o + std::ptrdiff_t(inside.maxX() - rect.x) * 4, rect.maxX() - inside.maxX());
        }
#if defined(__SSE2__)
        _mm_sfence(); // the streamed stores are seen before the band is said to be done
#endif
    });
}

// The same, where a colour chain at the top (a look over a clip), or laid over a picture below
// it, covers rect: the chain draws its blocks straight into the bytes, from its input's tiles or,
// over a decoded picture, from the picture's bytes a band of rows at a time. Over a picture below,
// a pixel of alpha exactly 1 shows as the chain makes it; a band or tile where the chain leaves any
// other alpha is drawn again whole, composite and all. A chain that covers part of rect over one
// colour that covers all of it (a letterboxed clip under a look, over the background) draws its
// part so, and the rest is that colour, as the composite leaves it where nothing lies over it.
// False when no chain covers rect so.
bool renderChainBytes(WorkPool& pool, FloatBufferPool& buffers, const ImageNode& node, const PixelRect& rect,
    std::uint8_t* bgra, int bytesPerRow)
{
    const bool over = isSourceOverNode(node);
    const ImageNode& top = over ? *node.inputs()[0] : node;
    PixelRect area = rect;
    std::optional<Pixel> around;
    if (!top.bounds().contains(rect)) {
        if (!over || !(around = node.inputs()[1]->uniformOver(rect)))
            return false;
        area = top.bounds().intersected(rect);
    }
    const std::optional<ColourChainToBytes> chain = colourChainToBytes(top);
    if (!chain)
        return false;
    if (around)
        fillAround(pool, rect, area, *around, bgra, bytesPerRow);
    if (area.isEmpty())
        return true;
    const auto out = [&](int x, int y) {
        return bgra + std::ptrdiff_t(rect.maxY() - 1 - y) * bytesPerRow + std::ptrdiff_t(x - rect.x) * 4;
    };
    std::mutex lock;
    std::vector<PixelRect> again; // drawn again through the composite
    const auto redraw = [&](const PixelRect& r) {
        const std::lock_guard guard(lock);
        again.push_back(r);
    };
    if (const auto* picture = dynamic_cast<const BgraNode*>(chain->input.get());
        picture && picture->bounds().contains(area)) {
        pool.parallelFor((area.height + kChainBandRows - 1) / kChainBandRows, [&](int band) {
            const int y0 = area.y + band * kChainBandRows, y1 = std::min(y0 + kChainBandRows, area.maxY());
            bool opaque = true;
            for (int y = y0; y < y1; ++y)
                opaque
                    &= chain->fromBytes(picture->pixelAt(area.x, y), out(area.x, y), area.width, area.x, y);
            if (over && !opaque)
                redraw({area.x, y0, area.width, y1 - y0});
        });
    } else {
        RenderJob job(pool, buffers);
        job.run(*chain->input, area, [&](const TileView& t) {
            bool opaque = true;
            for (int y = t.rect.y; y < t.rect.maxY(); ++y)
                opaque &= chain->fromValues(t.row(y), out(t.rect.x, y), t.rect.width, t.rect.x, y);
            if (over && !opaque)
                redraw(t.rect);
        });
    }
    for (const PixelRect& r : again)
        renderNodeTiles(pool, buffers, node, r, out(r.x, r.maxY() - 1), bytesPerRow);
    return true;
}

void renderTiles(WorkPool& pool, FloatBufferPool& buffers, const ImageNode& node, const PixelRect& rect,
    std::uint8_t* bgra, int bytesPerRow)
{
    if (!renderChainBytes(pool, buffers, node, rect, bgra, bytesPerRow))
        renderNodeTiles(pool, buffers, node, rect, bgra, bytesPerRow);
}

#if defined(__x86_64__)
// n bytes copied 128 a step, for processors with AVX2; returns how many (the caller copies the
// rest).
[[gnu::target("arch=x86-64-v3")]] std::size_t copyBytesV3(
    std::uint8_t* d, const std::uint8_t* s, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 128 <= n; i += 128) {
        __m256i v[4];
        for (int k = 0; k < 4; ++k)
            v[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 32 * std::size_t(k)));
        for (int k = 0; k < 4; ++k)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 32 * std::size_t(k)), v[k]);
    }
    return i;
}
#endif

// The bytes of n pixels of a picture's row. Vector loads and stores where the processor has them:
// the C library copies runs of a few kilobytes with a string instruction, which on some processors
// copies a frame's rows several times slower.
void copyPixels(std::uint8_t* d, const std::uint8_t* s, int n)
{
    const auto bytes = std::size_t(n) * 4;
    std::size_t done = 0;
#if defined(__x86_64__)
    if (hasX86_64V3())
        done = copyBytesV3(d, s, bytes);
#endif
    std::memcpy(d + done, s + done, bytes - done);
}

void clearRows(const PixelRect& rect, std::uint8_t* bgra, int bytesPerRow)
{
    for (int j = 0; j < rect.height; ++j)
        std::memset(bgra + std::ptrdiff_t(j) * bytesPerRow, 0, std::size_t(rect.width) * 4);
}

// Runs a render, telling whether it was met. A region too large, memory running out or a
// container asked for more than it can hold all end here, on the thread that asked for the render.
template <class Fn> bool met(Fn&& fn)
{
    try {
        fn();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

} // namespace

ImageRenderer::ImageRenderer()
    : ImageRenderer(WorkPool::shared(), FloatBufferPool::shared())
{
}

ImageRenderer::ImageRenderer(WorkPool& pool, FloatBufferPool& buffers)
    : pool_(pool)
    , buffers_(buffers)
{
}

bool ImageRenderer::render(
    const Image& image, const PixelRect& rect, std::uint8_t* bgra, int bytesPerRow) const
{
    if (rect.isEmpty())
        return true;
    if (image.isNull()) {
        clearRows(rect, bgra, bytesPerRow);
        return true;
    }
    const bool ok = met([&] {
        // Over an opaque picture that shows unchanged around a smaller layer (a title or a picture
        // in picture over a full-frame video), its bytes are copied around the layer's part and only
        // that part computed.
        if (const auto b = image.node()->backdrop(rect); b && !(b->changed == rect)) {
            const PixelRect& c = b->changed;
            for (int y = rect.y; y < rect.maxY(); ++y) {
                std::uint8_t* o = bgra + std::ptrdiff_t(rect.maxY() - 1 - y) * bytesPerRow;
                const std::uint8_t* from = b->picture->pixelAt(rect.x, y);
                if (c.isEmpty() || y < c.y || y >= c.maxY()) {
                    copyPixels(o, from, rect.width);
                    continue;
                }
                const int left = std::clamp(c.x - rect.x, 0, rect.width),
                          right = std::clamp(c.maxX() - rect.x, left, rect.width);
                copyPixels(o, from, left);
                copyPixels(
                    o + std::ptrdiff_t(right) * 4, from + std::ptrdiff_t(right) * 4, rect.width - right);
            }
            if (!c.isEmpty())
                renderTiles(pool_, buffers_, *image.node(), c,
                    bgra + std::ptrdiff_t(rect.maxY() - c.maxY()) * bytesPerRow
                        + std::ptrdiff_t(c.x - rect.x) * 4,
                    bytesPerRow);
            return;
        }
        renderTiles(pool_, buffers_, *image.node(), rect, bgra, bytesPerRow);
    });
    if (!ok)
        clearRows(rect, bgra, bytesPerRow);
    return ok;
}

QImage ImageRenderer::renderToQImage(const Image& image, const PixelRect& rect) const
{
    QImage out(std::max(rect.width, 0), std::max(rect.height, 0), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    render(image, rect, out.bits(), int(out.bytesPerLine()));
    return out;
}

std::optional<std::vector<Pixel>> ImageRenderer::tryRenderPixels(
    const Image& image, const PixelRect& rect) const
{
    std::vector<Pixel> out;
    const bool ok = met([&] {
        out.resize(std::size_t(std::max<std::int64_t>(rect.area(), 0)));
        if (rect.isEmpty() || image.isNull())
            return;
        RenderJob job(pool_, buffers_);
        job.run(*image.node(), rect, [&](const TileView& t) {
            for (int y = t.rect.y; y < t.rect.maxY(); ++y) {
                Pixel* o
                    = out.data() + std::ptrdiff_t(rect.maxY() - 1 - y) * rect.width + (t.rect.x - rect.x);
                std::memcpy(static_cast<void*>(o), t.row(y), std::size_t(t.rect.width) * 16);
            }
        });
    });
    if (!ok)
        return std::nullopt;
    return out;
}

std::vector<Pixel> ImageRenderer::renderPixels(const Image& image, const PixelRect& rect) const
{
    if (std::optional<std::vector<Pixel>> px = tryRenderPixels(image, rect))
        return std::move(*px);
    return std::vector<Pixel>(std::size_t(std::max<std::int64_t>(rect.area(), 0)));
}

} // namespace tx
