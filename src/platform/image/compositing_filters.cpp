// Compositing filters on premultiplied pixels: "inputImage" is the layer on top,
// "inputBackgroundImage" the picture beneath it.
#include "platform/image/dissolve_node.h"
#include "platform/image/filter_registry.h"
#include "platform/image/pointwise.h"

#include <algorithm>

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

// The mask's green value m (of its premultiplied pixel) mixes the background (m = 0) into the
// image (m = 1); outside the mask's extent m is 0.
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
    return Image(std::make_shared<PointNode>(extent, std::vector<NodePtr> {s.node(), bg.node(), m.node()},
        [](const float* const* rows, float* o, int n, int, int) {
            const float* a = rows[0];
            const float* b = rows[1];
            const float* mk = rows[2];
            for (int i = 0; i < n * 4; i += 4) {
                const float w = mk[i + 1];
                const float v = 1.0f - w;
                for (int c = 0; c < 4; ++c)
                    o[i + c] = a[i + c] * w + b[i + c] * v;
            }
        }));
}

// From the input (time 0) to the target (time 1); exact at both ends.
Image dissolveTransition(const FilterParams& p)
{
    const Image s = p.image("inputImage"), t = p.image("inputTargetImage");
    if (s.isNull() || t.isNull())
        return {};
    const double time = std::clamp(p.number("inputTime", 0), 0.0, 1.0);
    if (time == 0)
        return s.cropped(s.extent().united(t.extent()));
    if (time == 1)
        return t.cropped(s.extent().united(t.extent()));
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
