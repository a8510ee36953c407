// Inside the image layer: consecutive per-pixel colour changes of one picture, evaluated together.
// Each change is a stage over a block of pixels held as planes of premultiplied r, g, b and a. A
// stage laid over the output of a colour chain of the same extent joins that chain, so a look of
// several colour effects is one pass over each row (one conversion in, one out, no tile of its own
// between two effects) rather than a pass per effect. The chain it joins is left as it was for its
// other users.
#pragma once

#include "platform/image/image.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tx {

inline constexpr int kColourBlock = 64;

// A block of pixels as planes: c[0] red, c[1] green, c[2] blue, c[3] alpha, premultiplied.
struct ColourPlanes {
    alignas(64) float c[4][kColourBlock];
};

// One colour change of the first m pixels of a block, in place. Render threads, several at once: it
// keeps no state. Called once per block, so that its own loop over the block is the hot one (and
// vectorises); its arguments are read when the stage is made, not per pixel.
using ColourStage = std::function<void(ColourPlanes& p, int m)>;

// in with the stage applied, over extent. When in is itself a colour chain of that extent, the
// result is that chain's input run through its stages and then this one.
Image colourStaged(const Image& in, const ImageRect& extent, ColourStage stage);

// The dissolve from `from` toward `to` at time (0…1 exclusive) as one colour chain, when `to` is
// `from` run through further colour stages over the same extent (an effect mixed with its input);
// nothing otherwise. The same pixels as a dissolve of the two.
std::optional<Image> colourDissolved(const Image& from, const Image& to, double time);

// How many stages the node of a picture runs in its one pass: 0 unless it is a colour chain.
std::size_t colourStageCount(const Image& picture);

} // namespace tx
