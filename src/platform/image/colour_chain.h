// Inside the image layer: consecutive per-pixel colour changes of one picture, evaluated together.
// Each change is a stage over a block of pixels held as planes of premultiplied r, g, b and a. A
// stage laid over the output of a colour chain of the same extent joins that chain, so a look of
// several colour effects is one pass over each row (one conversion in, one out, no tile of its own
// between two effects) rather than a pass per effect. The chain it joins is left as it was for its
// other users. A chain whose stages are all named by a key, long enough and over a picture large
// enough to repay it, is baked into a colour table (colour_table.h) from its first render on, and
// read through it where the table holds the pixels; tables are kept by the chain's keys
// (ColourTableShelf), so a look that stays the same from frame to frame is baked once. Whether a
// chain reads a table, and which, depends on the chain alone, never on what was rendered before.
#pragma once

#include "platform/image/image.h"
#include "platform/image/yuv420_rows.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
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

// A colour change that also depends on where the pixel lies: the block's first pixel is (x, y) of
// the working space, its pixels running along the row. Such a stage is never baked into a table.
using PlacedColourStage = std::function<void(ColourPlanes& p, int m, int x, int y)>;

// What names a stage's work: two stages of the same key change every colour alike. Empty: not
// known, and a chain holding such a stage is evaluated directly, never baked into a table.
using ColourStageKey = std::string;

// The key of a stage of one kind (any address that only that kind of stage uses) made with these
// argument bytes.
ColourStageKey colourStageKey(const void* kind, const void* bytes, std::size_t size);

// in with the stage applied, over extent. When in is itself a colour chain of that extent, the
// result is that chain's input run through its stages and then this one.
Image colourStaged(const Image& in, const ImageRect& extent, ColourStage stage, ColourStageKey key = {});
// The same for a stage that depends on the pixel's place.
Image colourStagedAt(const Image& in, const ImageRect& extent, PlacedColourStage stage);

// The dissolve from `from` toward `to` at time (0…1 exclusive) as one colour chain, when `to` is
// `from` run through further colour stages over the same extent (an effect mixed with its input);
// nothing otherwise. The same pixels as a dissolve of the two.
std::optional<Image> colourDissolved(const Image& from, const Image& to, double time);

// A colour chain laid over an opaque colour (premultiplied r, g, b; alpha 1), as a source-over
// composite lays it (colour + below × (1 − alpha), alpha likewise), as one more stage of the chain:
// a look over a clip drawn over the project's background stays one pass. Only over `frame`, which
// the chain must cover; nothing when `in` is no colour chain or does not cover it.
std::optional<Image> colourChainOver(const Image& in, const float (&below)[3], const ImageRect& frame);

// How many stages the node of a picture runs in its one pass: 0 unless it is a colour chain.
std::size_t colourStageCount(const Image& picture);

// The smallest picture (in pixels of the chain's extent) worth a colour table: below it, baking
// costs more than evaluating the chain at every pixel.
inline constexpr double kColourTablePixels = 512.0 * 512.0;
// The fewest stages worth a colour table. Reading a 1080p picture through a table costs about what
// seven vectorised stages cost at the x86-64-v3 level (a look of grading stages drawn into BGRA on
// two cores: about 9.5 ms of processor time a frame through the table whatever the chain's length,
// against 6 ms for four stages evaluated directly, 8.5 ms for six and 12 ms for eight), and baking
// the table again on every frame of a look whose settings move adds about 1 ms; from eight stages
// on the table wins even so, by more with every stage past that (tx_looks_bench, BM_ColourLook1080p).
inline constexpr std::size_t kColourTableStages = 8;

// A colour chain drawn straight into 8-bit BGRA, for the end of a render: the chain's input, and
// the chain over n pixels of a row from working-space (x, y) on, from the input's working values,
// from a picture's bytes or from a decoded picture's 4:2:0 samples (its stored row `row`), written
// as ImageRenderer writes the chain's values (the same bytes), with no row of working values
// between the stages and the bytes; or written as a row of an encoder's 4:2:0 planes
// (yuv420_rows.h, as planesToYuvRow writes the chain's values), with no bytes between the stages
// and the planes. Each says whether every alpha it wrote was exactly 1 (such a pixel laid over
// anything shows as it is).
struct ColourChainToBytes {
    // Where a row of planes goes: its first pixel's luma and chroma, in the matrix of `k`.
    struct YuvRow {
        YuvRowOut row;
        const YuvCoefficients* k;
    };
    std::shared_ptr<const ImageNode> input;
    std::function<bool(const float* in, std::uint8_t* out, int n, int x, int y)> fromValues;
    std::function<bool(const std::uint8_t* in, std::uint8_t* out, int n, int x, int y)> fromBytes;
    std::function<bool(const float* in, const YuvRow& out, int n, int x, int y)> valuesToYuv;
    std::function<bool(const std::uint8_t* in, const YuvRow& out, int n, int x, int y)> bytesToYuv;
    std::function<bool(const YuvSource& in, int row, std::uint8_t* out, int n, int x, int y)> samplesToBytes;
    std::function<bool(const YuvSource& in, int row, const YuvRow& out, int n, int x, int y)> samplesToYuv;
    // …or from what a reader writes: the m pixels from the run's pixel x0 on, as planes of r, g, b
    // and a, into c.
    using PlanesReader = std::function<void(float* const c[4], int x0, int m)>;
    std::function<bool(const PlanesReader& in, const YuvRow& out, int n, int x, int y)> readerToYuv;
    // The chain's values of the run as planes of r, g, b and a (from the run's first pixel on), for a
    // pass that mixes them with another's (a dissolve of two looks).
    struct RowPlanes {
        float* c[4];
    };
    std::function<void(const std::uint8_t* in, const RowPlanes& out, int n, int x, int y)> bytesToPlanes;
    std::function<void(const YuvSource& in, int row, const RowPlanes& out, int n, int x, int y)>
        samplesToPlanes;
    std::function<void(const PlanesReader& in, const RowPlanes& out, int n, int x, int y)> readerToPlanes;
};
// Nothing when the picture is no colour chain.
std::optional<ColourChainToBytes> colourChainToBytes(const ImageNode& picture);

class ColourTable;
// The table a colour chain is read through over pixels it holds, found or baked as when the chain
// is rendered; null when the picture is no colour chain, a stage has no key, the chain is shorter
// than kColourTableStages, the picture smaller than kColourTablePixels, or no table holds the
// chain closely enough.
std::shared_ptr<const ColourTable> colourTableOf(const Image& picture);

} // namespace tx
