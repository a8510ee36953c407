/*
 * Runs a caller's function over everything a render needs of it in one go and shares the result
 * with its readers. apply() turns the input images into a node; prepare() gathers each input over
 * the needed rectangle widened by its margin, as RGBA or as a one-channel plane, and keeps the
 * function's output in a State. held() hands out views into that State and evaluate() copies from
 * it. Where no State covers the rectangle asked for, evaluate() gathers the inputs through the
 * tile's context and runs the function serially for that rectangle.
 */
#include "platform/image/region_kernel.h"

#include <algorithm>
#include <cstring>

namespace tx {

namespace {

// Channel 0 of the pixels of v into the plane p, which covers v.rect.
void firstChannel(const TileView& v, float* p, int stride)
{
    for (int y = v.rect.y; y < v.rect.maxY(); ++y) {
        const float* s = v.row(y);
        float* o = p + std::ptrdiff_t(y - v.rect.y) * stride;
        for (int i = 0; i < v.rect.width; ++i)
            o[i] = s[4 * i];
    }
}

// The rows of `from` over r into the plane p over `whole` (which contains r).
void copyPlane(const CoverageView& from, const PixelRect& r, float* p, const PixelRect& whole)
{
    // The plane is packed at whole.width values a row. With whole starting at (-4, -4) and 24
    // wide, and r at (0, 0), the first row lands at index 4 * 24 + 4 = 100.
    for (int y = r.y; y < r.maxY(); ++y)
        std::memcpy(p + std::ptrdiff_t(y - whole.y) * whole.width + (r.x - whole.x), from.at(r.x, y),
            sizeof(float) * std::size_t(r.width));
}

// Zeros the values of the plane p over `whole` outside inside (which lies within whole).
void clearPlaneAround(float* p, const PixelRect& whole, const PixelRect& inside)
{
    for (int y = whole.y; y < whole.maxY(); ++y) {
        float* row = p + std::ptrdiff_t(y - whole.y) * whole.width;
        if (inside.isEmpty() || y < inside.y || y >= inside.maxY()) {
            std::fill_n(row, whole.width, 0.0f);
            continue;
        }
        // With whole spanning x 10 to 30 and inside 14 to 25, this zeros 4 values on the left and
        // 5 from index 15 on; the values between are left for the caller to fill.
        std::fill_n(row, inside.x - whole.x, 0.0f);
        std::fill_n(row + (inside.maxX() - whole.x), whole.maxX() - inside.maxX(), 0.0f);
    }
}

class RegionKernelNode : public ImageNode {
public:
    RegionKernelNode(const ImageRect& extent, std::vector<NodePtr> inputs, RegionKernel::PlaneFunction fn,
        std::vector<std::size_t> planeInputs, std::vector<int> margins, std::vector<ImageVector> args)
        : ImageNode(extent, std::move(inputs))
        , fn_(std::move(fn))
        , planeInputs_(std::move(planeInputs))
        , margins_(std::move(margins))
        , args_(std::move(args))
    {
    }

    PixelRect inputRoi(std::size_t i, const PixelRect& out) const override
    {
        // Clipped so that the planner asks no input for pixels outside its bounds; prepare() fills
        // that border with zeros itself.
        return widened(i, out).intersected(inputs()[i]->bounds());
    }

    bool prepares() const override { return true; }
    std::shared_ptr<const void> prepare(RegionEvaluator& re, const PixelRect& needed) const override
    {
        auto st = std::make_shared<State>();
        st->rect = needed;
        std::vector<std::shared_ptr<const void>> held;
        std::vector<TileView> in;
        std::vector<CoverageView> planes(inputs().size());
        // Every input appends exactly one entry to `in`, an empty view when it is read as a plane,
        // so in[i] and planes[i] keep referring to input i.
        for (std::size_t i = 0; i < inputs().size(); ++i) {
            const ImageNode& input = *inputs()[i];
            const PixelRect wide = widened(i, needed);
            if (readsPlane(i)) {
                in.emplace_back();
                planes[i] = plane(re, input, wide, held);
                continue;
            }
            if (const std::optional<TileView> h = re.held(input, wide)) {
                in.push_back(*h); // read in place
                continue;
            }
            std::shared_ptr<float> px = re.buffer(std::size_t(wide.width) * std::size_t(wide.height) * 4);
            const TileView v {px.get(), wide.width * 4, wide};
            // What lies outside the input's bounds is transparent.
            const PixelRect inside = wide.intersected(input.bounds());
            // The buffer's old contents are not relied on to be zero: the border is cleared here
            // and the inside is written by evaluateRegion, so the function reads no stale values.
            if (inside.isEmpty())
                v.clear();
            else if (!(inside == wide))
                v.clearAround(inside);
            if (!inside.isEmpty())
                re.evaluateRegion(input, v.sub(inside));
            // The views hold bare pointers, so `held` keeps their buffers alive until fn_ has
            // returned. Moving the shared_ptr leaves the pixels where they are, and v stays valid.
            held.push_back(std::move(px));
            in.push_back(v);
        }
        st->pixels = re.buffer(std::size_t(needed.width) * std::size_t(needed.height) * 4);
        const RegionKernel::ParallelFor parallelFor
            = [&re](int count, const std::function<void(int)>& body) { re.parallelFor(count, body); };
        // fn_ has to finish all its work before it returns: the input buffers are released on
        // leaving prepare(), and parallelFor refers to re.
        fn_(in, planes, TileView {st->pixels.get(), needed.width * 4, needed}, args_, parallelFor);
        return st;
    }

    std::optional<TileView> held(EvalContext& ctx, const PixelRect& r) const override
    {
        const auto* st = static_cast<const State*>(ctx.prepared(*this));
        // All or nothing: a State over x 0 to 100 asked for 90 to 110 gives nullopt, not the part
        // it has. The view returned does not own the pixels, so it is good only while the State
        // lives.
        if (!st || r.isEmpty() || !st->rect.contains(r))
            return std::nullopt;
        return TileView {st->pixels.get(), st->rect.width * 4, st->rect}.sub(r);
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        if (const std::optional<TileView> h = held(ctx, out.rect)) {
            for (int y = out.rect.y; y < out.rect.maxY(); ++y)
                std::copy_n(h->row(y), std::size_t(out.rect.width) * 4, out.row(y));
            return;
        }
        // Not planned for this rectangle: computed for it alone, on this thread.
        std::vector<TileView> in;
        std::vector<CoverageView> planes(inputs().size());
        std::vector<std::vector<float>> planePixels;
        for (std::size_t i = 0; i < inputs().size(); ++i) {
            const ImageNode& input = *inputs()[i];
            const PixelRect wide = widened(i, out.rect);
            if (!readsPlane(i)) {
                in.push_back(ctx.input(input, wide));
                continue;
            }
            in.emplace_back();
            const auto* kept = dynamic_cast<const KeptCoverageNode*>(&input);
            if (const std::optional<CoverageView> k = kept ? kept->green(ctx, wide) : std::nullopt) {
                planes[i] = *k;
                continue;
            }
            // planes[i] points into this inner vector. Growing planePixels moves the inner vectors
            // but not their heap storage, so earlier pointers stay valid.
            std::vector<float>& p = planePixels.emplace_back(std::size_t(wide.area()));
            firstChannel(ctx.input(input, wide), p.data(), wide.width);
            planes[i] = {p.data(), wide.width, wide};
        }
        const RegionKernel::ParallelFor serial = [](int count, const std::function<void(int)>& body) {
            for (int i = 0; i < count; ++i)
                body(i);
        };
        fn_(in, planes, out, args_, serial);
    }

private:
    struct State {
        PixelRect rect;
        std::shared_ptr<float> pixels;
    };

    // What the kernel reads of input i for the pixels of r.
    PixelRect widened(std::size_t i, const PixelRect& r) const
    {
        // Needs margins_ to be non-empty, which apply() ensures; otherwise size() - 1 would wrap
        // around. With margins {8, 2} and four inputs, input 0 gets 8 and inputs 1 to 3 get 2.
        const int m = margins_[std::min(i, margins_.size() - 1)];
        return r.outset(m, m);
    }

    bool readsPlane(std::size_t i) const
    {
        return std::find(planeInputs_.begin(), planeInputs_.end(), i) != planeInputs_.end();
    }

    // The first channel of input over wide (0 outside its bounds): a kept mask's own values read in
    // place where they cover wide, else a plane made for this render.
    static CoverageView plane(RegionEvaluator& re, const ImageNode& input, const PixelRect& wide,
        std::vector<std::shared_ptr<const void>>& held)
    {
        const PixelRect inside = wide.intersected(input.bounds());
        std::shared_ptr<const void> entry;
        const auto* kept = dynamic_cast<const KeptCoverageNode*>(&input);
        const std::optional<CoverageView> k = kept ? kept->green(inside, entry) : std::nullopt;
        // The view k points into what entry owns, so entry has to be held until the kernel has
        // run, even when k is returned directly.
        if (k)
            held.push_back(std::move(entry));
        // Where wide reaches past the input's bounds, the kept values lack the zero border, so
        // they are copied into a plane that has it.
        if (k && inside == wide)
            return *k;
        std::shared_ptr<float> px = re.buffer(std::size_t(wide.width) * std::size_t(wide.height));
        clearPlaneAround(px.get(), wide, inside);
        if (k) {
            copyPlane(*k, inside, px.get(), wide);
        } else if (!inside.isEmpty()) {
            // Needed only until its first channel is extracted, so it is not added to held.
            std::shared_ptr<float> four
                = re.buffer(std::size_t(inside.width) * std::size_t(inside.height) * 4);
            const TileView v {four.get(), inside.width * 4, inside};
            re.evaluateRegion(input, v);
            // The stride remains that of wide. With wide starting at (-3, -3) and 20 wide, and
            // inside at (0, 0), writing begins at index 3 * 20 + 3 = 63.
            firstChannel(v, px.get() + std::ptrdiff_t(inside.y - wide.y) * wide.width + (inside.x - wide.x),
                wide.width);
        }
        // Copied rather than moved, because px is still read in the return below.
        held.push_back(px);
        return {px.get(), wide.width, wide};
    }

    RegionKernel::PlaneFunction fn_;
    std::vector<std::size_t> planeInputs_;
    std::vector<int> margins_; // per input; the last serves the inputs beyond
    std::vector<ImageVector> args_;
};

} // namespace

// Adapts the simpler signature by dropping the planes argument; planeInputs_ stays empty, so every
// input arrives as RGBA.
RegionKernel::RegionKernel(Function fn)
    : fn_([fn = std::move(fn)](std::span<const TileView> in, std::span<const CoverageView>,
              const TileView& out, std::span<const ImageVector> args,
              const ParallelFor& parallelFor) { fn(in, out, args, parallelFor); })
{
}

RegionKernel::RegionKernel(PlaneFunction fn, std::vector<std::size_t> planeInputs)
    : fn_(std::move(fn))
    , planeInputs_(std::move(planeInputs))
{
}

Image RegionKernel::apply(const ImageRect& extent, int margin, const std::vector<Image>& inputs,
    std::vector<ImageVector> args) const
{
    return apply(extent, std::vector<int> {margin}, inputs, std::move(args));
}

Image RegionKernel::apply(const ImageRect& extent, std::vector<int> margins, const std::vector<Image>& inputs,
    std::vector<ImageVector> args) const
{
    std::optional<std::vector<NodePtr>> found = nodesOf(inputs);
    if (!found)
        return {};
    std::vector<NodePtr> nodes = std::move(*found);
    if (margins.empty())
        margins.push_back(0);
    // A negative margin would shrink the rectangle read to less than the output, so {-2, 5}
    // becomes {0, 5}.
    for (int& m : margins)
        m = std::max(m, 0);
    // fn_ and planeInputs_ are copied into the node, so one kernel can be applied repeatedly and
    // the image does not depend on the kernel's lifetime.
    return Image(std::make_shared<RegionKernelNode>(
        extent, std::move(nodes), fn_, planeInputs_, std::move(margins), std::move(args)));
}

} // namespace tx
