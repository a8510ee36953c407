/*
 * Turns a kernel, its input images and its arguments into an image, picking the quickest form the
 * kernel offers: a colour stage, then a single-input row function, then a several-input one, and
 * last the per-pixel function. A stage is built at once from the arguments; the other forms are
 * copied into a node's lambda together with the arguments, so the node doesn't depend on the
 * kernel's lifetime.
 */
#include "platform/image/color_kernel.h"

#include "platform/image/image_node.h"

namespace tx {

Image ColorKernel::apply(
    const ImageRect& extent, const std::vector<Image>& inputs, std::vector<ImageVector> args) const
{
    std::optional<std::vector<NodePtr>> found = nodesOf(inputs);
    if (!found)
        return {};
    std::vector<NodePtr> nodes = std::move(*found);
    const std::size_t n = nodes.size();
    if (stage_ && n == 1) {
        // Named by the maker's type (it keeps nothing of its own) and the arguments' values.
        std::vector<double> values;
        // Five numbers an argument: its count, then four components. The count keeps vectors of
        // different lengths apart when their components match.
        values.reserve(args.size() * 5);
        for (const ImageVector& v : args) {
            values.push_back(double(v.count()));
            for (std::size_t i = 0; i < 4; ++i)
                values.push_back(v.at(i));
        }
        ColourStageKey key
            = colourStageKey(&stage_.target_type(), values.data(), values.size() * sizeof(double));
        return colourStaged(inputs[0], extent, stage_(args), std::move(key));
    }
    if (row_ && n == 1)
        return Image(std::make_shared<PointNode>(extent, std::move(nodes),
            [row = row_, args = std::move(args)](const float* const* rows, float* o, int count, int x,
                int y) { row(rows[0], o, count, x, y, args); }));
    // The inlined form gathers its inputs in an array of this size, so more inputs must take the
    // per-pixel path below.
    if (rows_ && n <= kMaxInlinedInputs)
        return Image(std::make_shared<PointNode>(extent, std::move(nodes),
            [rows = rows_, args = std::move(args), n](const float* const* in, float* o, int count, int x,
                int y) { rows(in, n, o, count, x, y, args); }));
    return Image(std::make_shared<PointNode>(extent, std::move(nodes),
        [fn = fn_, args = std::move(args), n](const float* const* rows, float* o, int count, int x, int y) {
            // Up to eight inputs fit on the stack; more use one vector for the row.
            Pixel in[8];
            std::vector<Pixel> more(n > 8 ? n : 0);
            Pixel* px = n > 8 ? more.data() : in;
            const std::span<const ImageVector> a(args);
            for (int i = 0; i < count; ++i, o += 4) {
                for (std::size_t k = 0; k < n; ++k) {
                    const float* s = rows[k] + std::ptrdiff_t(i) * 4;
                    px[k] = {s[0], s[1], s[2], s[3]};
                }
                // Positions are pixel centres: x = 10 and i = 3 give 13.5.
                const Pixel r = fn(std::span<const Pixel>(px, n), {x + i + 0.5, y + 0.5}, a);
                o[0] = r.r;
                o[1] = r.g;
                o[2] = r.b;
                o[3] = r.a;
            }
        }));
}

} // namespace tx
