#include "platform/image/frost_glass.h"

#include "platform/image/cpu_pick.h"
#include "platform/image/displaced_row.h"
#include "platform/image/filter.h"
#include "platform/image/gaussian_region.h"
#include "platform/image/neighbourhood_node.h"
#include "platform/image/tile_gaussian.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace tx {

namespace {
// n RGBA pixels from s into the planes r and g (red and green only). Built for AVX-512 too.
[[gnu::always_inline]] inline void frostSplitBody(const float* s, float* r, float* g, int n)
{
    for (int i = 0; i < n; ++i) {
        r[i] = s[4 * i];
        g[i] = s[4 * i + 1];
    }
}

// The offsets of one row from the blurred red and green: value − 0.5 inside [from, to), none
// outside (where the blurred noise is transparent).
[[gnu::always_inline]] inline void frostOffsetsBody(float* dx, float* dy, int n, int from, int to)
{
    for (int i = 0; i < n; ++i) {
        const bool shown = i >= from && i < to;
        dx[i] = shown ? dx[i] - 0.5f : 0.0f;
        dy[i] = shown ? dy[i] - 0.5f : 0.0f;
    }
}

// One tile: v[0] the picture over the tile grown by the displacement's reach, v[1] the noise over
// the tile grown by the taps' radius; shown: the pixels whose blurred noise has alpha.
void frostTile(std::span<const TileView> v, const TileView& out, const std::vector<float>& taps,
    const PixelRect& shown, float k)
{
    const TileView& noise = v[1];
    const int r = int(taps.size()) - 1;
    const int w = out.rect.width, h = out.rect.height, wide = w + 2 * r;
    const std::size_t planeRow = std::size_t(2 * wide); // red, then green
    thread_local std::vector<float> planes, down, offsets;
    thread_local std::vector<const float*> rows;
    planes.resize(planeRow * std::size_t(h + 2 * r));
    down.resize(planeRow);
    offsets.resize(std::size_t(2 * w));
    rows.resize(std::size_t(2 * r + 1));
    for (int j = 0; j < h + 2 * r; ++j) {
        float* red = planes.data() + std::size_t(j) * planeRow;
        pickedWide<frostSplitBody>(noise.at(out.rect.x - r, out.rect.y - r + j), red, red + wide, wide);
    }
    float* dx = offsets.data();
    float* dy = dx + w;
    const int from = std::clamp(shown.x - out.rect.x, 0, w), to = std::clamp(shown.maxX() - out.rect.x, 0, w);
    for (int y = 0; y < h; ++y) {
        const int py = out.rect.y + y;
        // Down both planes at once, then across each.
        for (int j = 0; j <= 2 * r; ++j)
            rows[std::size_t(j)] = planes.data() + std::size_t(y + j) * planeRow;
        symmetricTaps(rows.data(), taps, down.data(), 2 * wide);
        for (int j = 0; j <= 2 * r; ++j)
            rows[std::size_t(j)] = down.data() + j;
        symmetricTaps(rows.data(), taps, dx, w);
        for (int j = 0; j <= 2 * r; ++j)
            rows[std::size_t(j)] = down.data() + wide + j;
        symmetricTaps(rows.data(), taps, dy, w);
        const bool rowShown = py >= shown.y && py < shown.maxY();
        pickedWide<frostOffsetsBody>(dx, dy, w, rowShown ? from : 0, rowShown ? to : 0);
        pickedWide<displacedRow<PlaneOffsets>>(
            v[0], PlaneOffsets {dx, dy}, out.row(py), out.rect.x, py, w, k);
    }
}
} // namespace

Image frostedDisplacement(const Image& picture, const Image& noise, double sigma, double scale)
{
    if (picture.isNull())
        return {};
    if (noise.isNull() || scale == 0 || !std::isfinite(scale))
        return picture;
    if (!(sigma >= 0.1) || GaussianRegion(sigma).factor() != 1 || noise.extent().isInfinite())
        return Filter::apply("CIDisplacementDistortion",
            {{"inputImage", picture}, {"inputDisplacementImage", tileGaussianBlur(noise, sigma)},
                {"inputScale", scale}});
    // The taps and reach of tileGaussianBlur (whose picture grows by the same radius from 0.1 on)
    // and of the displacement filter.
    const int r = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<float> taps = gaussianHalfWeights(sigma, r);
    const int reach = int(std::ceil(std::min(std::abs(scale) / 2, FilterParams::kMaxRadius))) + 1;
    const float k = float(std::clamp(scale, -2 * FilterParams::kMaxRadius, 2 * FilterParams::kMaxRadius));
    const PixelRect covered = PixelRect::covering(noise.extent());
    const PixelRect shown = covered.isEmpty() ? PixelRect {} : covered.outset(r, r);
    return applyNeighbourhood(picture.extent().insetBy(-reach, -reach),
        {{picture, reach, reach}, {noise, r, r}},
        [taps = std::move(taps), shown, k](
            std::span<const TileView> v, const TileView& out) { frostTile(v, out, taps, shown, k); });
}

} // namespace tx
