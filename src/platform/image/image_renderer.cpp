#include "platform/image/image_renderer.h"

#include "platform/image/bgra_node.h"
#include "platform/image/colour_chain.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/float_buffer_pool.h"
#include "platform/image/image_nodes.h"
#include "platform/image/image_render_parts.h"
#include "platform/image/pixel_convert.h"
#include "platform/image/render_job.h"
#include "platform/image/work_pool.h"
#include "platform/image/yuv420_rows.h"

#include <QImage>
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tx {

namespace {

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

// Where a render's rows go: pixels of a rectangle of the working space (y up), written a run of a
// row at a time, from any thread of the pool; runs of one call never overlap.
class RowTarget {
public:
    virtual ~RowTarget() = default;
    // The rectangle the target covers.
    virtual const PixelRect& rect() const = 0;
    // n pixels of row y from x on, from working values or from a picture's bytes.
    virtual void values(const float* rgba, int x, int y, int n) const = 0;
    virtual void bytes(const std::uint8_t* bgra, int x, int y, int n) const = 0;
    // The same through a colour chain, as it writes them; whether every alpha it wrote was 1.
    virtual bool chainValues(const ColourChainToBytes& c, const float* in, int x, int y, int n) const = 0;
    virtual bool chainBytes(
        const ColourChainToBytes& c, const std::uint8_t* in, int x, int y, int n) const = 0;
    // …or from a decoded picture's samples, its stored row `row`.
    virtual bool chainSamples(
        const ColourChainToBytes& c, const YuvSource& in, int row, int x, int y, int n) const = 0;
    // Row y's pixels [x, x + n) set to one pixel's value.
    virtual void fill(const Pixel& value, int x, int y, int n) const = 0;
};

// One pixel's BGRA bytes as a word, as floatsToBgra writes them.
std::uint32_t bgraWord(const Pixel& value)
{
    const float a = std::max(0.0f, std::min(value.a, 1.0f));
    const float channels[4] = {value.b, value.g, value.r, a};
    std::uint32_t word = 0;
    for (int c = 0; c < 4; ++c) {
        const float v = std::max(0.0f, std::min(channels[c], a));
        word |= std::uint32_t(std::uint8_t(int(v * 255.0f + 0.5f))) << (8 * c);
    }
    return word;
}

// 8-bit BGRA rows, the top row of the rectangle first.
class BgraTarget final : public RowTarget {
public:
    BgraTarget(const PixelRect& rect, std::uint8_t* bgra, int bytesPerRow)
        : rect_(rect)
        , bgra_(bgra)
        , bytesPerRow_(bytesPerRow)
    {
    }
    const PixelRect& rect() const override { return rect_; }
    void values(const float* rgba, int x, int y, int n) const override { floatsToBgra(rgba, at(x, y), n); }
    void bytes(const std::uint8_t* bgra, int x, int y, int n) const override
    {
        copyPixels(at(x, y), bgra, n);
    }
    bool chainValues(const ColourChainToBytes& c, const float* in, int x, int y, int n) const override
    {
        return c.fromValues(in, at(x, y), n, x, y);
    }
    bool chainBytes(const ColourChainToBytes& c, const std::uint8_t* in, int x, int y, int n) const override
    {
        return c.fromBytes(in, at(x, y), n, x, y);
    }
    bool chainSamples(
        const ColourChainToBytes& c, const YuvSource& in, int row, int x, int y, int n) const override
    {
        return c.samplesToBytes(in, row, at(x, y), n, x, y);
    }
    void fill(const Pixel& value, int x, int y, int n) const override
    {
        const std::uint32_t word = bgraWord(value);
        auto* p = reinterpret_cast<std::uint32_t*>(at(x, y));
        int i = 0;
#if defined(__SSE2__)
        // Streamed past the caches: the bars are not read again until the frame is encoded, and a
        // frame's worth of them would only push out what is.
        for (; i < n && (reinterpret_cast<std::uintptr_t>(p + i) & 15) != 0; ++i)
            p[i] = word;
        const __m128i four = _mm_set1_epi32(int(word));
        for (; i + 4 <= n; i += 4)
            _mm_stream_si128(reinterpret_cast<__m128i*>(p + i), four);
        _mm_sfence(); // the streamed stores are seen before the run is said to be done
#endif
        std::fill(p + i, p + n, word);
    }

private:
    std::uint8_t* at(int x, int y) const
    {
        return bgra_ + std::ptrdiff_t(rect_.maxY() - 1 - y) * bytesPerRow_ + std::ptrdiff_t(x - rect_.x) * 4;
    }

    PixelRect rect_;
    std::uint8_t* bgra_;
    int bytesPerRow_;
};

// Every pixel of rect computed tile by tile on the work pool.
void renderNodeTiles(WorkPool& pool, FloatBufferPool& buffers, const ImageNode& node, const PixelRect& rect,
    const RowTarget& out)
{
    RenderJob job(pool, buffers);
    job.run(node, rect, [&](const TileView& t) {
        for (int y = t.rect.y; y < t.rect.maxY(); ++y)
            out.values(t.row(y), t.rect.x, y, t.rect.width);
    });
}

// The pixels of rect outside `inside` (which lies within it) set to one pixel's value, in bands of
// rows over the work pool.
void fillAround(
    WorkPool& pool, const PixelRect& rect, const PixelRect& inside, const Pixel& value, const RowTarget& out)
{
    pool.parallelFor(
        (rect.height + render_detail::kChainBandRows - 1) / render_detail::kChainBandRows, [&](int band) {
            const int y0 = rect.y + band * render_detail::kChainBandRows,
                      y1 = std::min(y0 + render_detail::kChainBandRows, rect.maxY());
            for (int y = y0; y < y1; ++y) {
                if (inside.isEmpty() || y < inside.y || y >= inside.maxY()) {
                    out.fill(value, rect.x, y, rect.width);
                    continue;
                }
                if (inside.x > rect.x)
                    out.fill(value, rect.x, y, inside.x - rect.x);
                if (rect.maxX() > inside.maxX())
                    out.fill(value, inside.maxX(), y, rect.maxX() - inside.maxX());
            }
        });
}

// What renderNodeTiles draws, where a colour chain at the top (a look over a clip), or laid over a
// picture below it, covers rect (chainCover): the chain draws its blocks straight into the target,
// from its input's tiles or, over a decoded picture, from the picture's bytes a band of rows at a
// time. Over a picture below, a pixel of alpha exactly 1 shows as the chain makes it; a band or
// tile where the chain leaves any other alpha is drawn again whole, composite and all. A chain that covers
// part of rect over one colour that covers all of it (a letterboxed clip under a look, over the background)
// draws its part so, and the rest is that colour, as the composite leaves it where nothing lies over it.
// False when no chain covers rect so.
bool renderChain(WorkPool& pool, FloatBufferPool& buffers, const ImageNode& node, const PixelRect& rect,
    const RowTarget& out)
{
    const std::optional<render_detail::ChainCover> cover = render_detail::chainCover(node, rect);
    if (!cover)
        return false;
    const bool over = cover->over;
    const PixelRect& area = cover->area;
    const std::optional<Pixel>& around = cover->around;
    const ColourChainToBytes* chain = &cover->chain;
    if (around)
        fillAround(pool, rect, area, *around, out);
    if (area.isEmpty())
        return true;
    std::mutex lock;
    std::vector<PixelRect> again; // drawn again through the composite
    const auto redraw = [&](const PixelRect& r) {
        const std::lock_guard guard(lock);
        again.push_back(r);
    };
    if (const auto* picture = dynamic_cast<const BgraNode*>(chain->input.get());
        picture && picture->bounds().contains(area)) {
        pool.parallelFor(
            (area.height + render_detail::kChainBandRows - 1) / render_detail::kChainBandRows, [&](int band) {
                const int y0 = area.y + band * render_detail::kChainBandRows,
                          y1 = std::min(y0 + render_detail::kChainBandRows, area.maxY());
                bool opaque = true;
                const YuvSource* yuv = picture->yuv();
                for (int y = y0; y < y1; ++y)
                    opaque &= yuv
                        ? out.chainSamples(*chain, *yuv, picture->height() - 1 - y, area.x, y, area.width)
                        : out.chainBytes(*chain, picture->pixelAt(area.x, y), area.x, y, area.width);
                if (over && !opaque)
                    redraw({area.x, y0, area.width, y1 - y0});
            });
    } else {
        RenderJob job(pool, buffers);
        job.run(*chain->input, area, [&](const TileView& t) {
            bool opaque = true;
            for (int y = t.rect.y; y < t.rect.maxY(); ++y)
                opaque &= out.chainValues(*chain, t.row(y), t.rect.x, y, t.rect.width);
            if (over && !opaque)
                redraw(t.rect);
        });
    }
    for (const PixelRect& r : again)
        renderNodeTiles(pool, buffers, node, r, out);
    return true;
}

void renderTiles(WorkPool& pool, FloatBufferPool& buffers, const ImageNode& node, const PixelRect& rect,
    const RowTarget& out)
{
    if (!renderChain(pool, buffers, node, rect, out))
        renderNodeTiles(pool, buffers, node, rect, out);
}

// The whole of out's rectangle: over an opaque picture that shows unchanged around a smaller layer
// (a title or a picture in picture over a full-frame video), its bytes are taken around the layer's
// part and only that part computed.
void renderInto(WorkPool& pool, FloatBufferPool& buffers, const ImageNode& node, const RowTarget& out)
{
    const PixelRect& rect = out.rect();
    if (const auto b = node.backdrop(rect); b && !(b->changed == rect)) {
        const PixelRect& c = b->changed;
        for (int y = rect.y; y < rect.maxY(); ++y) {
            const std::uint8_t* from = b->picture->pixelAt(rect.x, y);
            if (c.isEmpty() || y < c.y || y >= c.maxY()) {
                out.bytes(from, rect.x, y, rect.width);
                continue;
            }
            const int left = std::clamp(c.x - rect.x, 0, rect.width),
                      right = std::clamp(c.maxX() - rect.x, left, rect.width);
            if (left > 0)
                out.bytes(from, rect.x, y, left);
            if (right < rect.width)
                out.bytes(from + std::ptrdiff_t(right) * 4, rect.x + right, y, rect.width - right);
        }
        if (!c.isEmpty())
            renderTiles(pool, buffers, node, c, out);
        return;
    }
    renderTiles(pool, buffers, node, rect, out);
}

void clearRows(const PixelRect& rect, std::uint8_t* bgra, int bytesPerRow)
{
    for (int j = 0; j < rect.height; ++j)
        std::memset(bgra + std::ptrdiff_t(j) * bytesPerRow, 0, std::size_t(rect.width) * 4);
}

} // namespace

namespace render_detail {

std::optional<ChainCover> chainCover(const ImageNode& node, const PixelRect& rect)
{
    const bool over = isSourceOverNode(node);
    const ImageNode& top = over ? *node.inputs()[0] : node;
    PixelRect area = rect;
    std::optional<Pixel> around;
    if (!top.bounds().contains(rect)) {
        if (!over || !(around = node.inputs()[1]->uniformOver(rect)))
            return std::nullopt;
        area = top.bounds().intersected(rect);
    }
    std::optional<ColourChainToBytes> chain = colourChainToBytes(top);
    if (!chain)
        return std::nullopt;
    return ChainCover {over, area, around, std::move(*chain)};
}

} // namespace render_detail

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
    const ImageNode& node = *image.node();
    const bool ok
        = render_detail::met([&] { renderInto(pool_, buffers_, node, BgraTarget(rect, bgra, bytesPerRow)); });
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
    const bool ok = render_detail::met([&] {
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
