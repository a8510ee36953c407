/*
 * Runs a colour kernel over the input's extent, falling back to the unchanged input.
 */
#include "effects/engine_helpers.h"

#include <utility>

namespace tx {

Image overInput(const ColorKernel* k, const Image& in, std::vector<ImageVector> args)
{
    if (!k)
        return in;
    const Image out = k->apply(in.extent(), {in}, std::move(args));
    return out.isNull() ? in : out;
}

} // namespace tx
