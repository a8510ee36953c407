// Gaussian blur with the radius as sigma, with OpenCV's separable filter on a grid prepared once
// per render over what the blur's users need. Wider blurs work on a grid f times coarser, so that
// the kernel stays a dozen taps: every pixel is spread over the three by three grid points around it
// with quadratic B-spline weights, the grid is blurred with a smaller sigma, and the output is read
// back with the same weights. The weights keep a point's centre of mass exactly and are smooth
// enough that the response barely depends on where the point lies on the grid (it stays centred
// and symmetric); the smaller sigma is chosen so that the variances of the three steps add up to
// sigma².
#include "platform/image/image_nodes.h"
#include "platform/image/pixel4.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tx {

namespace {
int floorTo(int v, int f)
{
    return int(std::floor(double(v) / f)) * f;
}
int ceilTo(int v, int f)
{
    return int(std::ceil(double(v) / f)) * f;
}

constexpr int kStripeRows = 32;
// The grid is at most sigma / 2 pixels coarse: the blur on it keeps a sigma of about 1.9 grid steps
// or more, which keeps the grid's own shape out of the response (below 1 % of its peak). The factor must
// divide the render's tile sizes (256 × 64).
constexpr double kMinGridSigma = 2.0;
constexpr int kMaxFactor = 32;
// Sigmas come from documents and keyframes unchecked. Far beyond any control's range a wider blur
// changes nothing visible, while margins and work grow with sigma; bounding it keeps a damaged
// value from exhausting memory or overflowing pixel coordinates.
constexpr double kMaxSigma = 1000;

int reductionFactor(double sigma)
{
    int f = 1;
    while (f < kMaxFactor && 2 * f * kMinGridSigma <= sigma)
        f *= 2;
    return f;
}

// Quadratic B-spline weights of the grid points at −1, 0 and +1 for a point u grid steps from the
// nearest one (|u| ≤ 1/2). They sum to 1 and their centre of mass is u.
std::array<float, 3> splineWeights(double u)
{
    return {float((0.5 - u) * (0.5 - u) / 2), float(0.75 - u * u), float((0.5 + u) * (0.5 + u) / 2)};
}

// The spline weights for the f pixels of a block (pixel m lies (m + 0.5) / f − 0.5 grid steps from
// the block's own point), known at compile time for each grid factor.
template <int F> struct BlockWeights {
    static constexpr std::array<std::array<float, F>, 3> w = [] {
        std::array<std::array<float, F>, 3> a {};
        for (int m = 0; m < F; ++m) {
            const double u = (m + 0.5) / F - 0.5;
            a[0][std::size_t(m)] = float((0.5 - u) * (0.5 - u) / 2);
            a[1][std::size_t(m)] = float(0.75 - u * u);
            a[2][std::size_t(m)] = float((0.5 + u) * (0.5 + u) / 2);
        }
        return a;
    }();
};

// The spline weights of one tile's pixels on the grid points around their blocks (tiles are
// aligned to the blocks). Block b keeps three pixels of shares at 3·b in each of three planes: share
// dx of plane dy goes to the point dx − 1, dy − 1 away from the block's own.
template <int F> void spreadBlocks(const TileView& t, const PixelRect& s, int bw, int bh, float* shares)
{
    constexpr auto& w = BlockWeights<F>::w;
    const int i0 = (t.rect.x - s.x) / F, j0 = (t.rect.y - s.y) / F;
    const int nb = t.rect.width / F, nj = t.rect.height / F;
    for (int j = 0; j < nj; ++j)
        for (int i = 0; i < nb; ++i) {
            Pixel4 sum[9];
            for (auto& v : sum)
                v = splatPixel(0);
            for (int k = 0; k < F; ++k) {
                const float* r = t.row(t.rect.y + j * F + k) + std::size_t(i * F) * 4;
                // The middle share is what the outer two leave (the weights sum to 1).
                Pixel4 row[3] = {splatPixel(0), splatPixel(0), splatPixel(0)};
                for (int m = 0; m < F; ++m) {
                    const Pixel4 p = loadPixel(r + std::size_t(m) * 4);
                    row[0] += p * splatPixel(w[0][std::size_t(m)]);
                    row[1] += p;
                    row[2] += p * splatPixel(w[2][std::size_t(m)]);
                }
                row[1] -= row[0] + row[2];
                // The middle row of shares is likewise what the outer two leave.
                const Pixel4 w0 = splatPixel(w[0][std::size_t(k)]), w2 = splatPixel(w[2][std::size_t(k)]);
                for (int dx = 0; dx < 3; ++dx) {
                    sum[dx] += row[dx] * w0;
                    sum[dx + 3] += row[dx];
                    sum[dx + 6] += row[dx] * w2;
                }
            }
            // Shares are kept in three planes, one per row of points they reach, so that one row of
            // points reads three contiguous runs.
            const std::size_t plane = std::size_t(bw) * std::size_t(bh) * 12;
            float* o = shares + (std::size_t(j0 + j) * std::size_t(bw) + std::size_t(i0 + i)) * 12;
            for (int dy = 0; dy < 3; ++dy)
                for (int dx = 0; dx < 3; ++dx) {
                    const Pixel4 v = dy == 1 ? sum[dx + 3] - sum[dx] - sum[dx + 6] : sum[dx + 3 * dy];
                    storePixel(o + std::size_t(dy) * plane + std::size_t(dx) * 4, v);
                }
        }
}

class GaussianBlurNode : public ImageNode {
public:
    GaussianBlurNode(NodePtr input, double sigma)
        : ImageNode(input->extent().insetBy(-std::ceil(3 * std::min(sigma, kMaxSigma)),
                        -std::ceil(3 * std::min(sigma, kMaxSigma))),
            {input})
        , sigma_(std::min(sigma, kMaxSigma))
        , factor_(reductionFactor(sigma_))
    {
        const double f = factor_;
        // Spreading and reading back each add the spline's variance, f² / 4.
        const double v = sigma_ * sigma_ - (factor_ > 1 ? f * f / 2 : 0.0);
        lowSigma_ = std::sqrt(std::max(v, 0.01)) / f;
        lowRadius_ = std::max(1, int(std::ceil(3 * lowSigma_)));
        margin_ = factor_ * (lowRadius_ + 3);
        for (int m = 0; m < factor_; ++m) {
            const auto w = splineWeights((m + 0.5) / f - 0.5);
            for (int d = 0; d < 3; ++d)
                weights_[std::size_t(d)].push_back(w[std::size_t(d)]);
        }
        const auto at = [&](int m, std::size_t d) {
            const double u = (m + 0.5) / f - 0.5;
            return d == 0 ? (0.5 - u) * (0.5 - u) / 2 : d == 1 ? 0.75 - u * u : (0.5 + u) * (0.5 + u) / 2;
        };
        for (std::size_t d = 0; d < 3; ++d) {
            diff_[0][d] = float(at(0, d));
            diff_[1][d] = float(at(1, d) - at(0, d));
            diff_[2][d] = float(at(2, d) - 2 * at(1, d) + at(0, d));
        }
    }

    bool prepares() const override { return true; }

    PixelRect inputRoi(std::size_t, const PixelRect& out) const override
    {
        const PixelRect g = out.outset(margin_, margin_);
        const int x0 = floorTo(g.x, factor_), y0 = floorTo(g.y, factor_);
        return {x0, y0, ceilTo(g.maxX(), factor_) - x0, ceilTo(g.maxY(), factor_) - y0};
    }

    // The blurred pixels (or grid points) of the whole needed region; the tiles copy or read from it.
    std::shared_ptr<const void> prepare(RegionEvaluator& re, const PixelRect& needed) const override
    {
        auto st = std::make_shared<State>();
        st->s = inputRoi(0, needed);
        if (factor_ == 1) {
            st->gw = st->s.width;
            st->gh = st->s.height;
            std::shared_ptr<float> in = re.buffer(std::size_t(st->gw) * st->gh * 4);
            re.evaluateRegion(*inputs()[0], TileView {in.get(), st->gw * 4, st->s});
            st->grid = re.buffer(std::size_t(st->gw) * st->gh * 4);
            blurGrid(re, in.get(), st->grid.get(), st->gw, st->gh);
            return st;
        }
        const int f = factor_, bw = st->s.width / f, bh = st->s.height / f;
        // Grid point i + 1 sits at the centre of block i; one more point beyond each edge. Each
        // f × f block's shares of the nine points around it are kept apart (a block lies in one
        // tile, so tiles write apart) and summed in a fixed order afterwards, so that the result
        // does not depend on how the region was cut into tiles.
        st->gw = bw + 2;
        st->gh = bh + 2;
        std::shared_ptr<float> shares = re.buffer(std::size_t(bw) * std::size_t(bh) * 9 * 4);
        re.evaluateTiles(
            *inputs()[0], st->s, [&](const TileView& t) { spread(t, st->s, bw, bh, shares.get()); });
        std::shared_ptr<float> grid = re.buffer(std::size_t(st->gw) * st->gh * 4);
        gather(re, shares.get(), bw, bh, grid.get());
        st->grid = re.buffer(std::size_t(st->gw) * st->gh * 4);
        blurGrid(re, grid.get(), st->grid.get(), st->gw, st->gh);
        return st;
    }

    // At full resolution the blurred pixels are kept for the whole render.
    std::optional<TileView> held(EvalContext& ctx, const PixelRect& r) const override
    {
        const auto* st = factor_ == 1 ? static_cast<const State*>(ctx.prepared(*this)) : nullptr;
        if (!st || r.isEmpty() || !st->s.contains(r))
            return std::nullopt;
        return TileView {st->grid.get(), st->gw * 4, st->s}.sub(r);
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        const auto* st = static_cast<const State*>(ctx.prepared(*this));
        if (!st || !st->s.contains(out.rect)) {
            out.clear();
            return;
        }
        if (factor_ == 1) {
            for (int y = out.rect.y; y < out.rect.maxY(); ++y)
                std::copy_n(
                    st->at(out.rect.x - st->s.x, y - st->s.y), std::size_t(out.rect.width) * 4, out.row(y));
            return;
        }
        readBack(*st, out);
    }

private:
    struct State {
        PixelRect s; // the input region, aligned to the grid
        int gw = 0, gh = 0; // the blurred buffer's size: pixels of s, or grid points
        std::shared_ptr<float> grid;
        const float* at(int i, int j) const
        {
            return grid.get() + (std::size_t(j) * gw + std::size_t(i)) * 4;
        }
    };

    void spread(const TileView& t, const PixelRect& s, int bw, int bh, float* shares) const
    {
        switch (factor_) {
        case 2:
            return spreadBlocks<2>(t, s, bw, bh, shares);
        case 4:
            return spreadBlocks<4>(t, s, bw, bh, shares);
        case 8:
            return spreadBlocks<8>(t, s, bw, bh, shares);
        case 16:
            return spreadBlocks<16>(t, s, bw, bh, shares);
        default:
            return spreadBlocks<kMaxFactor>(t, s, bw, bh, shares);
        }
    }

    // Sums the blocks' shares at each grid point and divides by the weight that reached it, giving
    // a value per pixel. Points at the region's edges miss the shares of blocks beyond it; dividing
    // by the weight that did arrive keeps a constant constant there.
    void gather(RegionEvaluator& re, const float* shares, int bw, int bh, float* grid) const
    {
        const int gw = bw + 2, gh = bh + 2;
        const std::size_t plane = std::size_t(bw) * std::size_t(bh) * 12;
        // The weight one block gives to its neighbour d − 1 along one axis.
        std::array<double, 3> share {};
        for (std::size_t d = 0; d < 3; ++d)
            for (const float w : weights_[d])
                share[d] += w;
        const auto reached = [&](int g, int blocks) {
            double w = 0;
            for (int d = 0; d < 3; ++d) {
                const int b = g - d; // the block whose share d lands on point g
                if (b >= 0 && b < blocks)
                    w += share[std::size_t(d)];
            }
            return w;
        };
        std::vector<float> wx(std::size_t(gw), 0);
        for (int g = 0; g < gw; ++g)
            wx[std::size_t(g)] = float(1 / reached(g, bw));
        re.parallelFor(gh, [&](int gy) {
            const float wy = float(1 / reached(gy, bh));
            float* o = grid + std::size_t(gy) * std::size_t(gw) * 4;
            // Rows of blocks whose shares reach this row of points (share dy of block row gy − dy).
            const float* rows[3] = {};
            for (int dy = 0; dy < 3; ++dy) {
                const int bj = gy - dy;
                if (bj >= 0 && bj < bh)
                    rows[dy] = shares + std::size_t(dy) * plane + std::size_t(bj) * std::size_t(bw) * 12;
            }
            for (int gx = 0; gx < gw; ++gx) {
                Pixel4 sum = splatPixel(0);
                const int dx0 = std::max(0, gx - bw + 1), dx1 = std::min(2, gx);
                for (int dy = 0; dy < 3; ++dy) {
                    if (!rows[dy])
                        continue;
                    for (int dx = dx0; dx <= dx1; ++dx)
                        sum += loadPixel(rows[dy] + std::size_t(gx - dx) * 12 + std::size_t(dx) * 4);
                }
                storePixel(o + std::size_t(gx) * 4, sum * splatPixel(wx[std::size_t(gx)] * wy));
            }
        });
    }

    void blurGrid(RegionEvaluator& re, float* in, float* blurred, int w, int h) const
    {
        const int r = lowRadius_;
        const cv::Mat kernel = cv::getGaussianKernel(2 * r + 1, lowSigma_, CV_32F);
        const cv::Mat src(h, w, CV_32FC4, in);
        re.parallelFor((h + kStripeRows - 1) / kStripeRows, [&](int stripe) {
            const int j0 = stripe * kStripeRows, j1 = std::min(h, j0 + kStripeRows);
            const int a = std::max(0, j0 - r), b = std::min(h, j1 + r);
            thread_local cv::Mat tmp;
            cv::sepFilter2D(src.rowRange(a, b), tmp, CV_32F, kernel, kernel, cv::Point(-1, -1), 0,
                cv::BORDER_REPLICATE | cv::BORDER_ISOLATED);
            for (int j = j0; j < j1; ++j)
                std::copy_n(tmp.ptr<float>(j - a), std::size_t(w) * 4, blurred + std::size_t(j) * w * 4);
        });
    }

    // Reads the grid back with the spline weights: rows of the grid are first combined into one
    // row per output row, then each output pixel weighs three of its points.
    void readBack(const State& st, const TileView& out) const
    {
        const int f = factor_;
        // Output pixels lie in blocks b0 … b1 − 1 (block b centred on grid point b + 1).
        const int b0 = floorTo(out.rect.x - st.s.x, f) / f;
        const int b1 = ceilTo(out.rect.maxX() - st.s.x, f) / f;
        const int points = b1 - b0 + 2;
        thread_local std::vector<float> mixed;
        mixed.resize(std::size_t(points) * 4);
        for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
            const int by = (y - st.s.y) / f, ky = (y - st.s.y) - by * f;
            const float *r0 = st.at(b0, by), *r1 = st.at(b0, by + 1), *r2 = st.at(b0, by + 2);
            const Pixel4 wy0 = splatPixel(weights_[0][std::size_t(ky)]);
            const Pixel4 wy1 = splatPixel(weights_[1][std::size_t(ky)]);
            const Pixel4 wy2 = splatPixel(weights_[2][std::size_t(ky)]);
            float* mp = mixed.data();
            for (int p = 0; p < points * 4; p += 4)
                storePixel(
                    mp + p, loadPixel(r0 + p) * wy0 + loadPixel(r1 + p) * wy1 + loadPixel(r2 + p) * wy2);
            // Block by block. Across a block the three weights are quadratics of the place in
            // it, so the output is one quadratic, stepped by forward differences from the block's
            // first pixel (the same steps whichever tile the pixel falls in).
            for (int b = b0; b < b1; ++b) {
                const int x0 = std::max(out.rect.x, st.s.x + b * f),
                          x1 = std::min(out.rect.maxX(), st.s.x + (b + 1) * f);
                const int k0 = x0 - st.s.x - b * f;
                const float* m = mixed.data() + std::size_t(b - b0) * 4;
                const Pixel4 m0 = loadPixel(m), m1 = loadPixel(m + 4), m2 = loadPixel(m + 8);
                Pixel4 v = m0 * splatPixel(diff_[0][0]) + m1 * splatPixel(diff_[0][1])
                    + m2 * splatPixel(diff_[0][2]);
                Pixel4 d1 = m0 * splatPixel(diff_[1][0]) + m1 * splatPixel(diff_[1][1])
                    + m2 * splatPixel(diff_[1][2]);
                const Pixel4 d2 = m0 * splatPixel(diff_[2][0]) + m1 * splatPixel(diff_[2][1])
                    + m2 * splatPixel(diff_[2][2]);
                for (int i = 0; i < k0; ++i) {
                    v += d1;
                    d1 += d2;
                }
                float* o = out.at(x0, y);
                for (int i = 0; i < x1 - x0; ++i) {
                    storePixel(o + std::size_t(i) * 4, v);
                    v += d1;
                    d1 += d2;
                }
            }
        }
    }

    double sigma_;
    int factor_;
    double lowSigma_ = 0;
    int lowRadius_ = 1;
    int margin_ = 0;
    // weights_[d][m]: the share of grid point d − 1 (relative to the pixel's block) for the pixel m
    // places into its block.
    std::array<std::vector<float>, 3> weights_;
    // diff_[n][d]: the n-th forward difference, at a block's first pixel, of the weight of grid
    // point d − 1 (exact for a quadratic: the second difference is constant).
    std::array<std::array<float, 3>, 3> diff_ {};
};
} // namespace

NodePtr makeGaussianBlurNode(NodePtr input, double sigma)
{
    return std::make_shared<GaussianBlurNode>(std::move(input), sigma);
}

} // namespace tx
