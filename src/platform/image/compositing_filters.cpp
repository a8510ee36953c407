// Compositing filters on premultiplied pixels: "inputImage" is the layer on top,
// "inputBackgroundImage" the picture beneath it.
#include "platform/image/bgra_node.h"
#include "platform/image/dissolve_node.h"
#include "platform/image/filter_registry.h"
#include "platform/image/kept_coverage_node.h"
#include "platform/image/pointwise.h"

#include <algorithm>
#include <vector>

namespace tx {

namespace {
Image sourceOver(const FilterParams& p)
{
    const Image s = p.image("inputImage"), d = p.image("inputBackgroundImage");
    if (s.isNull() || d.isNull())
        return {};
    return s.compositedOver(d);
}

// Component-wise product, alpha included: transparent wherever either side is.
Image multiplyCompositing(const FilterParams& p)
{
    const Image s = p.image("inputImage"), d = p.image("inputBackgroundImage");
    if (s.isNull() || d.isNull())
        return {};
    return combinePremultiplied(
        s, d, s.extent().intersected(d.extent()), [](const float* a, const float* b, float* o) {
            for (int c = 0; c < 4; ++c)
                o[c] = a[c] * b[c];
        });
}

// Colours add (unclamped, so light can build up); alpha is the union of both coverages so that
// the result stays a valid layer for the steps after it.
Image additionCompositing(const FilterParams& p)
{
    const Image s = p.image("inputImage"), d = p.image("inputBackgroundImage");
    if (s.isNull() || d.isNull())
        return {};
    return combinePremultiplied(
        s, d, s.extent().united(d.extent()), [](const float* a, const float* b, float* o) {
            o[0] = a[0] + b[0];
            o[1] = a[1] + b[1];
            o[2] = a[2] + b[2];
            o[3] = a[3] + b[3] - a[3] * b[3];
        });
}

// "CIBlendWithMask": the mask's green value w (of its premultiplied pixel) mixes the background
// (w = 0) into the image (w = 1); outside the mask's extent w is 0. A mask kept across renders
// (CoverageCache) is read in place, one value per pixel.
class BlendWithMaskNode : public ImageNode {
public:
    BlendWithMaskNode(const ImageRect& extent, NodePtr image, NodePtr background, NodePtr mask)
        : ImageNode(extent, {std::move(image), std::move(background), std::move(mask)})
    {
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        const auto* kept = dynamic_cast<const KeptCoverageNode*>(inputs()[2].get());
        std::optional<CoverageView> w;
        if (kept && kept->bounds().contains(out.rect))
            w = kept->green(ctx, out.rect);
        if (!w) {
            const TileView a = ctx.input(*inputs()[0], out.rect);
            const TileView b = ctx.input(*inputs()[1], out.rect);
            const TileView m = ctx.input(*inputs()[2], out.rect);
            for (int y = out.rect.y; y < out.rect.maxY(); ++y)
                mix(a.row(y), b.row(y), m.row(y) + 1, 4, out.row(y), out.rect.width);
            return;
        }
        const ImageNode& background = *inputs()[1];
        const bool noBackground = out.rect.intersected(background.bounds()).isEmpty();
        const TileView b = noBackground ? TileView {} : ctx.input(background, out.rect);
        // The image's bytes converted row by row as they are read, when it is a picture's bytes.
        const auto* bgra = dynamic_cast<const BgraNode*>(inputs()[0].get());
        const bool rows = bgra && bgra->bounds().contains(out.rect);
        const TileView a = rows ? TileView {} : ctx.input(*inputs()[0], out.rect);
        thread_local std::vector<float> row;
        if (rows)
            row.resize(std::size_t(out.rect.width) * 4);
        for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
            const float* ar = a.data ? a.row(y) : row.data();
            if (rows) {
                if (y + 1 < out.rect.maxY())
                    bgra->fetchRow(out.rect.x, y + 1, out.rect.width);
                bgra->readRow(out.rect.x, y, out.rect.width, row.data());
            }
            const float* wr = w->at(out.rect.x, y);
            float* o = out.row(y);
            if (noBackground) {
                // A clear background adds nothing: the image weighed by the mask.
                for (int i = 0; i < out.rect.width; ++i)
                    for (int c = 0; c < 4; ++c)
                        o[4 * i + c] = ar[4 * i + c] * wr[i];
            } else {
                mix(ar, b.row(y), wr, 1, o, out.rect.width);
            }
        }
    }

private:
    // n pixels of a over b by the weights w, `step` floats apart.
    static void mix(const float* a, const float* b, const float* w, int step, float* o, int n)
    {
        for (int i = 0; i < n; ++i) {
            const float wi = w[std::ptrdiff_t(i) * step];
            const float v = 1.0f - wi;
            for (int c = 0; c < 4; ++c)
                o[4 * i + c] = a[4 * i + c] * wi + b[4 * i + c] * v;
        }
    }
};

Image blendWithMask(const FilterParams& p)
{
    const Image s = p.image("inputImage"), d = p.image("inputBackgroundImage");
    const Image m = p.image("inputMaskImage");
    if (s.isNull())
        return {};
    const Image bg = d.isNull() ? Image::empty() : d;
    if (m.isNull())
        return bg;
    const ImageRect extent = s.extent().intersected(m.extent()).united(bg.extent());
    return Image(std::make_shared<BlendWithMaskNode>(extent, s.node(), bg.node(), m.node()));
}

// From the input (time 0) to the target (time 1); exact at both ends.
Image dissolveTransition(const FilterParams& p)
{
    const Image s = p.image("inputImage"), t = p.image("inputTargetImage");
    if (s.isNull() || t.isNull())
        return {};
    const double time = std::clamp(p.number("inputTime"), 0.0, 1.0);
    if (time == 0)
        return s.cropped(s.extent().united(t.extent()));
    if (time == 1)
        return t.cropped(s.extent().united(t.extent()));
    // An effect mixed with its own input: one pass over each row.
    if (std::optional<Image> fused = colourDissolved(s, t, time))
        return *fused;
    return Image(std::make_shared<DissolveNode>(s.extent().united(t.extent()), s.node(), t.node(), time));
}
} // namespace

DissolveNode::DissolveNode(const ImageRect& extent, NodePtr from, NodePtr to, double time)
    : PointNode(extent, {std::move(from), std::move(to)},
        [w = float(time), v = float(1 - time)](const float* const* rows, float* o, int n, int, int) {
            const float* a = rows[0];
            const float* b = rows[1];
            for (int i = 0; i < n * 4; ++i)
                o[i] = a[i] * v + b[i] * w;
        })
    , time_(time)
{
}

void addCompositingFilters(std::vector<FilterEntry>& t)
{
    t.push_back({"CISourceOverCompositing", sourceOver});
    t.push_back({"CIMultiplyCompositing", multiplyCompositing});
    t.push_back({"CIAdditionCompositing", additionCompositing});
    t.push_back({"CIBlendWithMask", blendWithMask});
    t.push_back({"CIDissolveTransition", dissolveTransition});
}

} // namespace tx
