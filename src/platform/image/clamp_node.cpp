// Clamping to the extent: every pixel outside repeats the nearest edge pixel, without end.
#include "platform/image/image_nodes.h"

#include <algorithm>
#include <cstring>

namespace tx {

namespace {
// Extends an input image without bound by repeating its edge pixels. The source rectangle is fixed
// at construction, and nearestPart turns a requested rectangle into the part of the source it
// draws on, for the input request, the opacity test and evaluation alike.
class ClampNode : public ImageNode {
public:
    // The input is copied into the base's list, not moved, because src_ reads its bounds
    // afterwards.
    explicit ClampNode(NodePtr input)
        : ImageNode(ImageRect::infinite(), {input})
        , src_(input->bounds())
    {
    }

    const PixelRect& source() const { return src_; }

    PixelRect inputRoi(std::size_t, const PixelRect& out) const override { return nearestPart(out, src_); }

    // Over the source itself the pixels are the input's.
    std::optional<TileView> held(EvalContext& ctx, const PixelRect& r) const override
    {
        return src_.contains(r) ? inputs()[0]->held(ctx, r) : std::nullopt;
    }

    // Every pixel repeats one of the source's nearest part.
    bool opaqueOver(const PixelRect& r) const override
    {
        return !src_.isEmpty() && !r.isEmpty() && inputs()[0]->opaqueOver(inputRoi(0, r));
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        const PixelRect roi = inputRoi(0, out.rect);
        // A request wholly within the source needs no repeats, so the input renders straight into
        // the output.
        if (roi.contains(out.rect)) {
            ctx.evaluateInto(*inputs()[0], out);
            return;
        }
        const TileView in = ctx.input(*inputs()[0], roi);
        // Columns left of, inside and right of the source.
        const int inner0 = std::max(out.rect.x, roi.x), inner1 = std::min(out.rect.maxX(), roi.maxX());
        for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
            // Clamping to roi's rows gives the same row as clamping to the source's, since roi is
            // already the nearest part.
            const int sy = std::clamp(y, roi.y, roi.maxY() - 1);
            const float* s = in.row(sy);
            float* o = out.row(y);
            const float* first = s;
            const float* last = s + std::ptrdiff_t(roi.width - 1) * 4;
            int x = out.rect.x;
            // The min with the output's right edge keeps a request wholly left of the source from
            // writing past its row.
            for (const int stop = std::min(inner0, out.rect.maxX()); x < stop; ++x, o += 4)
                std::memcpy(o, first, 16);
            // Fails when the output lies wholly to one side, where the difference would be
            // negative and become a huge byte count.
            if (inner1 > inner0) {
                std::memcpy(o, s + std::ptrdiff_t(inner0 - roi.x) * 4, std::size_t(inner1 - inner0) * 16);
                o += std::ptrdiff_t(inner1 - inner0) * 4;
                x = inner1;
            }
            for (; x < out.rect.maxX(); ++x, o += 4)
                std::memcpy(o, last, 16);
        }
    }

private:
    PixelRect src_;
};
} // namespace

NodePtr makeClampNode(NodePtr input)
{
    return std::make_shared<ClampNode>(std::move(input));
}

// ClampNode is local to this file, so callers learn the source rectangle here; other node types
// give nullopt.
std::optional<PixelRect> clampedPixels(const ImageNode& node)
{
    if (const auto* clamp = dynamic_cast<const ClampNode*>(&node))
        return clamp->source();
    return std::nullopt;
}

// For source columns 0 to 9, a request for -3 to 1 gives 0 to 1, and one for 20 to 24 gives column
// 9 alone.
PixelRect nearestPart(const PixelRect& r, const PixelRect& source)
{
    if (r.isEmpty() || source.isEmpty())
        return {};
    const int x0 = std::clamp(r.x, source.x, source.maxX() - 1);
    const int x1 = std::clamp(r.maxX() - 1, source.x, source.maxX() - 1);
    const int y0 = std::clamp(r.y, source.y, source.maxY() - 1);
    const int y1 = std::clamp(r.maxY() - 1, source.y, source.maxY() - 1);
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

} // namespace tx
