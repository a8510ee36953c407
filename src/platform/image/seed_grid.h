// Inside the image layer: the jittered seeds that crystallize and pointillize lay out from their
// centre, one per grid cell, and the picture the cell filters' tiles read a pixel a cell of. Used by
// the cell filters alone; render threads, one grid per tile.
#pragma once

#include "platform/image/bgra_node.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/image.h"
#include "platform/image/image_node.h"
#include "platform/image/neighbourhood_node.h"
#include "platform/image/pixel4.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tx::cells {

// A repeatable number in [0, 1) for a cell and a channel.
inline float jitter(std::int64_t i, std::int64_t j, std::uint32_t salt)
{
    std::uint32_t h = std::uint32_t(i) * 0x8da6b343U ^ std::uint32_t(j) * 0xd8163841U ^ salt * 0xcb1ab31fU;
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return float(h >> 8) * (1.0f / 16777216.0f);
}

// The picture's pixel under a point (nearest pixel), transparent outside the window.
inline Pixel4 pixelUnder(const TileView& v, double x, double y)
{
    const int px = int(std::floor(x)), py = int(std::floor(y));
    if (px < v.rect.x || px >= v.rect.maxX() || py < v.rect.y || py >= v.rect.maxY())
        return splatPixel(0);
    return loadPixel(v.at(px, py));
}

// What the cells read the picture through: a window of it computed for the render, or a
// decoded picture's bytes, converted a pixel at a time as they are asked for (the cells read a pixel
// a cell, far fewer than converting the whole picture first would make).
struct PictureUnder {
    const TileView* window = nullptr;
    const BgraNode* bytes = nullptr;

    // The pixel under a point (nearest pixel), transparent outside what can be read.
    Pixel4 at(double x, double y) const
    {
        if (window)
            return pixelUnder(*window, x, y);
        const int px = int(std::floor(x)), py = int(std::floor(y));
        const PixelRect& b = bytes->bounds();
        if (px < b.x || px >= b.maxX() || py < b.y || py >= b.maxY())
            return splatPixel(0);
        float v[4];
        bytes->readRow(px, py, 1, v);
        return loadPixel(v);
    }
};

// fn(picture, out) for every tile of in's extent, reading in through a PictureUnder: a decoded
// picture straight from its bytes, any other computed once for the render and read in place from a
// window `margin` pixels around the tile.
template <class F> Image overPictureUnder(const Image& in, int margin, F fn)
{
    if (auto bytes = std::dynamic_pointer_cast<const BgraNode>(in.node()))
        return applyNeighbourhood(
            in.extent(), {}, [bytes, fn](std::span<const TileView>, const TileView& out) {
                fn(PictureUnder {nullptr, bytes.get()}, out);
            });
    return applyNeighbourhood(in.extent(), {{in.materialized(), margin, margin, true}},
        [fn](std::span<const TileView> v, const TileView& out) {
            fn(PictureUnder {&v[0], nullptr}, out);
        });
}

// Jittered seeds, one per grid cell of the spacing (cells counted from the centre), worked out
// once for the cells around one output tile.
class SeedGrid {
public:
    SeedGrid(ImagePoint c, double spacing, const PixelRect& tile)
        : c_(c)
        , spacing_(spacing)
    {
        i0_ = std::int64_t(std::floor((tile.x - c.x) / spacing)) - 1;
        j0_ = std::int64_t(std::floor((tile.y - c.y) / spacing)) - 1;
        w_ = int(std::floor((tile.maxX() - c.x) / spacing) - double(i0_)) + 2;
        h_ = int(std::floor((tile.maxY() - c.y) / spacing) - double(j0_)) + 2;
        seeds_.resize(std::size_t(w_) * std::size_t(h_));
        for (int j = 0; j < h_; ++j)
            for (int i = 0; i < w_; ++i) {
                const std::int64_t gi = i0_ + i, gj = j0_ + j;
                seeds_[std::size_t(j) * std::size_t(w_) + std::size_t(i)]
                    = {c.x + (double(gi) + 0.05 + 0.9 * jitter(gi, gj, 1)) * spacing,
                        c.y + (double(gj) + 0.05 + 0.9 * jitter(gi, gj, 2)) * spacing};
            }
    }

    // The seeds, rows of cells upwards, then cells left to right: the order nearest() weighs them.
    const std::vector<ImagePoint>& seeds() const { return seeds_; }

    // The colour under every seed (nearest pixel of the picture), by seed.
    void colours(const PictureUnder& picture, std::vector<Pixel4>& out) const
    {
        out.resize(seeds_.size());
        for (std::size_t k = 0; k < seeds_.size(); ++k)
            out[k] = picture.at(seeds_[k].x, seeds_[k].y);
    }

    // The nearest seed to each of the n pixel centres x0 + i + 0.5 of the row at centre y, among
    // the seeds of its own cell and the eight around it (the first of equals, rows of cells
    // upwards, then cells left to right): its index into the grid (−1 for none) and its squared
    // distance. The pixels of one cell share their candidates, weighed for a run of them at a time.
    void nearestRow(int x0, double y, int n, int* best, double* dist2) const
    {
        picked<nearestRowBody>(*this, x0, y, n, best, dist2);
    }

private:
    // nearestRow(), built for AVX2 too: each candidate weighed for a run of pixels at a time.
    [[gnu::always_inline]] static inline void nearestRowBody(
        const SeedGrid& g, int x0, double y, int n, int* best, double* dist2)
    {
        const int j = int(std::int64_t(std::floor((y - g.c_.y) / g.spacing_)) - g.j0_);
        const auto cellAt = [&g, x0](int k) {
            return int(std::int64_t(std::floor((x0 + k + 0.5 - g.c_.x) / g.spacing_)) - g.i0_);
        };
        for (int k0 = 0; k0 < n;) {
            const int i = cellAt(k0);
            // The run of pixels in cell i: its end guessed from the cell's right edge, then moved
            // to where cellAt itself first leaves i (its cells never fall along a row, so the run
            // is the same as taking cellAt pixel by pixel).
            const double edge = g.c_.x + double(g.i0_ + i + 1) * g.spacing_ - x0 - 0.5;
            int k1 = int(std::clamp(std::ceil(edge), double(k0 + 1), double(n)));
            while (k1 > k0 + 1 && cellAt(k1 - 1) != i)
                --k1;
            while (k1 < n && cellAt(k1) == i)
                ++k1;
            // The candidates in the order nearest() weighs them, then four pixels at a time against
            // all of them, held in registers.
            double sx[9], dy2[9];
            long long id[9];
            int count = 0;
            for (int b = std::max(j - 1, 0); b <= std::min(j + 1, g.h_ - 1); ++b)
                for (int a = std::max(i - 1, 0); a <= std::min(i + 1, g.w_ - 1); ++a) {
                    const ImagePoint s = g.seeds_[std::size_t(b) * std::size_t(g.w_) + std::size_t(a)];
                    sx[count] = s.x;
                    dy2[count] = (s.y - y) * (s.y - y);
                    id[count++] = b * g.w_ + a;
                }
            using D4 = double __attribute__((vector_size(32)));
            using L4 = long long __attribute__((vector_size(32)));
            for (int k = k0; k < k1; k += 4) {
                const double first = x0 + k + 0.5;
                const D4 xc = {first, first + 1, first + 2, first + 3};
                D4 near = D4 {} + INFINITY;
                L4 which = L4 {} - 1;
                for (int c = 0; c < count; ++c) {
                    const D4 dx = sx[c] - xc;
                    const D4 d = dx * dx + dy2[c];
                    const L4 nearer = d < near;
                    near = nearer ? d : near;
                    which = nearer ? L4 {} + id[c] : which;
                }
                for (int l = 0; l < std::min(4, k1 - k); ++l) {
                    dist2[k + l] = near[l];
                    best[k + l] = int(which[l]);
                }
            }
            k0 = k1;
        }
    }

    ImagePoint c_;
    double spacing_;
    std::int64_t i0_ = 0, j0_ = 0;
    int w_ = 0, h_ = 0;
    std::vector<ImagePoint> seeds_;
};

} // namespace tx::cells
