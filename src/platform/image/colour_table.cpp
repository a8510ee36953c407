#include "platform/image/colour_table.h"

#include "platform/image/cpu_pick.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace tx {

namespace {

constexpr int kTableGrid = ColourTable::kGrid;

// Tetrahedral interpolation of one block: the cell around each colour, then the one of its six
// tetrahedra that holds it, chosen by the order of the colour's fractions within the cell (largest
// fraction first: from the cell's first corner along that axis, then the next, to the opposite
// corner). The corners and weights are worked out lane by lane (a loop that vectorises), then each
// pixel reads its four grid points whole, four floats apiece. Built a second time for AVX2 (see
// picked).
[[gnu::always_inline]] inline void tetrahedralBlock(const float* table, ColourPlanes& p, int m)
{
    constexpr int n = kTableGrid;
    constexpr float scale = float(n - 1);
    // Offsets of a step along each axis, in floats (four a grid point).
    constexpr int oR = 4 * n * n, oG = 4 * n, oB = 4;
    alignas(64) int corner[4][kColourBlock];
    alignas(64) float weight[4][kColourBlock];
    for (int j = 0; j < m; ++j) {
        const float x = p.c[0][j] * scale, y = p.c[1][j] * scale, z = p.c[2][j] * scale;
        const int i = std::min(int(x), n - 2), k = std::min(int(y), n - 2), l = std::min(int(z), n - 2);
        const float fx = x - float(i), fy = y - float(k), fz = z - float(l);
        // Ties go to an axis either way: the weight between the two is then zero. The largest and
        // the smallest axis always differ.
        const bool xMax = fx >= fy && fx >= fz;
        const bool yMax = !xMax && fy >= fz;
        const float hi = xMax ? fx : yMax ? fy : fz;
        const int oHi = xMax ? oR : yMax ? oG : oB;
        const bool zMin = fz <= fy && fz <= fx;
        const bool yMin = !zMin && fy <= fx;
        const float lo = zMin ? fz : yMin ? fy : fx;
        const int oLo = zMin ? oB : yMin ? oG : oR;
        const float mid = fx + fy + fz - hi - lo;
        const int v0 = 4 * ((i * n + k) * n + l);
        corner[0][j] = v0;
        corner[1][j] = v0 + oHi;
        corner[2][j] = v0 + (oR + oG + oB - oLo);
        corner[3][j] = v0 + (oR + oG + oB);
        weight[0][j] = 1 - hi;
        weight[1][j] = hi - mid;
        weight[2][j] = mid - lo;
        weight[3][j] = lo;
    }
    for (int j = 0; j < m; ++j) {
#if defined(__SSE2__)
        __m128 sum = _mm_mul_ps(_mm_set1_ps(weight[0][j]), _mm_load_ps(table + corner[0][j]));
        for (int c = 1; c < 4; ++c)
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(weight[c][j]), _mm_load_ps(table + corner[c][j])));
        alignas(16) float v[4];
        _mm_store_ps(v, sum);
#else
        float v[4] = {0, 0, 0, 0};
        for (int c = 0; c < 4; ++c)
            for (int e = 0; e < 3; ++e)
                v[e] += weight[c][j] * table[corner[c][j] + e];
#endif
        p.c[0][j] = v[0];
        p.c[1][j] = v[1];
        p.c[2][j] = v[2];
    }
}

// Whether every lane is opaque and inside 0…1, folded without a branch so that it vectorises.
[[gnu::always_inline]] inline void heldBlock(const ColourPlanes& p, int m, bool& held)
{
    int all = 1;
    for (int j = 0; j < m; ++j) {
        const float r = p.c[0][j], g = p.c[1][j], b = p.c[2][j];
        all &= int(r >= 0.0f) & int(r <= 1.0f) & int(g >= 0.0f) & int(g <= 1.0f) & int(b >= 0.0f)
            & int(b <= 1.0f) & int(p.c[3][j] == 1.0f);
    }
    held = all != 0;
}

// Opaque colours through the chain, a block at a time: out receives three floats a colour.
bool runOpaque(const ColourTable::Chain& chain, const std::vector<std::array<float, 3>>& colours,
    std::vector<std::array<float, 3>>& out)
{
    out.resize(colours.size());
    ColourPlanes p;
    for (std::size_t x0 = 0; x0 < colours.size(); x0 += kColourBlock) {
        const int m = int(std::min<std::size_t>(kColourBlock, colours.size() - x0));
        for (int j = 0; j < m; ++j) {
            for (int c = 0; c < 3; ++c)
                p.c[c][j] = colours[x0 + std::size_t(j)][std::size_t(c)];
            p.c[3][j] = 1;
        }
        chain(p, m);
        for (int j = 0; j < m; ++j) {
            // A chain that changes an opaque pixel's alpha is no function of its colour alone.
            if (p.c[3][j] != 1.0f)
                return false;
            for (int c = 0; c < 3; ++c)
                out[x0 + std::size_t(j)][std::size_t(c)] = p.c[c][j];
        }
    }
    return true;
}

} // namespace

bool ColourTable::holds(const ColourPlanes& p, int m)
{
    bool held = false;
    picked<heldBlock>(p, m, held);
    return held;
}

void ColourTable::apply(ColourPlanes& p, int m) const
{
    picked<tetrahedralBlock>(points_.get(), p, m);
}

const std::vector<std::array<float, 3>>& ColourTable::testChart()
{
    static const std::vector<std::array<float, 3>> chart = [] {
        std::vector<std::array<float, 3>> c;
        const auto byte = [](int v) { return float(v) / 255.0f; };
        // The cube's corners and the steps beside them.
        const int nearCorner[] = {0, 1, 2, 127, 128, 253, 254, 255};
        for (int r : nearCorner)
            for (int g : nearCorner)
                for (int b : nearCorner)
                    c.push_back({byte(r), byte(g), byte(b)});
        for (int v = 0; v < 256; ++v)
            c.push_back({byte(v), byte(v), byte(v)});
        // Around the hue circle at full saturation and at half, each at three levels.
        for (const float level : {1.0f, 0.6f, 0.25f})
            for (const float saturation : {1.0f, 0.5f})
                for (int h = 0; h < 6 * 43; ++h) {
                    const float hue = float(h) / 43.0f; // 0…6
                    const int sector = int(hue);
                    const float f = hue - float(sector);
                    const float lo = level * (1 - saturation);
                    const float up = lo + (level - lo) * f, down = level - (level - lo) * f;
                    std::array<float, 3> rgb {};
                    switch (sector % 6) {
                    case 0:
                        rgb = {level, up, lo};
                        break;
                    case 1:
                        rgb = {down, level, lo};
                        break;
                    case 2:
                        rgb = {lo, level, up};
                        break;
                    case 3:
                        rgb = {lo, down, level};
                        break;
                    case 4:
                        rgb = {up, lo, level};
                        break;
                    default:
                        rgb = {level, lo, down};
                        break;
                    }
                    c.push_back(rgb);
                }
        std::uint32_t seed = 0x2545f491u;
        const auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24);
        };
        for (int i = 0; i < 4096; ++i) {
            const float r = next(), g = next(), b = next();
            c.push_back({r, g, b});
        }
        return c;
    }();
    return chart;
}

std::shared_ptr<const ColourTable> ColourTable::bake(const Chain& chain)
{
    constexpr int n = kGrid;
    std::vector<std::array<float, 3>> grid;
    grid.reserve(std::size_t(n) * n * n);
    for (int r = 0; r < n; ++r)
        for (int g = 0; g < n; ++g)
            for (int b = 0; b < n; ++b)
                grid.push_back({float(r) / float(n - 1), float(g) / float(n - 1), float(b) / float(n - 1)});
    std::vector<std::array<float, 3>> values;
    if (!runOpaque(chain, grid, values))
        return nullptr;
    std::shared_ptr<ColourTable> table(new ColourTable);
    // Aligned to the 16 bytes a grid point takes, so that each is read with one aligned load.
    table->points_.reset(new (std::align_val_t(64)) float[values.size() * 4]);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // A grid point the chain sends to something that is not a number would spread into every
        // colour of the cells around it.
        if (!std::isfinite(values[i][0]) || !std::isfinite(values[i][1]) || !std::isfinite(values[i][2]))
            return nullptr;
        for (std::size_t c = 0; c < 3; ++c)
            table->points_[4 * i + c] = values[i][c];
        table->points_[4 * i + 3] = 0;
    }
    if (!(table->chartError(chain) <= kChartTolerance))
        return nullptr;
    return table;
}

float ColourTable::chartError(const Chain& chain) const
{
    const std::vector<std::array<float, 3>>& chart = testChart();
    std::vector<std::array<float, 3>> direct;
    if (!runOpaque(chain, chart, direct))
        return INFINITY;
    float worst = 0;
    ColourPlanes p;
    for (std::size_t x0 = 0; x0 < chart.size(); x0 += kColourBlock) {
        const int m = int(std::min<std::size_t>(kColourBlock, chart.size() - x0));
        for (int j = 0; j < m; ++j) {
            for (int c = 0; c < 3; ++c)
                p.c[c][j] = chart[x0 + std::size_t(j)][std::size_t(c)];
            p.c[3][j] = 1;
        }
        apply(p, m);
        for (int j = 0; j < m; ++j)
            for (int c = 0; c < 3; ++c) {
                const float d = std::abs(p.c[c][j] - direct[x0 + std::size_t(j)][std::size_t(c)]);
                worst = std::isnan(d) ? INFINITY : std::max(worst, d);
            }
    }
    return worst;
}

ColourTableShelf& ColourTableShelf::shared()
{
    static ColourTableShelf shelf;
    return shelf;
}

std::shared_ptr<const ColourTable> ColourTableShelf::tableFor(
    const ColourStageKey& key, const ColourTable::Chain& chain)
{
    const auto find = [this, &key] {
        return std::find_if(kept_.begin(), kept_.end(), [&key](const Kept& k) { return k.key == key; });
    };
    {
        std::lock_guard guard(lock_);
        if (const auto it = find(); it != kept_.end()) {
            kept_.splice(kept_.begin(), kept_, it);
            return kept_.front().table;
        }
    }
    // Baked outside the lock: two renders of a new chain may each bake it, to the same table; the
    // first one kept is the one read from then on.
    std::shared_ptr<const ColourTable> table = ColourTable::bake(chain);
    std::lock_guard guard(lock_);
    if (const auto it = find(); it != kept_.end())
        return it->table;
    kept_.push_front({key, std::move(table)});
    if (kept_.size() > kKept)
        kept_.pop_back();
    return kept_.front().table;
}

void ColourTableShelf::clear()
{
    std::list<Kept> gone;
    std::lock_guard guard(lock_);
    gone.swap(kept_);
}

std::size_t ColourTableShelf::size() const
{
    std::lock_guard guard(lock_);
    return kept_.size();
}

} // namespace tx
