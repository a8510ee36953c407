#include "platform/image/feathered_shape.h"

#include "platform/image/gaussian_region.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tx {

namespace {

constexpr int kShapeSubRows = 4; // samples down each pixel row of a curved shape

// The largest power of two at most an eighth of sigma (1 below a sigma of 8, at most 32): read back
// bilinearly, a grid f pixels apart departs from the exact blur by about 0.03 (f / sigma)², under a
// thousandth.
int shapeGridFactor(double sigma)
{
    int f = 1;
    while (f < 32 && 8 * f <= sigma)
        f *= 2;
    return f;
}

// fn(i) for i = 0 … n − 1, in bands of `band` spread over the render's threads.
void inShapeBands(
    const FeatheredShape::ParallelFor& parallelFor, int n, int band, const std::function<void(int)>& fn)
{
    parallelFor((n + band - 1) / band, [&](int b) {
        for (int i = b * band; i < std::min(n, (b + 1) * band); ++i)
            fn(i);
    });
}

PixelRect clampFrame(const FeatheredShape& s)
{
    return s.frame.isEmpty() ? PixelRect::unbounded() : s.frame;
}

// The rows of a curved shape, each one span [xl, xr] (the shape is convex), cut to [left, right].
struct ShapeSpans {
    bool ellipse = true;
    double cx = 0, cy = 0, a = 0, b = 0; // the ellipse's centre and half-axes
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0, rad = 0; // the rounded box
    double lo = 0, hi = 0; // heights with a span
    double left = -std::numeric_limits<double>::infinity(), right = std::numeric_limits<double>::infinity();

    explicit ShapeSpans(const FeatheredShape& s)
        : ellipse(s.kind == FeatheredShape::Kind::ellipse)
    {
        const ImageRect& r = s.rect;
        if (ellipse) {
            cx = r.midX();
            cy = r.midY();
            a = r.width / 2;
            b = r.height / 2;
            lo = r.y;
            hi = r.maxY();
            return;
        }
        // As the rounded rectangle generator draws it: the pixels whose centres lie in the box, the
        // outline's coverage of each (its area in the straight parts).
        const PixelRect p = PixelRect::covering(r);
        x0 = r.x;
        x1 = r.maxX();
        y0 = r.y;
        y1 = r.maxY();
        rad = std::clamp(s.radius, 0.0, std::min(r.width, r.height) / 2);
        left = p.x;
        right = p.maxX();
        lo = std::max(r.y, double(p.y));
        hi = std::min(r.maxY(), double(p.maxY()));
    }

    bool span(double y, double& xl, double& xr) const
    {
        if (ellipse) {
            const double t = (y - cy) / b;
            if (!(std::abs(t) < 1))
                return false;
            const double h = a * std::sqrt(1 - t * t);
            xl = cx - h;
            xr = cx + h;
        } else {
            const double d = std::max(y0 + rad - y, y - (y1 - rad)); // into a corner's rows
            double inset = 0;
            if (d > 0) {
                if (!(d < rad))
                    return false;
                inset = rad - std::sqrt(rad * rad - d * d);
            }
            xl = x0 + inset;
            xr = x1 - inset;
        }
        xl = std::max(xl, left);
        xr = std::min(xr, right);
        return xl < xr;
    }
};

// One row of block means: block i spans columns g0 + i·f … g0 + (i + 1)·f − 1 and rows J·f … J·f + f − 1.
class BlockRow {
public:
    BlockRow(const ShapeSpans& spans, const PixelRect& frame, int f, int g0, int n)
        : spans_(spans)
        , frame_(frame)
        , f_(f)
        , g0_(g0)
        , n_(n)
    {
    }

    void make(int J, float* out)
    {
        acc_.assign(std::size_t(n_), 0.0);
        full_.assign(std::size_t(n_) + 1, 0.0);
        for (int y = J * f_; y < (J + 1) * f_; ++y) {
            const int yy = std::clamp(y, frame_.y, frame_.maxY() - 1); // rows beyond read the edge's
            const double c0 = std::max(double(yy), spans_.lo), c1 = std::min(double(yy + 1), spans_.hi);
            if (!(c1 > c0))
                continue;
            const double step = (c1 - c0) / kShapeSubRows;
            for (int k = 0; k < kShapeSubRows; ++k) {
                double xl = 0, xr = 0;
                if (spans_.span(c0 + (k + 0.5) * step, xl, xr))
                    addSpan(xl, xr, step);
            }
        }
        double run = 0;
        const double area = double(f_) * f_;
        for (int i = 0; i < n_; ++i) {
            run += full_[std::size_t(i)];
            out[i] = float((acc_[std::size_t(i)] + run) / area);
        }
    }

private:
    void add(long i, double v)
    {
        if (i >= 0 && i < n_)
            acc_[std::size_t(i)] += v;
    }

    // Columns a … b (pixels, from g0) weighed by `weight`, partial blocks directly and whole ones
    // through the running sum.
    void addInside(double a, double b, double weight)
    {
        const double f = f_;
        a = std::clamp(a, -f, (n_ + 1) * f);
        b = std::clamp(b, -f, (n_ + 1) * f);
        const long ia = long(std::floor(a / f)), ib = long(std::floor(b / f));
        if (ia == ib) {
            add(ia, (b - a) * weight);
            return;
        }
        add(ia, ((double(ia) + 1) * f - a) * weight);
        add(ib, (b - double(ib) * f) * weight);
        const long from = std::max(ia + 1, 0L), to = std::min(ib - 1, long(n_) - 1);
        if (from <= to) {
            full_[std::size_t(from)] += f * weight;
            full_[std::size_t(to) + 1] -= f * weight;
        }
    }

    void addSpan(double xl, double xr, double weight)
    {
        const double fx0 = frame_.x, fx1 = frame_.maxX();
        const double a = std::max(xl, fx0), b = std::min(xr, fx1);
        if (!(b > a))
            return;
        addInside(a - g0_, b - g0_, weight);
        // Columns beyond the frame read its edge column.
        const double edgeL = std::max(0.0, std::min(b, fx0 + 1) - a);
        if (edgeL > 0)
            for (int i = 0; i < n_ && g0_ + i * f_ < frame_.x; ++i)
                add(i, std::clamp(frame_.x - (g0_ + i * f_), 0, f_) * edgeL * weight);
        const double edgeR = std::max(0.0, b - std::max(a, fx1 - 1));
        if (edgeR > 0)
            for (int i = std::max(0, (frame_.maxX() - g0_) / f_ - 1); i < n_; ++i)
                add(i, std::clamp(g0_ + (i + 1) * f_ - frame_.maxX(), 0, f_) * edgeR * weight);
    }

    const ShapeSpans& spans_;
    const PixelRect frame_;
    const int f_, g0_, n_;
    std::vector<double> acc_, full_;
};

// The box: its blur is the product of the blurs of its columns and of its rows. One axis: the
// weights of the taps around each of n pixels from `from` that land in [p0, p1) once clamped to
// [e0, e1).
std::vector<float> boxProfile(int from, int n, int p0, int p1, int e0, int e1, const std::vector<float>& w)
{
    const int r = int(w.size()) - 1;
    std::vector<float> out(std::size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        double s = 0;
        for (int k = -r; k <= r; ++k) {
            const int c = std::clamp(from + i + k, e0, e1 - 1);
            if (c >= p0 && c < p1)
                s += w[std::size_t(std::abs(k))];
        }
        out[std::size_t(i)] = float(s);
    }
    return out;
}

} // namespace

void FeatheredShape::fill(float* out, const PixelRect& r, const ParallelFor& parallelFor) const
{
    if (r.isEmpty())
        return;
    const PixelRect frame = clampFrame(*this);
    const double s = std::max(sigma, 0.5);
    if (kind == Kind::box) {
        const PixelRect p = PixelRect::covering(rect);
        const std::vector<float> w = gaussianHalfWeights(s, std::max(1, int(std::ceil(3 * s))));
        const std::vector<float> across = p.isEmpty()
            ? std::vector<float>(std::size_t(r.width), 0.0f)
            : boxProfile(r.x, r.width, p.x, p.maxX(), frame.x, frame.maxX(), w);
        const std::vector<float> down = p.isEmpty()
            ? std::vector<float>(std::size_t(r.height), 0.0f)
            : boxProfile(r.y, r.height, p.y, p.maxY(), frame.y, frame.maxY(), w);
        inShapeBands(parallelFor, r.height, 16, [&](int j) {
            float* o = out + std::size_t(j) * std::size_t(r.width);
            const float k = down[std::size_t(j)];
            for (int i = 0; i < r.width; ++i)
                o[i] = invert ? 1 - across[std::size_t(i)] * k : across[std::size_t(i)] * k;
        });
        return;
    }

    // Grid point i stands for columns i·f … i·f + f − 1, its centre at (i + 0.5)·f; the block means
    // are blurred with what is left of sigma once the blocks' width and the bilinear reading have
    // added theirs (f² / 12 and f² / 6).
    const int f = shapeGridFactor(s);
    const double gridSigma = f == 1 ? s : std::sqrt(std::max(s * s - f * f / 4.0, 0.25)) / f;
    const int R = std::max(1, int(std::ceil(3 * gridSigma)));
    const std::vector<float> w = gaussianHalfWeights(gridSigma, R);
    const auto point = [f](int p) { return int(std::floor((p + 0.5) / f - 0.5)); };
    const int i0 = point(r.x), i1 = point(r.maxX() - 1) + 1, j0 = point(r.y), j1 = point(r.maxY() - 1) + 1;
    const int gw = i1 - i0 + 1, gh = j1 - j0 + 1, bw = gw + 2 * R, bh = gh + 2 * R;
    std::vector<float> blocks(std::size_t(bw) * std::size_t(bh)), grid(std::size_t(gw) * std::size_t(gh));
    const ShapeSpans spans(*this);
    inShapeBands(parallelFor, bh, 8, [&](int j) {
        BlockRow row(spans, frame, f, (i0 - R) * f, bw);
        row.make(j0 - R + j, blocks.data() + std::size_t(j) * std::size_t(bw));
    });
    separableBlur(parallelFor, blocks.data(), bw, grid.data(), gw, gw, gh, 1, w);

    std::vector<int> at(std::size_t(r.width));
    std::vector<float> tx(std::size_t(r.width));
    for (int x = 0; x < r.width; ++x) {
        const double u = (r.x + x + 0.5) / f - 0.5;
        const int i = int(std::floor(u));
        at[std::size_t(x)] = i - i0;
        tx[std::size_t(x)] = float(u - i);
    }
    inShapeBands(parallelFor, r.height, 16, [&](int row) {
        const double v = (r.y + row + 0.5) / f - 0.5;
        const int j = int(std::floor(v));
        const float ty = float(v - j);
        const float* g0 = grid.data() + std::size_t(j - j0) * std::size_t(gw);
        const float* g1 = ty > 0 ? g0 + gw : g0;
        thread_local std::vector<float> mixed;
        mixed.resize(std::size_t(gw));
        for (int i = 0; i < gw; ++i)
            mixed[std::size_t(i)] = g0[i] + (g1[i] - g0[i]) * ty;
        float* o = out + std::size_t(row) * std::size_t(r.width);
        const float* m = mixed.data();
        for (int x = 0; x < r.width; ++x) {
            const int i = at[std::size_t(x)];
            const float c = m[i] + (m[i + std::min(1, gw - 1 - i)] - m[i]) * tx[std::size_t(x)];
            o[x] = invert ? 1 - c : c;
        }
    });
}

} // namespace tx
