#include "platform/image/image.h"

#include "platform/image/cpu_pick.h"
#include "platform/image/filter.h"
#include "platform/image/image_nodes.h"
#include "platform/image/pixel4.h"

#include <QImage>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tx {

namespace {
// One colour without end, which says so to a render.
class ColourNode : public PointNode {
public:
    explicit ColourNode(const Pixel& px)
        : PointNode(ImageRect::infinite(), {},
            [px](const float* const*, float* o, int n, int, int) {
                for (int i = 0; i < n; ++i, o += 4) {
                    o[0] = px.r;
                    o[1] = px.g;
                    o[2] = px.b;
                    o[3] = px.a;
                }
            })
        , px_(px)
    {
    }
    std::optional<Pixel> uniformOver(const PixelRect&) const override { return px_; }

private:
    Pixel px_;
};

NodePtr makeColorNode(const ImageColor& c)
{
    return std::make_shared<ColourNode>(
        Pixel {float(c.r * c.a), float(c.g * c.a), float(c.b * c.a), float(c.a)});
}

#if defined(__x86_64__)
// The AVX2 half of allOpaque's row test: whether every alpha of the longest run of whole groups of
// eight pixels is at least 1, and how many pixels that run holds.
[[gnu::target("arch=x86-64-v3")]] bool opaqueRunV3(const float* s, int n, int& done)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    __m256 ok = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const float* p = s + std::ptrdiff_t(i) * 4;
        // Ordered comparisons: a NaN alpha fails.
        const __m256 a = _mm256_and_ps(_mm256_cmp_ps(_mm256_loadu_ps(p), one, _CMP_GE_OQ),
            _mm256_cmp_ps(_mm256_loadu_ps(p + 8), one, _CMP_GE_OQ));
        const __m256 b = _mm256_and_ps(_mm256_cmp_ps(_mm256_loadu_ps(p + 16), one, _CMP_GE_OQ),
            _mm256_cmp_ps(_mm256_loadu_ps(p + 24), one, _CMP_GE_OQ));
        ok = _mm256_and_ps(ok, _mm256_and_ps(a, b));
    }
    done = i;
    // Lanes 3 and 7 hold the alphas.
    return (_mm256_movemask_ps(ok) & 0x88) == 0x88;
}
#endif

// Whether every alpha of the tile is at least 1 (a NaN is not): whole pixels compared at once with
// the colour lanes let through, four chains side by side (eight pixels a step with AVX2), a row
// that fails ending the scan.
bool allOpaque(const TileView& t)
{
    const int n = t.rect.width;
    const Pixel4Mask colour = {-1, -1, -1, 0};
    for (int y = t.rect.y; y < t.rect.maxY(); ++y) {
        const float* s = t.row(y);
        int i = 0;
#if defined(__x86_64__)
        if (hasX86_64V3() && !opaqueRunV3(s, n, i))
            return false;
#endif
        Pixel4Mask ok[4] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}};
        for (; i + 4 <= n; i += 4)
            for (int k = 0; k < 4; ++k)
                ok[k] &= (loadPixel(s + std::ptrdiff_t(i + k) * 4) >= splatPixel(1.0f)) | colour;
        for (; i < n; ++i)
            ok[0] &= (loadPixel(s + std::ptrdiff_t(i) * 4) >= splatPixel(1.0f)) | colour;
        if (!(ok[0] & ok[1] & ok[2] & ok[3])[3])
            return false;
    }
    return true;
}

// Two pixels side by side.
using OverPair = float __attribute__((vector_size(32)));

// Two pixels of the layer `top` over `below`: top + below × (1 − top's alpha), into below.
// (Vectors by reference: by value, a 256-bit vector would change the plain build's calling
// convention.)
[[gnu::always_inline]] inline void pairOver(const OverPair& top, OverPair& below)
{
    below = top + below * (1.0f - __builtin_shufflevector(top, top, 3, 3, 3, 3, 7, 7, 7, 7));
}

// n pixels of the layer t drawn over o in place: o = t + o × (1 − t's alpha). Two pixels a step,
// built for AVX2 too.
[[gnu::always_inline]] inline void layerOverBody(const float* t, float* o, int n)
{
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        OverPair top, below;
        std::memcpy(&top, t + std::ptrdiff_t(i) * 4, sizeof top);
        std::memcpy(&below, o + std::ptrdiff_t(i) * 4, sizeof below);
        pairOver(top, below);
        std::memcpy(o + std::ptrdiff_t(i) * 4, &below, sizeof below);
    }
    for (; i < n; ++i) {
        const float* s = t + std::ptrdiff_t(i) * 4;
        float* d = o + std::ptrdiff_t(i) * 4;
        const float k = 1.0f - s[3];
        for (int c = 0; c < 4; ++c)
            d[c] = s[c] + d[c] * k;
    }
}

// n pixels of the picture b drawn under o in place: o = o + b × (1 − o's alpha). The same steps.
[[gnu::always_inline]] inline void pictureUnderBody(float* o, const float* b, int n)
{
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        OverPair top, below;
        std::memcpy(&top, o + std::ptrdiff_t(i) * 4, sizeof top);
        std::memcpy(&below, b + std::ptrdiff_t(i) * 4, sizeof below);
        pairOver(top, below);
        std::memcpy(o + std::ptrdiff_t(i) * 4, &below, sizeof below);
    }
    for (; i < n; ++i) {
        float* d = o + std::ptrdiff_t(i) * 4;
        const float* s = b + std::ptrdiff_t(i) * 4;
        const float k = 1.0f - d[3];
        for (int c = 0; c < 4; ++c)
            d[c] = d[c] + s[c] * k;
    }
}

// Source-over that skips the picture below wherever the layer on top covers a whole tile
// opaquely (a full-frame video layer hides everything beneath it), and the layer wherever it does
// not reach.
class SourceOverNode : public ImageNode {
public:
    SourceOverNode(const Image& top, const Image& below)
        : ImageNode(top.extent().united(below.extent()), {top.node(), below.node()})
    {
    }

    std::optional<Backdrop> backdrop(const PixelRect& r) const override;

    // Where the layer holds its pixels over r and covers all of them opaquely, they are the
    // composite's own: read in place rather than copied (a blurred frame over the background).
    std::optional<TileView> held(EvalContext& ctx, const PixelRect& r) const override
    {
        if (r.isEmpty() || !inputs()[0]->bounds().contains(r))
            return std::nullopt;
        const std::optional<TileView> top = inputs()[0]->held(ctx, r);
        if (top && (inputs()[0]->opaqueOver(r) || allOpaque(*top)))
            return top;
        return std::nullopt;
    }

    bool opaqueOver(const PixelRect& r) const override
    {
        return inputs()[0]->bounds().contains(r) && inputs()[0]->opaqueOver(r);
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        const PixelRect r = out.rect.intersected(inputs()[0]->bounds());
        if (!(r == out.rect)) {
            // The layer covers part of this tile at most: the picture below, then the layer drawn
            // over its own bounds only (a small picture in picture costs its own area).
            ctx.evaluateInto(*inputs()[1], out);
            if (r.isEmpty())
                return;
            const TileView s = ctx.input(*inputs()[0], r);
            for (int y = r.y; y < r.maxY(); ++y)
                picked<layerOverBody>(s.row(y), out.at(r.x, y), r.width);
            return;
        }
        ctx.evaluateInto(*inputs()[0], out);
        const int n = out.rect.width;
        if (inputs()[0]->opaqueOver(out.rect) || allOpaque(out))
            return;
        const TileView d = ctx.input(*inputs()[1], out.rect);
        for (int y = out.rect.y; y < out.rect.maxY(); ++y)
            picked<pictureUnderBody>(out.row(y), d.row(y), n);
    }
};

std::optional<ImageNode::Backdrop> SourceOverNode::backdrop(const PixelRect& r) const
{
    // An opaque picture laid over anything hides it: the layer's own backdrop holds (a retouched
    // frame over the project's background).
    if (std::optional<Backdrop> top = inputs()[0]->backdrop(r))
        return top;
    std::optional<Backdrop> b = inputs()[1]->backdrop(r);
    if (b) // the layer changes nothing where it does not reach
        b->changed = b->changed.united(r.intersected(inputs()[0]->bounds()));
    return b;
}

NodePtr makeSourceOverNode(const Image& top, const Image& below)
{
    return std::make_shared<SourceOverNode>(top, below);
}

// The transform that stands a picture of size w × h upright for an EXIF orientation, in
// coordinates relative to the picture's origin (y up).
AffineTransform orientation(int o, double w, double h)
{
    switch (o) {
    case 2:
        return {-1, 0, 0, 1, w, 0}; // mirrored left to right
    case 3:
        return {-1, 0, 0, -1, w, h}; // turned half way
    case 4:
        return {1, 0, 0, -1, 0, h}; // mirrored top to bottom
    case 5:
        return {0, -1, -1, 0, h, w}; // mirrored along the main diagonal
    case 6:
        return {0, -1, 1, 0, 0, w}; // stored a quarter turn anticlockwise of upright
    case 7:
        return {0, 1, 1, 0, 0, 0}; // mirrored along the other diagonal
    case 8:
        return {0, 1, -1, 0, h, 0}; // stored a quarter turn clockwise of upright
    default:
        return {};
    }
}
} // namespace

bool isSourceOverNode(const ImageNode& node)
{
    return dynamic_cast<const SourceOverNode*>(&node) != nullptr;
}

Image Image::color(const ImageColor& c)
{
    return Image(makeColorNode(c));
}

Image Image::empty()
{
    return color(ImageColor::clear()).cropped(ImageRect::null());
}

Image Image::fromBgra(const std::uint8_t* data, int width, int height, int bytesPerRow)
{
    if (!data || width <= 0 || height <= 0)
        return empty();
    auto copy = std::shared_ptr<std::uint8_t[]>(new std::uint8_t[std::size_t(width) * height * 4]);
    for (int j = 0; j < height; ++j)
        std::memcpy(copy.get() + std::size_t(j) * width * 4, data + std::ptrdiff_t(j) * bytesPerRow,
            std::size_t(width) * 4);
    const std::uint8_t* p = copy.get();
    return fromBgra(std::shared_ptr<const void>(copy, p), p, width, height, width * 4);
}

Image Image::fromBgra(std::shared_ptr<const void> owner, const std::uint8_t* data, int width, int height,
    int bytesPerRow, bool opaque)
{
    if (!data || width <= 0 || height <= 0)
        return empty();
    return Image(makeBgraNode(std::move(owner), data, width, height, bytesPerRow, opaque));
}

Image Image::fromDecodedFrame(std::shared_ptr<const void> owner, const std::uint8_t* data, int width,
    int height, int bytesPerRow, bool opaque, std::function<void()> makeBytes, std::optional<YuvSource> yuv)
{
    if (!data || width <= 0 || height <= 0)
        return empty();
    return Image(
        makeBgraNode(std::move(owner), data, width, height, bytesPerRow, opaque, std::move(makeBytes), yuv));
}

Image Image::fromQImage(const QImage& picture)
{
    if (picture.isNull())
        return empty();
    // ARGB32_Premultiplied is B, G, R, A in memory on little-endian machines.
    auto held = std::make_shared<QImage>(picture.format() == QImage::Format_ARGB32_Premultiplied
            ? picture
            : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    const std::uint8_t* bits = held->constBits();
    return fromBgra(std::shared_ptr<const void>(held, bits), bits, held->width(), held->height(),
        int(held->bytesPerLine()));
}

ImageRect Image::extent() const
{
    return node_ ? node_->extent() : ImageRect::null();
}

Image Image::cropped(const ImageRect& r) const
{
    if (!node_)
        return *this;
    const ImageRect e = extent();
    if (!e.isInfinite() && !r.isInfinite() && !e.isEmpty() && e.intersected(r) == e)
        return *this;
    return Image(makeCropNode(node_, r));
}

Image Image::clampedToExtent() const
{
    if (!node_ || extent().isEmpty() || extent().isInfinite() || node_->bounds().isEmpty())
        return *this;
    return Image(makeClampNode(node_));
}

Image Image::transformed(const AffineTransform& t) const
{
    if (!node_ || t.isIdentity())
        return *this;
    if (!t.isInvertible())
        return empty();
    if (extent().isEmpty())
        return *this;
    // Consecutive maps are sampled once, as their product: a picture fitted to the frame and then
    // scaled down is resampled once and costs only the area it covers, not the whole fitted frame.
    // A crop between them (the fit's hard edges) moves outside when the map keeps rectangles.
    if (auto inner = transformParts(*node_))
        return Image(inner->first).transformed(inner->second.concatenating(t));
    if (t.b == 0 && t.c == 0 && isCropNode(*node_))
        if (auto inner = transformParts(*node_->inputs()[0]))
            return Image(inner->first)
                .transformed(inner->second.concatenating(t))
                .cropped(t.mapRect(extent()));
    return Image(makeTransformNode(node_, t));
}

Image Image::compositedOver(const Image& background) const
{
    if (!node_)
        return background;
    if (!background.node_)
        return *this;
    return Image(makeSourceOverNode(*this, background));
}

Image Image::oriented(int o) const
{
    const ImageRect e = extent();
    if (!node_ || o < 2 || o > 8 || e.isEmpty() || e.isInfinite())
        return *this;
    const AffineTransform t = AffineTransform::translation(-e.x, -e.y)
                                  .concatenating(orientation(o, e.width, e.height))
                                  .translatedBy(e.x, e.y);
    return transformed(t);
}

Image Image::applyingFilter(std::string_view name, const FilterParams& params) const
{
    FilterParams all = params;
    all.set("inputImage", *this);
    const Image out = Filter::apply(name, all);
    return out.isNull() ? *this : out;
}

Image Image::applyingFilter(std::string_view name) const
{
    return applyingFilter(name, FilterParams {});
}

Image Image::applyingGaussianBlur(double sigma) const
{
    if (!node_ || !(sigma > 0) || extent().isEmpty())
        return *this;
    return Image(makeGaussianBlurNode(node_, sigma));
}

Image Image::materialized() const
{
    if (!node_ || extent().isEmpty() || extent().isInfinite() || node_->bounds().isEmpty())
        return *this;
    return Image(makeMaterializedNode(node_));
}

} // namespace tx
