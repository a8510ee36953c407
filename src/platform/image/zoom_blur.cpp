#include "platform/image/zoom_blur.h"

#include "platform/image/bgra_node.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/image_node.h"
#include "platform/image/pixel4.h"
#include "platform/image/zoom_blur_halving.h"
#include "platform/image/zoom_blur_rows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace tx {

namespace {

// Where each pass reads: for pass k (1 … passes) and every column and row of the region, the
// position scaled toward the centre (held to the region), its pixel and the weight of the next.
struct Plan {
    int w = 0, h = 0, passes = 0;
    std::vector<std::vector<std::ptrdiff_t>> colA, colB; // float offsets within a row
    std::vector<std::vector<float>> colT;
    std::vector<int> paired; // columns reading a pixel and the next one; the rest are held at the edge
    std::vector<std::vector<int>> rowA, rowB; // rows of the region
    std::vector<std::vector<float>> rowT;

    // Fills the plan anew, keeping the room its lists already have.
    void build(const PixelRect& r, ImagePoint c, double step, int passCount)
    {
        w = r.width;
        h = r.height;
        passes = passCount;
        const std::size_t lists = std::size_t(passCount) + 1;
        for (auto* v : {&colA, &colB})
            v->resize(lists);
        colT.resize(lists);
        paired.resize(lists);
        for (auto* v : {&rowA, &rowB})
            v->resize(lists);
        rowT.resize(lists);
        const auto taps = [](double centre, int i0, int count, double s, int lo, int hi, auto&& put) {
            const double p0 = centre + (i0 + 0.5 - centre) * s - 0.5;
            for (int i = 0; i < count; ++i) {
                const double p = std::clamp(p0 + i * s, double(lo), double(hi));
                const int q = int(std::floor(p));
                put(i, q, std::min(q + 1, hi), float(p - q));
            }
        };
        double s = step;
        for (int k = 1; k <= passes; ++k, s *= s) {
            const auto K = std::size_t(k);
            colA[K].resize(std::size_t(w));
            colB[K].resize(std::size_t(w));
            colT[K].resize(std::size_t(w));
            taps(c.x, r.x, w, s, r.x, r.maxX() - 1, [&](int i, int q0, int q1, float t) {
                colA[K][std::size_t(i)] = std::ptrdiff_t(q0 - r.x) * 4;
                colB[K][std::size_t(i)] = std::ptrdiff_t(q1 - r.x) * 4;
                colT[K][std::size_t(i)] = t;
            });
            int n = w;
            while (n > 0 && colB[K][std::size_t(n - 1)] != colA[K][std::size_t(n - 1)] + 4)
                --n;
            paired[K] = n;
            rowA[K].resize(std::size_t(h));
            rowB[K].resize(std::size_t(h));
            rowT[K].resize(std::size_t(h));
            taps(c.y, r.y, h, s, r.y, r.maxY() - 1, [&](int j, int q0, int q1, float t) {
                rowA[K][std::size_t(j)] = q0 - r.y;
                rowB[K][std::size_t(j)] = q1 - r.y;
                rowT[K][std::size_t(j)] = t;
            });
        }
    }
};

// The rows the halves make together, each pass of all before the next (see Sweep::computeRows).
constexpr int kGroup = 4;

// The rows of every pass while the passes run: pass 0 is the input, the last pass the output; the
// rows in between are kept for the few rows around the centre (the central block, which both
// halves read), and otherwise in a ring per pass and half, as long as rows farther out read them.
// A row reads only rows between it and the centre (and, near the centre, the row across it), so
// each half goes outward row by row, every pass of a row before the next row.
class Rows {
public:
    // The input over r: held whole in `in`, or else read from `bytes` (an opaque picture with its
    // edges repeated) a row at a time, by makeInput, into rows of its own like a pass's.
    Rows(RegionEvaluator& re, const Plan& plan, const PixelRect& r, const TileView& in, const BgraNode* bytes,
        const TileView& out, int cLo, int cHi)
        : plan_(plan)
        , r_(r)
        , in_(in)
        , bytes_(bytes)
        , out_(out)
        , cLo_(cLo)
        , cHi_(cHi)
        , stride_(std::size_t(plan.w) * 4)
    {
        // The central rows of passes 0 (when read from bytes) … p − 1, by pass.
        const int p = plan.passes;
        central_ = re.buffer(std::max<std::size_t>(1, std::size_t(p) * std::size_t(cHi - cLo) * stride_));
        for (int m = bytes ? 0 : 1; m < p; ++m) {
            // The farthest row back that pass m + 1 of a row reads, counted in rows of this half.
            int up = 1, down = 1;
            const auto M = std::size_t(m + 1);
            for (int j = cHi; j < plan.h; ++j)
                up = std::max(up, j - std::max(plan.rowA[M][std::size_t(j)], cHi) + 1);
            for (int j = 0; j < cLo; ++j)
                down = std::max(down, std::min(plan.rowB[M][std::size_t(j)], cLo - 1) - j + 1);
            // Kept kGroup − 1 rows longer: a group's last row is made before its first row's next
            // pass reads.
            ring(upper_, m, up + kGroup - 1, re);
            ring(lower_, m, down + kGroup - 1, re);
        }
    }

    float* row(int pass, int j) const
    {
        if (pass == 0 && !bytes_)
            return in_.data + std::size_t(j) * std::size_t(in_.stride);
        if (pass == plan_.passes)
            return out_.data + std::size_t(j) * std::size_t(out_.stride);
        if (j >= cLo_ && j < cHi_)
            return central_.get()
                + (std::size_t(pass) * std::size_t(cHi_ - cLo_) + std::size_t(j - cLo_)) * stride_;
        const Ring& ring = (j >= cHi_ ? upper_ : lower_)[std::size_t(pass)];
        return ring.rows.get() + std::size_t(j % ring.capacity) * stride_;
    }

    // Reads input row j from the picture's bytes (when it comes from them), before any pass reads
    // it.
    void makeInput(int j) const
    {
        if (bytes_)
            bytes_->readClampedRow(r_.x, r_.y + j, plan_.w, row(0, j));
    }

private:
    struct Ring {
        std::shared_ptr<float> rows;
        int capacity = 1;
    };

    void ring(std::array<Ring, 9>& rings, int pass, int capacity, RegionEvaluator& re)
    {
        rings[std::size_t(pass)] = {re.buffer(std::size_t(capacity) * stride_), capacity};
    }

    const Plan& plan_;
    PixelRect r_;
    TileView in_;
    const BgraNode* bytes_;
    TileView out_;
    int cLo_, cHi_;
    std::size_t stride_;
    std::shared_ptr<float> central_;
    std::array<Ring, 9> upper_, lower_; // by pass; passes are at most 8
};

// Computes pass k of rows, scaling each source row across once while the two last ones are reused
// (a row's two source rows are mostly the next row's too); with AVX2, straight from the source
// rows instead (computeV3, computeRowsV3). One per task. Its rows are the thread's own, kept
// from frame to frame: a sweep runs no parallelFor, so no other sweep starts on its thread while it
// lives.
class Sweep {
public:
    Sweep(const Plan& plan, const Rows& rows)
        : plan_(plan)
        , rows_(rows)
        , cache_(threadCache())
    {
        cache_.resize(std::max(cache_.size(), std::size_t(plan.passes) + 1));
        for (Cached& c : cache_) {
            c.slot[0].row = c.slot[1].row = -1;
            c.next = 0;
        }
    }

    void compute(int k, int j)
    {
        const auto K = std::size_t(k), J = std::size_t(j);
        const float t = plan_.rowT[K][J];
#if defined(__x86_64__)
        if (hasX86_64V3()) {
            computeV3(k, j);
            return;
        }
#endif
        const float* top = across(k, plan_.rowA[K][J]);
        // A weight of 0 reads only the first row (the second may lie in a row not yet made).
        const float* bottom = t > 0 ? across(k, plan_.rowB[K][J]) : top;
        picked<zoomrows::mixBody>(rows_.row(k - 1, j), top, bottom, t, rows_.row(k, j), plan_.w * 4);
    }

    // Pass k of n (1 … 4) neighbouring rows (in either order), each as compute makes it; each
    // row's pass k − 1 must be made. With AVX2, rows that read source rows in a row, or two rows
    // that read the same two, are made in one sweep over those rows (see passRowsV3).
    void computeRows(int k, const int* rows, int n)
    {
#if defined(__x86_64__)
        if (hasX86_64V3()) {
            if (n == 4 && computeRowsV3(k, rows, 4))
                return;
            if (n >= 2) {
                if (!computeRowsV3(k, rows, 2)) {
                    compute(k, rows[0]);
                    compute(k, rows[1]);
                }
                computeRows(k, rows + 2, n - 2);
                return;
            }
        }
#endif
        for (int r = 0; r < n; ++r)
            compute(k, rows[r]);
    }

private:
#if defined(__x86_64__)
    // computeRows with AVX2 for 2 or 4 rows, where their source rows lie in a row (or two rows read
    // the same two) and every weight is above 0; false, and nothing made, otherwise.
    bool computeRowsV3(int k, const int* rows, int n)
    {
        const auto K = std::size_t(k);
        const std::vector<int>&A = plan_.rowA[K], &B = plan_.rowB[K];
        const std::vector<float>& T = plan_.rowT[K];
        // In the order of their source rows: the rows go outward, their sources toward the centre
        // (or the same way where they lie together).
        std::array<int, 4> j {};
        std::copy_n(rows, n, j.begin());
        if (A[std::size_t(j[std::size_t(n - 1)])] < A[std::size_t(j[0])])
            std::reverse(j.begin(), j.begin() + n);
        std::array<const float*, 5> src {};
        std::array<const float*, 4> own {};
        std::array<float*, 4> out {};
        std::array<float, 4> tRow {};
        bool consecutive = true, aligned = true;
        for (int r = 0; r < n; ++r) {
            const auto J = std::size_t(j[std::size_t(r)]), R = std::size_t(r);
            tRow[R] = T[J];
            if (!(tRow[R] > 0))
                return false;
            if (r > 0 && A[J] != B[std::size_t(j[R - 1])])
                consecutive = false;
            src[R] = rows_.row(k - 1, A[J]);
            src[R + 1] = rows_.row(k - 1, B[J]);
            own[R] = rows_.row(k - 1, int(J));
            out[R] = rows_.row(k, int(J));
            aligned = aligned && (reinterpret_cast<std::uintptr_t>(out[R]) & 31) == 0;
        }
        const bool shared = n == 2 && A[std::size_t(j[0])] == A[std::size_t(j[1])]
            && B[std::size_t(j[0])] == B[std::size_t(j[1])];
        if (!consecutive && !shared)
            return false;
        if (!consecutive)
            src[1] = rows_.row(k - 1, B[std::size_t(j[0])]);
        zoomrows::passRowsV3(n, shared, k == plan_.passes && aligned, src.data(), tRow.data(), own.data(),
            out.data(), plan_.colA[K].data(), plan_.colB[K].data(), plan_.colT[K].data(), plan_.paired[K],
            plan_.w);
        return true;
    }

    // compute with AVX2, straight from the source rows (see passRowV3); the slots stay unused.
    void computeV3(int k, int j)
    {
        const auto K = std::size_t(k), J = std::size_t(j);
        const float t = plan_.rowT[K][J];
        const float* top = rows_.row(k - 1, plan_.rowA[K][J]);
        const float* bottom = t > 0 ? rows_.row(k - 1, plan_.rowB[K][J]) : top;
        zoomrows::passRowV3(top, bottom, plan_.colA[K].data(), plan_.colB[K].data(), plan_.colT[K].data(), t,
            rows_.row(k - 1, j), rows_.row(k, j), plan_.paired[K], plan_.w);
    }
#endif

    struct Slot {
        int row = -1;
        std::vector<float> px;
    };
    struct Cached {
        Slot slot[2];
        int next = 0;
    };

    // Row j of pass k − 1 scaled across for pass k.
    const float* across(int k, int j)
    {
        Cached& c = cache_[std::size_t(k)];
        for (const Slot& s : c.slot)
            if (s.row == j)
                return s.px.data();
        Slot& s = c.slot[c.next];
        c.next ^= 1;
        s.row = j;
        s.px.resize(std::size_t(plan_.w) * 4);
        const auto K = std::size_t(k);
        const float* src = rows_.row(k - 1, j);
        const int paired = plan_.paired[K];
        picked<zoomrows::acrossBody>(src, plan_.colA[K].data(), plan_.colT[K].data(), s.px.data(), paired);
        for (int i = paired; i < plan_.w; ++i) {
            const auto I = std::size_t(i);
            const Pixel4 p = loadPixel(src + plan_.colA[K][I]);
            storePixel(s.px.data() + I * 4,
                p + (loadPixel(src + plan_.colB[K][I]) - p) * splatPixel(plan_.colT[K][I]));
        }
        return s.px.data();
    }

    static std::vector<Cached>& threadCache()
    {
        thread_local std::vector<Cached> cache;
        return cache;
    }

    const Plan& plan_;
    const Rows& rows_;
    std::vector<Cached>& cache_;
};

// Runs the passes over r into out (the same rectangle), about centre in r's pixels, from `in`
// over all of r, or else from `bytes`, read a row at a time just before the passes of the row: the
// input at full size is then never held whole.
void runPasses(RegionEvaluator& re, const PixelRect& r, const TileView& in, const BgraNode* bytes,
    const TileView& out, ImagePoint centre, double step, int passes)
{
    const int h = r.height;
    // The calling thread's own plan, kept from frame to frame: while it waits in parallelFor it runs
    // only this job's halves, so no other run of the passes starts on it meanwhile.
    // (Named through a reference: a lambda names a thread_local itself, on whichever thread it runs.)
    thread_local Plan threadPlan;
    threadPlan.build(r, centre, step, passes);
    const Plan& plan = threadPlan;
    // The central block: the rows within two and a half rows of the centre, which read rows on
    // either side of it. Rows below it form the lower half, rows above the upper.
    const auto firstFrom
        = [&](double from) { return int(std::clamp(std::ceil(from - 0.5 - r.y), 0.0, double(h))); };
    const int cLo = firstFrom(centre.y - 2.5), cHi = std::max(cLo, firstFrom(centre.y + 2.5 + 1e-9));
    const Rows rows(re, plan, r, in, bytes, out, cLo, cHi);
    {
        for (int j = cLo; j < cHi; ++j)
            rows.makeInput(j);
        Sweep central(plan, rows);
        for (int k = 1; k <= passes; ++k)
            for (int j = cLo; j < cHi; ++j)
                central.compute(k, j);
    }
    re.parallelFor(2, [&](int half) {
        Sweep sweep(plan, rows);
        // Outward kGroup rows at a time, each pass of all of them before the next pass (a row reads
        // no row beyond it but where its weight is 0), then the few rows left.
        const int step = half == 0 ? 1 : -1, end = half == 0 ? h : -1;
        for (int j = half == 0 ? cHi : cLo - 1; j != end;) {
            std::array<int, kGroup> group {};
            int n = 0;
            for (; n < kGroup && j != end; ++n, j += step) {
                group[std::size_t(n)] = j;
                rows.makeInput(j);
            }
            for (int k = 1; k <= passes; ++k)
                sweep.computeRows(k, group.data(), n);
        }
    });
}

// Where pixel v of a full-size line reads the half-size line [lo, hi): its two pixels (from lo)
// and the weight of the second, held to the line.
struct Tap {
    int a = 0, b = 0;
    float t = 0;
};
Tap upTap(int v, int lo, int hi)
{
    const double u = std::clamp((v + 0.5) / 2 - 0.5, double(lo), double(hi - 1));
    const int q = int(std::floor(u));
    return {q - lo, std::min(q + 1, hi - 1) - lo, float(u - q)};
}

// The two half-size rows mixed by t (n floats). Built for AVX2 too.
[[gnu::always_inline]] inline void upMixBody(
    const float* top, const float* bottom, float t, float* mixed, int n)
{
    for (int i = 0; i < n; ++i)
        mixed[i] = top[i] + (bottom[i] - top[i]) * t;
}

// out read bilinearly from the half-size in, held to in's rectangle: each row the two half-size rows
// it lies between mixed over the columns the tile reads, then read across. Render threads: one tile.
void upsample(const TileView& in, const TileView& out)
{
    const PixelRect &r = out.rect, &h = in.rect;
    if (r.isEmpty())
        return;
    thread_local std::vector<std::ptrdiff_t> colA, colB;
    thread_local std::vector<float> colT, mixed;
    const auto n = std::size_t(r.width);
    colA.resize(n);
    colB.resize(n);
    colT.resize(n);
    // Columns read, from first to last (the taps only grow along the row).
    const int first = upTap(r.x, h.x, h.maxX()).a, last = upTap(r.maxX() - 1, h.x, h.maxX()).b;
    for (std::size_t i = 0; i < n; ++i) {
        const Tap c = upTap(r.x + int(i), h.x, h.maxX());
        colA[i] = std::ptrdiff_t(c.a - first) * 4;
        colB[i] = std::ptrdiff_t(c.b - first) * 4;
        colT[i] = c.t;
    }
    // The columns reading a pixel and the next one; the rest are held at the right edge.
    int paired = int(n);
    while (paired > 0 && colB[std::size_t(paired - 1)] != colA[std::size_t(paired - 1)] + 4)
        --paired;
    const int span = (last - first + 1) * 4;
    mixed.resize(std::size_t(span));
    for (int j = r.y; j < r.maxY(); ++j) {
        const Tap row = upTap(j, h.y, h.maxY());
        picked<upMixBody>(in.row(h.y + row.a) + std::ptrdiff_t(first) * 4,
            in.row(h.y + row.b) + std::ptrdiff_t(first) * 4, row.t, mixed.data(), span);
        float* o = out.row(j);
#if defined(__x86_64__)
        if (hasX86_64V3())
            zoomrows::acrossV3(mixed.data(), colA.data(), colT.data(), o, paired);
        else
#endif
            picked<zoomrows::acrossBody>(mixed.data(), colA.data(), colT.data(), o, paired);
        for (std::size_t i = std::size_t(paired); i < n; ++i) {
            const Pixel4 p = loadPixel(mixed.data() + colA[i]);
            storePixel(o + i * 4, p + (loadPixel(mixed.data() + colB[i]) - p) * splatPixel(colT[i]));
        }
    }
}

class ZoomBlurNode : public ImageNode {
public:
    ZoomBlurNode(NodePtr input, ImagePoint centre, double amount, int passes, int scale)
        : ImageNode(input->extent(), {input})
        , centre_(centre)
        , passes_(passes)
        , scale_(scale)
    {
        const double smallest = std::max(1 - amount / 100, 0.0);
        step_ = std::pow(std::max(smallest, 1e-6), 1.0 / ((1 << passes) - 1));
        smallest_ = smallest;
    }

    bool prepares() const override { return true; }

    // Every pass, the averaging at half size and the reading back mix pixels of the input held to
    // what it shows: over an opaque input each alpha stays exactly 1 (1 + (1 − 1) · t, (1 + 1) · 0.5).
    bool opaqueOver(const PixelRect& r) const override
    {
        const ImageNode& in = *inputs()[0];
        return bounds().contains(r) && !in.bounds().isEmpty() && in.opaqueOver(in.bounds());
    }

    // What a rectangle reads: itself and its copy scaled toward the centre.
    PixelRect inputRoi(std::size_t, const PixelRect& out) const override
    {
        const ImageRect r = out.toImageRect();
        const double s = smallest_;
        const ImageRect scaled {
            centre_.x + (r.x - centre_.x) * s, centre_.y + (r.y - centre_.y) * s, r.width * s, r.height * s};
        return PixelRect::enclosing(r.united(scaled)).outset(2, 2).intersected(inputs()[0]->bounds());
    }

    std::shared_ptr<const void> prepare(RegionEvaluator& re, const PixelRect& needed) const override
    {
        auto st = std::make_shared<State>();
        st->r = inputRoi(0, needed);
        if (st->r.isEmpty())
            return st;
        const int w = st->r.width, h = st->r.height;
        const std::size_t n = std::size_t(w) * std::size_t(h) * 4;
        if (scale_ == 1) {
            // The input read in place where it is held for the render; an opaque picture with its
            // edges repeated (a decoded frame) straight from its bytes as the passes go; anything
            // else evaluated whole first.
            std::optional<TileView> inView = re.held(*inputs()[0], st->r);
            const BgraNode* bytes = inView ? nullptr : clampedOpaqueBytes(*inputs()[0]);
            std::shared_ptr<float> in;
            if (!inView && !bytes) {
                in = re.buffer(n);
                inView = TileView {in.get(), w * 4, st->r};
                re.evaluateRegion(*inputs()[0], *inView);
            }
            st->px = re.buffer(n);
            runPasses(re, st->r, inView.value_or(TileView {}), bytes, {st->px.get(), w * 4, st->r}, centre_,
                step_, passes_);
            return st;
        }
        // At half size only the half-size result is kept; tiles read it back as they are drawn.
        st->hr = halved(st->r);
        const std::size_t hn = std::size_t(st->hr.width) * std::size_t(st->hr.height) * 4;
        const std::shared_ptr<float> small = re.buffer(hn);
        st->half = re.buffer(hn);
        const TileView smallView {small.get(), st->hr.width * 4, st->hr};
        if (!downsampleTiles(re, *inputs()[0], st->r, smallView)) {
            const std::shared_ptr<float> in = re.buffer(n);
            const TileView inView {in.get(), w * 4, st->r};
            re.evaluateRegion(*inputs()[0], inView);
            downsample(re, inView, smallView);
        }
        runPasses(re, st->hr, smallView, nullptr, {st->half.get(), st->hr.width * 4, st->hr},
            {centre_.x / 2, centre_.y / 2}, step_, passes_);
        return st;
    }

    // The blurred region is kept for the whole render (at scale 1).
    std::optional<TileView> held(EvalContext& ctx, const PixelRect& r) const override
    {
        const auto* st = static_cast<const State*>(ctx.prepared(*this));
        if (!st || !st->px || r.isEmpty() || !st->r.contains(r))
            return std::nullopt;
        return TileView {st->px.get(), st->r.width * 4, st->r}.sub(r);
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        const auto* st = static_cast<const State*>(ctx.prepared(*this));
        if (!st || !(st->px || st->half) || !st->r.contains(out.rect)) {
            out.clear();
            return;
        }
        if (st->half) {
            upsample({st->half.get(), st->hr.width * 4, st->hr}, out);
            return;
        }
        const TileView v {st->px.get(), st->r.width * 4, st->r};
        for (int y = out.rect.y; y < out.rect.maxY(); ++y)
            std::copy_n(v.at(out.rect.x, y), std::size_t(out.rect.width) * 4, out.row(y));
    }

private:
    // The result over r at scale 1, or over hr, the half-size grid over r, at scale 2.
    struct State {
        PixelRect r, hr;
        std::shared_ptr<float> px, half;
    };

    ImagePoint centre_;
    int passes_, scale_;
    double step_ = 1, smallest_ = 1;
};

} // namespace

Image zoomBlur(const Image& in, ImagePoint centre, double amount, int passes, int scale)
{
    return Image(std::make_shared<ZoomBlurNode>(
        in.node(), centre, amount, std::clamp(passes, 1, 8), scale == 2 ? 2 : 1));
}

int zoomBlurPasses(double amount, int scale)
{
    // Enough scales that neighbouring ones lie about three pixels apart 1200 pixels from the centre
    // (the corner of a 1080p frame), counted in the pixels the passes run on; the bilinear reads
    // soften what lies between.
    const double longest = amount / 100 * 1200 / (scale == 2 ? 2 : 1);
    return std::clamp(int(std::ceil(std::log2(std::max(longest / 3, 2.0)))), 1, 8);
}

} // namespace tx
