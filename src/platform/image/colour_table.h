// Inside the image layer: a colour chain that is a function of the pixel's colour alone, baked into
// a 3D lookup table. The chain is evaluated once at every point of a 33 × 33 × 33 grid over the
// opaque colours 0…1; a pixel is then read from the four grid points of the tetrahedron around it
// (tetrahedral interpolation: the greys stay on the grey axis, the cube's corners are exact). A
// table is made only when it gives every colour of a test chart within half of 1/255 of the chain
// itself, so that colours between the chart's stay within 1/255;
// it holds opaque pixels inside 0…1 only, and a block with any other pixel is evaluated directly.
// Made on a render thread, then read by several at once: it never changes once made. The shelf
// below keeps the tables of the chains rendered lately.
#pragma once

#include "platform/image/colour_chain.h"

#include <array>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace tx {

class ColourTable {
public:
    static constexpr int kGrid = 33; // points along each axis
    // The largest difference from the chain a table may make.
    static constexpr float kTolerance = 1.0f / 255.0f;
    // What a table may miss by on the test chart: half the tolerance, for the colours between the
    // chart's, which a table may miss by more.
    static constexpr float kChartTolerance = kTolerance / 2;

    // Runs a chain over the first m pixels of a block, in place (premultiplied planes).
    using Chain = std::function<void(ColourPlanes& p, int m)>;

    // The chain baked, or null when the chain does not keep opaque colours opaque or the table
    // would miss its colours by more than kChartTolerance somewhere on the test chart.
    static std::shared_ptr<const ColourTable> bake(const Chain& chain);

    // Whether every one of the first m pixels is opaque with its colour inside 0…1 (what the table
    // holds); a value that is not a number is not.
    static bool holds(const ColourPlanes& p, int m);
    // The first m pixels of the block through the table, in place; each one must be held.
    void apply(ColourPlanes& p, int m) const;

    // The colours a table is checked against: the corners and the steps next to them of the 8-bit
    // cube, every grey, ramps through the saturated hues at several levels, and random colours
    // (always the same ones). Opaque, inside 0…1.
    static const std::vector<std::array<float, 3>>& testChart();

    // The largest difference, over the test chart, between the table and the chain.
    float chartError(const Chain& chain) const;

private:
    ColourTable() = default;

    struct AlignedDelete {
        void operator()(float* p) const { ::operator delete[](p, std::align_val_t(64)); }
    };
    // The grid's outputs, four floats a point (red, green, blue, zero), red's index slowest: point
    // (r, g, b) at (r · kGrid + g) · kGrid + b.
    std::unique_ptr<float[], AlignedDelete> points_;
};

// The tables of the colour chains rendered lately, by chain key, with the verdict (null) for each
// chain that no table holds. A table is a function of its chain's stages alone, baked the same in
// any process at any time, so the shelf only spares baking again: a chain reads the same table
// whether it was baked for it or kept from before, and what a render gives never depends on what was
// rendered earlier. Render threads, several at once. The process keeps one (shared()); a test
// clears it to start from nothing.
class ColourTableShelf {
public:
    static constexpr std::size_t kKept = 32; // a few looks on screen at once, with room to spare

    static ColourTableShelf& shared();

    // The table of the chain of `key`: the one kept, else `chain` baked now (null when no table holds
    // it) and kept, in place of the chain used longest ago when the shelf is full.
    std::shared_ptr<const ColourTable> tableFor(const ColourStageKey& key, const ColourTable::Chain& chain);
    // Forgets every table and verdict.
    void clear();
    // How many chains it keeps a table or a verdict for.
    std::size_t size() const;

private:
    struct Kept {
        ColourStageKey key;
        std::shared_ptr<const ColourTable> table;
    };
    mutable std::mutex lock_;
    std::list<Kept> kept_; // the most recent first
};

} // namespace tx
