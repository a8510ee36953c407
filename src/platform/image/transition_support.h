// Inside the image layer: what the transition filters share. The two pictures and the time, the
// ends of a transition, the rectangle its movement is laid out in, and the reading of pictures
// straight from their 8-bit bytes by a node that draws a transition row by row.
#pragma once

#include "platform/image/bgra_node.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/filter_params.h"
#include "platform/image/filter_registry.h"
#include "platform/image/image.h"
#include "platform/image/image_node.h"
#include "platform/image/image_nodes.h"
#include "platform/image/kernel_sampler.h"
#include "platform/image/warp_sampler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace tx::transition {

constexpr double kPi = std::numbers::pi;

struct Inputs {
    Image a, b;
    double t = 0;
    ImageRect extent; // the output's
};

// The two pictures and the time; nothing when either picture is missing.
inline std::optional<Inputs> inputsOf(const FilterParams& p)
{
    Inputs in {p.image("inputImage"), p.image("inputTargetImage"), p.number("inputTime"), {}};
    if (in.a.isNull() || in.b.isNull())
        return std::nullopt;
    in.extent = in.a.extent().united(in.b.extent());
    return in;
}

// The exact ends of the transition, or nothing in between.
inline std::optional<Image> endpoint(const Inputs& in)
{
    if (!(in.t > 0))
        return in.a.cropped(in.extent);
    if (in.t >= 1)
        return in.b.cropped(in.extent);
    return std::nullopt;
}

// The rectangle the movement is laid out in: "inputExtent" when given, else the pictures' union;
// an unbounded union falls back to a 300-pixel square at the origin.
inline ImageRect layoutRect(const FilterParams& p, const Inputs& in, bool hasExtentKey)
{
    if (hasExtentKey) {
        const ImageVector e = p.vector("inputExtent");
        const ImageRect r {e.x(), e.y(), e.z(), e.w()};
        if (e.count() == 4 && !r.isEmpty() && std::isfinite(r.width) && std::isfinite(r.height))
            return r;
    }
    if (in.extent.isEmpty() || in.extent.isInfinite())
        return {0, 0, 300, 300};
    return in.extent;
}

// Progress across a rectangle along a direction: s = 0 at its rearmost corner, `length` at its
// foremost one.
struct WipeSweep {
    double dx, dy, s0, length;

    WipeSweep(const ImageRect& r, double angle)
        : dx(std::cos(angle))
        , dy(std::sin(angle))
    {
        const std::array<double, 4> s {r.minX() * dx + r.minY() * dy, r.maxX() * dx + r.minY() * dy,
            r.minX() * dx + r.maxY() * dy, r.maxX() * dx + r.maxY() * dy};
        s0 = *std::min_element(s.begin(), s.end());
        length = std::max(*std::max_element(s.begin(), s.end()) - s0, 1e-6);
    }
    double at(double x, double y) const { return x * dx + y * dy - s0; }
};

// The longest run of a row a row function works out at once.
constexpr int kRowRun = 256;

// The sampler's pixel (x, y) (a sample at its centre), transparent outside what it holds.
inline void copyPixel(const KernelSampler& s, int x, int y, float* o)
{
    if (const float* p = s.pixel(x, y))
        std::copy(p, p + 4, o);
    else
        std::fill(o, o + 4, 0.0f);
}

// A picture read straight from its 8-bit bytes (a decoded frame, or one cropped), transparent
// outside `window`. A transition whose every output pixel comes from one place of one picture
// (the page curl, the ripple) converts only the pixels it reads that way, rather than both whole
// pictures first. Only where the processor has the byte sampler's instructions.
struct TransitionBytes {
    const BgraNode* picture = nullptr;
    PixelRect window;

    bool holds(int x, int y) const
    {
        return x >= window.x && x < window.maxX() && y >= window.y && y < window.maxY();
    }
    // Working values of the n pixels from (x, y) on.
    void read(int x, int y, int n, float* o) const
    {
        int x0 = x + n, x1 = x + n;
        if (y >= window.y && y < window.maxY()) {
            x0 = std::clamp(window.x, x, x + n);
            x1 = std::clamp(window.maxX(), x0, x + n);
        }
        std::fill(o, o + std::ptrdiff_t(x0 - x) * 4, 0.0f);
        if (x1 > x0)
            picture->readRow(x0, y, x1 - x0, o + std::ptrdiff_t(x0 - x) * 4);
        std::fill(o + std::ptrdiff_t(x1 - x) * 4, o + std::ptrdiff_t(n) * 4, 0.0f);
    }
#if defined(__x86_64__)
    // Bilinear samples at n (at most kWarpRun) positions, as KernelSampler::sample takes them.
    void sample(const double* sx, const double* sy, int n, float* o) const
    {
        sampleBytesRunV3(*picture, window, window, false, sx, sy, o, n);
    }
#endif
};

// The bytes behind a picture, or nothing when it is computed (or the processor lacks AVX2).
inline std::optional<TransitionBytes> transitionBytes(const Image& image)
{
#if defined(__x86_64__)
    if (image.isNull() || !hasX86_64V3())
        return std::nullopt;
    const ImageNode& n = *image.node();
    if (const auto* b = dynamic_cast<const BgraNode*>(&n))
        return TransitionBytes {b, b->bounds()};
    if (isCropNode(n) && !n.inputs().empty())
        if (const auto* b = dynamic_cast<const BgraNode*>(n.inputs()[0].get()))
            return TransitionBytes {b, n.bounds().intersected(b->bounds())};
#endif
    (void)image;
    return std::nullopt;
}

// A transition drawn row by row from the bytes of some pictures (its first inputs, listed only so
// that they live as long as it; no pixels are computed for them) and from samplers over fixed
// regions of the others, computed per tile.
class TransitionBytesNode : public ImageNode {
public:
    using Row = std::function<void(std::span<const KernelSampler> others, float* o, int n, int x, int y)>;
    TransitionBytesNode(const ImageRect& extent, const std::vector<Image>& bytes,
        const std::vector<std::pair<Image, ImageRect>>& others, Row row)
        : ImageNode(extent, nodes(bytes, others))
        , byteCount_(bytes.size())
        , row_(std::move(row))
    {
        // One pixel more on every side for the bilinear taps near the region's edge.
        for (const auto& [image, region] : others)
            regions_.push_back(PixelRect::enclosing(region).outset(1, 1));
    }

    PixelRect inputRoi(std::size_t i, const PixelRect&) const override
    {
        return i < byteCount_ ? PixelRect {} : regions_[i - byteCount_].intersected(inputs()[i]->bounds());
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        std::vector<KernelSampler> samplers(regions_.size());
        for (std::size_t k = 0; k < regions_.size(); ++k) {
            const PixelRect r = inputRoi(byteCount_ + k, out.rect);
            if (r.isEmpty())
                continue;
            const TileView v = ctx.input(*inputs()[byteCount_ + k], r);
            samplers[k] = KernelSampler(v.data, v.stride, v.rect);
        }
        for (int y = out.rect.y; y < out.rect.maxY(); ++y)
            row_(samplers, out.row(y), out.rect.width, out.rect.x, y);
    }

private:
    static std::vector<NodePtr> nodes(
        const std::vector<Image>& bytes, const std::vector<std::pair<Image, ImageRect>>& others)
    {
        std::vector<NodePtr> all;
        for (const Image& i : bytes)
            all.push_back(i.node());
        for (const auto& [image, region] : others)
            all.push_back(image.node());
        return all;
    }

    std::size_t byteCount_;
    std::vector<PixelRect> regions_;
    Row row_;
};

// The ripple and the swirl of arms (radial_transitions.cpp).
void addRadialTransitions(std::vector<FilterEntry>& table);

} // namespace tx::transition
