// Gaussian blur with the radius as sigma, with OpenCV's separable filter on a grid prepared once
// per render over what the blur's users need. Large sigmas are blurred at a reduced scale: the
// input is box-averaged by a power of two f, blurred with a smaller sigma and enlarged bilinearly;
// the smaller sigma is chosen so that the variances of the three steps add up to sigma², so the
// impulse response keeps the asked width.
#include "platform/image/image_nodes.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// The reduction puts an impulse at its block's centre, up to (f − 1) / 2 pixels away; 4 keeps that
// below two pixels while cutting the work sixteenfold.
constexpr int kMaxFactor = 4;
// Wider blurs may reduce further while that error stays below sigma / 32; the factor must divide
// the render's tile sizes (256 × 64).
constexpr int kMaxWideFactor = 32;
// Sigmas come from documents and keyframes unchecked. Far beyond any control's range a wider blur
// changes nothing visible, while margins and work grow with sigma; bounding it keeps a damaged
// value from exhausting memory or overflowing pixel coordinates.
constexpr double kMaxSigma = 1000;

int reductionFactor(double sigma)
{
    int limit = kMaxFactor;
    while (limit < kMaxWideFactor && limit * 2 <= sigma / 16)
        limit *= 2;
    int f = 1;
    while (f < limit && sigma / (f * 2) >= 2.0)
        f *= 2;
    return f;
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
        double v = sigma_ * sigma_;
        if (factor_ > 1)
            v -= (f * f - 1) / 12 + f * f / 6; // box reduction and bilinear enlargement
        lowSigma_ = std::sqrt(std::max(v, 0.01)) / f;
        lowRadius_ = std::max(1, int(std::ceil(3 * lowSigma_)));
        margin_ = factor_ * (lowRadius_ + 2);
    }

    bool prepares() const override { return true; }

    PixelRect inputRoi(std::size_t, const PixelRect& out) const override
    {
        const PixelRect g = out.outset(margin_, margin_);
        const int x0 = floorTo(g.x, factor_), y0 = floorTo(g.y, factor_);
        return {x0, y0, ceilTo(g.maxX(), factor_) - x0, ceilTo(g.maxY(), factor_) - y0};
    }

    // The blurred grid of the whole needed region, at the reduced scale; the tiles enlarge from it.
    std::shared_ptr<const void> prepare(RegionEvaluator& re, const PixelRect& needed) const override
    {
        auto st = std::make_shared<State>();
        st->s = inputRoi(0, needed);
        const int f = factor_;
        st->lw = st->s.width / f;
        st->lh = st->s.height / f;
        std::shared_ptr<float> low = re.buffer(std::size_t(st->lw) * st->lh * 4);
        if (f > 1) {
            // Reduce tile by tile as the input is computed, so the input never exists whole.
            re.evaluateTiles(*inputs()[0], st->s, [&](const TileView& t) { reduce(t, *st, low.get()); });
        } else {
            re.evaluateRegion(*inputs()[0], TileView {low.get(), st->lw * 4, st->s});
        }
        st->grid = re.buffer(std::size_t(st->lw) * st->lh * 4);
        blurGrid(re, low.get(), st->grid.get(), st->lw, st->lh);
        return st;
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
        enlarge(*st, out);
    }

private:
    struct State {
        PixelRect s; // the input region, aligned to the reduction
        int lw = 0, lh = 0; // the grid's size
        std::shared_ptr<float> grid;
        const float* at(int i, int j) const
        {
            return grid.get() + (std::size_t(j) * lw + std::size_t(i)) * 4;
        }
    };

    // Box average of the f × f blocks of one tile (tiles are aligned to the blocks).
    void reduce(const TileView& t, const State& st, float* low) const
    {
        const int f = factor_;
        const float norm = 1.0f / float(f * f);
        const int i0 = (t.rect.x - st.s.x) / f, j0 = (t.rect.y - st.s.y) / f;
        const int bw = t.rect.width / f, bh = t.rect.height / f;
        for (int j = 0; j < bh; ++j) {
            float* o = low + (std::size_t(j0 + j) * st.lw + std::size_t(i0)) * 4;
            std::fill(o, o + std::size_t(bw) * 4, 0.0f);
            for (int k = 0; k < f; ++k) {
                const float* r = t.row(t.rect.y + j * f + k);
                for (int i = 0; i < bw; ++i)
                    for (int m = 0; m < f; ++m)
                        for (int c = 0; c < 4; ++c)
                            o[i * 4 + c] += r[(i * f + m) * 4 + c];
            }
            for (int i = 0; i < bw * 4; ++i)
                o[i] *= norm;
        }
    }

    void blurGrid(RegionEvaluator& re, float* low, float* blurred, int lw, int lh) const
    {
        const int r = lowRadius_;
        const cv::Mat kernel = cv::getGaussianKernel(2 * r + 1, lowSigma_, CV_32F);
        const cv::Mat src(lh, lw, CV_32FC4, low);
        re.parallelFor((lh + kStripeRows - 1) / kStripeRows, [&](int stripe) {
            const int j0 = stripe * kStripeRows, j1 = std::min(lh, j0 + kStripeRows);
            const int a = std::max(0, j0 - r), b = std::min(lh, j1 + r);
            thread_local cv::Mat tmp;
            cv::sepFilter2D(src.rowRange(a, b), tmp, CV_32F, kernel, kernel, cv::Point(-1, -1), 0,
                cv::BORDER_REPLICATE | cv::BORDER_ISOLATED);
            for (int j = j0; j < j1; ++j)
                std::copy_n(tmp.ptr<float>(j - a), std::size_t(lw) * 4, blurred + std::size_t(j) * lw * 4);
        });
    }

    // Bilinear enlargement of the grid (cell (i, j) centred at s.x + f·(i + 0.5), s.y + f·(j + 0.5)).
    void enlarge(const State& st, const TileView& out) const
    {
        const int f = factor_, lw = st.lw, lh = st.lh;
        const int n = out.rect.width;
        thread_local std::vector<int> xi;
        thread_local std::vector<float> xt;
        xi.resize(std::size_t(n));
        xt.resize(std::size_t(n));
        for (int i = 0; i < n; ++i) {
            const double u = (out.rect.x + i + 0.5 - st.s.x) / f - 0.5;
            const int i0 = std::clamp(int(std::floor(u)), 0, std::max(lw - 2, 0));
            xi[std::size_t(i)] = i0 * 4;
            xt[std::size_t(i)] = lw < 2 ? 0.0f : std::clamp(float(u - i0), 0.0f, 1.0f);
        }
        const int step = lw < 2 ? 0 : 4;
        for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
            const double v = (y + 0.5 - st.s.y) / f - 0.5;
            const int j0 = std::clamp(int(std::floor(v)), 0, std::max(lh - 2, 0));
            const float ty = lh < 2 ? 0.0f : std::clamp(float(v - j0), 0.0f, 1.0f);
            const float* ra = st.at(0, j0);
            const float* rb = lh < 2 ? ra : st.at(0, j0 + 1);
            float* o = out.row(y);
#if defined(__SSE2__)
            const __m128 vty = _mm_set1_ps(ty);
            for (int i = 0; i < n; ++i, o += 4) {
                const int c0 = xi[std::size_t(i)];
                const __m128 tx = _mm_set1_ps(xt[std::size_t(i)]);
                const __m128 a0 = _mm_loadu_ps(ra + c0), a1 = _mm_loadu_ps(ra + c0 + step);
                const __m128 b0 = _mm_loadu_ps(rb + c0), b1 = _mm_loadu_ps(rb + c0 + step);
                const __m128 top = _mm_add_ps(a0, _mm_mul_ps(_mm_sub_ps(a1, a0), tx));
                const __m128 bot = _mm_add_ps(b0, _mm_mul_ps(_mm_sub_ps(b1, b0), tx));
                _mm_storeu_ps(o, _mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bot, top), vty)));
            }
#else
            for (int i = 0; i < n; ++i, o += 4) {
                const int c0 = xi[std::size_t(i)];
                const float tx = xt[std::size_t(i)];
                for (int c = 0; c < 4; ++c) {
                    const float top = ra[c0 + c] + (ra[c0 + step + c] - ra[c0 + c]) * tx;
                    const float bot = rb[c0 + c] + (rb[c0 + step + c] - rb[c0 + c]) * tx;
                    o[c] = top + (bot - top) * ty;
                }
            }
#endif
        }
    }

    double sigma_;
    int factor_;
    double lowSigma_ = 0;
    int lowRadius_ = 1;
    int margin_ = 0;
};
} // namespace

NodePtr makeGaussianBlurNode(NodePtr input, double sigma)
{
    return std::make_shared<GaussianBlurNode>(std::move(input), sigma);
}

} // namespace tx
