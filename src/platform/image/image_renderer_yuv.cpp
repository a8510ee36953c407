// ImageRenderer::renderYuv420: a picture drawn into an encoder's 8-bit 4:2:0 planes, as an export
// to H.264 or HEVC takes them, with no BGRA frame between; what it shares with the BGRA render is in
// image_render_parts.h.
#include "platform/image/image_renderer.h"

#include "platform/image/bgra_node.h"
#include "platform/image/colour_chain.h"
#include "platform/image/dissolve_node.h"
#include "platform/image/float_buffer_pool.h"
#include "platform/image/image_nodes.h"
#include "platform/image/image_render_parts.h"
#include "platform/image/pixel_convert.h"
#include "platform/image/placement_sampler.h"
#include "platform/image/render_job.h"
#include "platform/image/work_pool.h"
#include "platform/image/yuv420_rows.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace tx {

namespace {

// The fewest chroma rows of a band of the encoder's planes made over a decoded picture: each band
// makes seven rows of its neighbours again.
constexpr int kYuvBandRows = 48;

// An encoder's 8-bit 4:2:0 planes of a rectangle of the working space (y up), the top row first.
// Luma goes straight into its plane. A row one thread makes whole (wholeRun, then wholeDone) has
// its chroma made at full resolution in a row of the thread's own and filtered across at once into
// a half-width row of the frame; a row that several tiles make in pieces (pieceRun) has it kept at
// full resolution, filtered across in finish(). finish() then filters every column down into the
// chroma planes (yuv420_rows.h).
class YuvFrame {
public:
    YuvFrame(const PixelRect& rect, YuvMatrix matrix, const Yuv420Planes& planes)
        : rect_(rect)
        , k_(YuvCoefficients::of(matrix))
        , planes_(planes)
        , cw_((rect.width + 1) / 2)
        , pieceRows_(std::make_unique<std::atomic<bool>[]>(std::size_t(rect.height)))
    {
        // Kept by the rendering thread for its next frame.
        thread_local std::vector<std::int16_t> half;
        const std::size_t size = std::size_t(cw_) * std::size_t(rect.height) * 2;
        if (half.size() < size)
            half.resize(size);
        halfU_ = half.data();
        halfV_ = halfU_ + std::ptrdiff_t(cw_) * rect.height;
    }

    const PixelRect& rect() const { return rect_; }
    const YuvCoefficients& k() const { return k_; }
    const Yuv420Planes& planes() const { return planes_; }

    // Where the pixels of row y from x on go, for a row this thread makes whole (luma null: not
    // wanted).
    YuvRowOut wholeRun(int x, int y, bool luma) const
    {
        const YuvRowOut o = wholeRun(x, y);
        return {luma ? o.luma : nullptr, o.u, o.v};
    }
    // This thread's row made whole at full resolution, edges repeated, for a pass of its own.
    void wholeChroma(const std::int16_t*& u, const std::int16_t*& v) const
    {
        const WholeRow& w = wholeRow();
        repeatChromaEdges(w.u, rect_.width);
        repeatChromaEdges(w.v, rect_.width);
        u = w.u;
        v = w.v;
    }

    // Where the pixels of row y from x on go, for a row this thread makes whole.
    YuvRowOut wholeRun(int x, int y) const
    {
        const WholeRow& w = wholeRow();
        const int c = x - rect_.x;
        return {luma(y) + c, w.u + c, w.v + c};
    }
    // This thread has made row y whole.
    void wholeDone(int y) const
    {
        const WholeRow& w = wholeRow();
        repeatChromaEdges(w.u, rect_.width);
        repeatChromaEdges(w.v, rect_.width);
        const std::ptrdiff_t r = rowOf(y);
        halveChromaAcross(w.u, cw_, halfU_ + r * cw_);
        halveChromaAcross(w.v, cw_, halfV_ + r * cw_);
    }

    // Rows made in pieces: allowPieces (on the rendering thread, before any) makes room for their
    // chroma at full resolution.
    void allowPieces() const
    {
        if (fullU_)
            return;
        thread_local std::vector<std::int16_t> full;
        fullStride_ = std::ptrdiff_t(rect_.width) + 2 * kYuvChromaEdge;
        const std::size_t size = std::size_t(fullStride_) * std::size_t(rect_.height) * 2;
        if (full.size() < size)
            full.resize(size);
        fullU_ = full.data() + kYuvChromaEdge;
        fullV_ = fullU_ + fullStride_ * rect_.height;
    }
    YuvRowOut pieceRun(int x, int y) const
    {
        const std::ptrdiff_t r = rowOf(y), c = x - rect_.x;
        pieceRows_[std::size_t(r)].store(true, std::memory_order_relaxed);
        return {luma(y) + c, fullU_ + r * fullStride_ + c, fullV_ + r * fullStride_ + c};
    }
    // A run at the rectangle's left or right end repeats its edge samples past it.
    void pieceEdges(int x, int y, int n) const
    {
        if (n <= 0)
            return;
        const std::ptrdiff_t r = rowOf(y);
        for (std::int16_t* row : {fullU_ + r * fullStride_, fullV_ + r * fullStride_}) {
            if (x == rect_.x)
                std::fill(row - kYuvChromaEdge, row, row[0]);
            if (x + n == rect_.maxX())
                std::fill(row + rect_.width, row + rect_.width + kYuvChromaEdge, row[rect_.width - 1]);
        }
    }

    // Whether the chroma planes are written already (the rows were filtered in bands of their own),
    // or are to be made from the frame's half rows in finish().
    void chromaDone(bool done) const { chromaDone_ = done; }

    // The chroma planes from the rows made, in bands of rows over the pool.
    void finish(WorkPool& pool) const
    {
        if (chromaDone_)
            return;
        const int h = rect_.height;
        constexpr int kRows = 16;
        if (fullU_)
            pool.parallelFor((h + kRows - 1) / kRows, [&](int band) {
                for (int r = band * kRows; r < std::min(h, (band + 1) * kRows); ++r)
                    if (pieceRows_[std::size_t(r)].load(std::memory_order_relaxed)) {
                        halveChromaAcross(fullU_ + r * fullStride_, cw_, halfU_ + std::ptrdiff_t(r) * cw_);
                        halveChromaAcross(fullV_ + r * fullStride_, cw_, halfV_ + std::ptrdiff_t(r) * cw_);
                    }
            });
        const int rows = (h + 1) / 2;
        pool.parallelFor((rows + kRows - 1) / kRows, [&](int band) {
            for (int j = band * kRows; j < std::min(rows, (band + 1) * kRows); ++j) {
                // Half rows 2j − 3 … 2j + 4, the edge rows repeated past the picture.
                const std::int16_t* u[8];
                const std::int16_t* v[8];
                for (int t = 0; t < 8; ++t) {
                    const std::ptrdiff_t r = std::clamp(2 * j - 3 + t, 0, h - 1);
                    u[t] = halfU_ + r * cw_;
                    v[t] = halfV_ + r * cw_;
                }
                halveChromaDown(u, cw_, planes_.data[1] + std::ptrdiff_t(j) * planes_.stride[1]);
                halveChromaDown(v, cw_, planes_.data[2] + std::ptrdiff_t(j) * planes_.stride[2]);
            }
        });
    }

private:
    // A thread's row of chroma at full resolution, with room for the edge samples.
    struct WholeRow {
        std::int16_t* u;
        std::int16_t* v;
    };
    WholeRow wholeRow() const
    {
        thread_local std::vector<std::int16_t> u, v;
        const std::size_t size = std::size_t(rect_.width) + 2 * kYuvChromaEdge;
        if (u.size() < size) {
            u.resize(size);
            v.resize(size);
        }
        return {u.data() + kYuvChromaEdge, v.data() + kYuvChromaEdge};
    }
    std::ptrdiff_t rowOf(int y) const { return rect_.maxY() - 1 - y; }
    std::uint8_t* luma(int y) const { return planes_.data[0] + rowOf(y) * planes_.stride[0]; }

    PixelRect rect_;
    YuvCoefficients k_;
    Yuv420Planes planes_;
    int cw_;
    std::int16_t* halfU_;
    std::int16_t* halfV_;
    mutable std::int16_t* fullU_ = nullptr;
    mutable std::int16_t* fullV_ = nullptr;
    mutable std::ptrdiff_t fullStride_ = 0;
    std::unique_ptr<std::atomic<bool>[]> pieceRows_;
    mutable bool chromaDone_ = false;
};

// One pixel's luma and chroma, to fill runs with.
struct YuvValue {
    std::uint8_t luma;
    std::int16_t u, v;
};

YuvValue yuvValueOf(const Pixel& value, const YuvCoefficients& k)
{
    YuvValue o {};
    floatsToYuvRow(&value.r, 1, k, {&o.luma, &o.u, &o.v});
    return o;
}

void fillRun(const YuvRowOut& o, int n, const YuvValue& value)
{
    if (o.luma)
        std::memset(o.luma, value.luma, std::size_t(n));
    std::fill(o.u, o.u + n, value.u);
    std::fill(o.v, o.v + n, value.v);
}

// The whole rows of out's rectangle outside rows [skip.y, skip.maxY()) (all of them when `skip` is
// empty) set to one value, in bands over the pool.
void fillRowsYuv(WorkPool& pool, const PixelRect& skip, const Pixel& value, const YuvFrame& out)
{
    const PixelRect& rect = out.rect();
    const YuvValue v = yuvValueOf(value, out.k());
    pool.parallelFor(
        (rect.height + render_detail::kChainBandRows - 1) / render_detail::kChainBandRows, [&](int band) {
            const int y0 = rect.y + band * render_detail::kChainBandRows,
                      y1 = std::min(y0 + render_detail::kChainBandRows, rect.maxY());
            for (int y = y0; y < y1; ++y) {
                if (!skip.isEmpty() && y >= skip.y && y < skip.maxY())
                    continue;
                fillRun(out.wholeRun(rect.x, y), rect.width, v);
                out.wholeDone(y);
            }
        });
}

// Whole rows of out's rectangle (r spans its width) computed through the node, in tiles as wide.
void renderRowsYuv(
    WorkPool& pool, FloatBufferPool& buffers, const ImageNode& node, const PixelRect& r, const YuvFrame& out)
{
    RenderJob job(pool, buffers);
    job.run(
        node, r,
        [&](const TileView& t) {
            for (int y = t.rect.y; y < t.rect.maxY(); ++y) {
                floatsToYuvRow(t.row(y), t.rect.width, out.k(), out.wholeRun(t.rect.x, y));
                out.wholeDone(y);
            }
        },
        true);
}

// Any pixels of r computed tile by tile, as pieces of their rows.
void renderPiecesYuv(
    WorkPool& pool, FloatBufferPool& buffers, const ImageNode& node, const PixelRect& r, const YuvFrame& out)
{
    out.allowPieces();
    RenderJob job(pool, buffers);
    job.run(node, r, [&](const TileView& t) {
        for (int y = t.rect.y; y < t.rect.maxY(); ++y) {
            floatsToYuvRow(t.row(y), t.rect.width, out.k(), out.pieceRun(t.rect.x, y));
            out.pieceEdges(t.rect.x, y, t.rect.width);
        }
    });
}

// The chroma planes of out made in bands of chroma rows over the pool: `make(r0, r1, own, rowDone)`
// makes a band's stored rows r0 … r1 (top first, in any order), each whole in the thread's row
// (out.wholeRun, its luma only where own(r)), calling rowDone(r) once it is; each row's chroma is
// filtered across into half rows of the band's own, and the band's chroma rows down from those
// (the few rows it reads of its neighbours made again), so that no row of chroma goes to memory
// between the passes.
template <class Make> void bandsYuv(WorkPool& pool, const YuvFrame& out, const Make& make)
{
    const PixelRect& rect = out.rect();
    const int h = rect.height, cw = (rect.width + 1) / 2, rows = (h + 1) / 2;
    const int bandRows = std::max(kYuvBandRows, (rows + pool.threadCount()) / (pool.threadCount() + 1));
    pool.parallelFor((rows + bandRows - 1) / bandRows, [&](int band) {
        const int first = band * bandRows, end = std::min(rows, (band + 1) * bandRows);
        // Stored rows the band's chroma reads, and its half rows of them.
        const int r0 = std::max(0, 2 * first - 3), r1 = std::min(h - 1, 2 * end + 4);
        thread_local std::vector<std::int16_t> halves;
        const std::size_t size = std::size_t(r1 - r0 + 1) * std::size_t(cw) * 2;
        if (halves.size() < size)
            halves.resize(size);
        std::int16_t* const halfU = halves.data();
        std::int16_t* const halfV = halfU + std::ptrdiff_t(r1 - r0 + 1) * cw;
        const auto rowDone = [&](int r) {
            const std::int16_t *u, *v;
            out.wholeChroma(u, v);
            halveChromaAcross(u, cw, halfU + std::ptrdiff_t(r - r0) * cw);
            halveChromaAcross(v, cw, halfV + std::ptrdiff_t(r - r0) * cw);
        };
        const auto own = [&](int r) { return r >= 2 * first && r < 2 * end; };
        make(r0, r1, own, rowDone);
        const Yuv420Planes& p = out.planes();
        for (int j = first; j < end; ++j) {
            const std::int16_t* u[8];
            const std::int16_t* v[8];
            for (int t = 0; t < 8; ++t) {
                const std::ptrdiff_t r = std::clamp(2 * j - 3 + t, 0, h - 1) - r0;
                u[t] = halfU + r * cw;
                v[t] = halfV + r * cw;
            }
            halveChromaDown(u, cw, p.data[1] + std::ptrdiff_t(j) * p.stride[1]);
            halveChromaDown(v, cw, p.data[2] + std::ptrdiff_t(j) * p.stride[2]);
        }
    });
    out.chromaDone(true);
}

// Whether anything under `node` keeps state for the whole render (a node that prepares): a render
// of a band of rows would make that state again for every band.
bool anyPrepares(const ImageNode& node)
{
    std::vector<const ImageNode*> todo {&node};
    std::unordered_set<const ImageNode*> seen;
    while (!todo.empty()) {
        const ImageNode* n = todo.back();
        todo.pop_back();
        if (!seen.insert(n).second)
            continue;
        if (n->prepares())
            return true;
        for (const auto& in : n->inputs())
            todo.push_back(in.get());
    }
    return false;
}

// The placing of a decoded picture whose samples a chain's input reads over `area`: the picture
// placed by a transform that scales and moves it (cut to the part it covers, as a clip fitted into
// the frame is), when it carries its samples; null otherwise.
std::unique_ptr<const PlacedSamples> placedSamplesOver(const ImageNode& input, const PixelRect& area)
{
    const ImageNode* node = &input;
    if (isCropNode(*node)) {
        if (!node->bounds().contains(area))
            return nullptr;
        node = node->inputs()[0].get();
    }
    const std::optional<PlacedBytes> placed = placedBytes(*node);
    const YuvSource* samples = placed ? placed->picture->yuv() : nullptr;
    if (!samples || !PlacedSamples::reads(placed->inverse))
        return nullptr;
    return std::make_unique<const PlacedSamples>(
        *samples, placed->clamped, placed->inverse, area.x, area.width);
}

// renderChain for the encoder's planes: a colour chain at the top (or laid over a picture, or over
// one colour around the part it covers) writes whole rows, the colour around included, straight
// from its values; over a decoded picture from its samples or bytes, over one placed into the
// frame from its samples resampled row by row (placedSamplesOver), else from its input's tiles as
// wide as its part. The planes are made in bands of chroma rows, each band's rows filtered
// across into half rows of its own and then down (the few rows it reads of its neighbours made
// again), so that no row of chroma goes to memory between the passes; an input that keeps state
// for the whole render is drawn once, whole rows into the frame's half rows instead. A chain that
// leaves any alpha but 1 over a picture below has the frame drawn again through the composite.
// False when no chain covers out's rectangle so.
bool renderChainYuv(WorkPool& pool, FloatBufferPool& buffers, const ImageNode& node, const YuvFrame& out)
{
    const PixelRect& rect = out.rect();
    const std::optional<render_detail::ChainCover> cover = render_detail::chainCover(node, rect);
    if (!cover)
        return false;
    const bool over = cover->over;
    const PixelRect& area = cover->area;
    const std::optional<Pixel>& around = cover->around;
    const ColourChainToBytes* chain = &cover->chain;
    const YuvValue bar = around ? yuvValueOf(*around, out.k()) : YuvValue {};
    const auto* picture = dynamic_cast<const BgraNode*>(chain->input.get());
    const bool overPicture = picture && !area.isEmpty() && picture->bounds().contains(area);
    const std::unique_ptr<const PlacedSamples> placed
        = overPicture || area.isEmpty() ? nullptr : placedSamplesOver(*chain->input, area);
    const bool inBands = overPicture || area.isEmpty() || placed || !anyPrepares(*chain->input);
    std::atomic<bool> translucent {false};

    // Row y (working space) whole: the colour around, the chain's part from `middle` (a row of the
    // input's tile), from `reader` (a placed picture's row) or from the picture, the colour
    // around; its luma only when `luma`. Then its chroma at full resolution, in this thread's row.
    using Reader = ColourChainToBytes::PlanesReader;
    const auto makeRow = [&](int y, bool luma, const float* middle, const Reader* reader = nullptr) {
        if (y < area.y || y >= area.maxY()) {
            fillRun(out.wholeRun(rect.x, y, luma), rect.width, bar);
            return;
        }
        if (area.x > rect.x)
            fillRun(out.wholeRun(rect.x, y, luma), area.x - rect.x, bar);
        const ColourChainToBytes::YuvRow o {out.wholeRun(area.x, y, luma), &out.k()};
        bool ones;
        if (reader)
            ones = chain->readerToYuv(*reader, o, area.width, area.x, y);
        else if (middle)
            ones = chain->valuesToYuv(middle, o, area.width, area.x, y);
        else if (const YuvSource* samples = picture->yuv())
            ones = chain->samplesToYuv(*samples, picture->height() - 1 - y, o, area.width, area.x, y);
        else
            ones = chain->bytesToYuv(picture->pixelAt(area.x, y), o, area.width, area.x, y);
        if (!ones && over)
            translucent.store(true, std::memory_order_relaxed);
        if (rect.maxX() > area.maxX())
            fillRun(out.wholeRun(area.maxX(), y, luma), rect.maxX() - area.maxX(), bar);
    };

    if (inBands) {
        const auto yOf = [&](int r) { return rect.maxY() - 1 - r; };
        bandsYuv(pool, out, [&](int r0, int r1, const auto& own, const auto& rowDone) {
            if (overPicture || area.isEmpty()) {
                for (int r = r0; r <= r1; ++r) {
                    makeRow(yOf(r), own(r), nullptr);
                    rowDone(r);
                }
                return;
            }
            if (placed) {
                PlacedSamples::Rows rows(*placed);
                const Reader reader = [&rows](float* const c[4], int x0, int m) { rows.mix(c, x0, m); };
                for (int r = r0; r <= r1; ++r) {
                    const int y = yOf(r);
                    const bool inside = y >= area.y && y < area.maxY();
                    if (inside)
                        rows.select(y);
                    makeRow(y, own(r), nullptr, inside ? &reader : nullptr);
                    rowDone(r);
                }
                return;
            }
            // The band's rows of the chain's part from its input, in tiles as wide as the part; the
            // rows beside it are the colour around.
            const PixelRect rows {area.x, yOf(r1), area.width, r1 - r0 + 1};
            const PixelRect inside = rows.intersected(area);
            for (int r = r0; r <= r1; ++r)
                if (const int y = yOf(r); y < inside.y || y >= inside.maxY()) {
                    makeRow(y, own(r), nullptr);
                    rowDone(r);
                }
            if (!inside.isEmpty()) {
                RenderJob job(pool, buffers);
                job.run(
                    *chain->input, inside,
                    [&](const TileView& t) {
                        for (int y = t.rect.y; y < t.rect.maxY(); ++y) {
                            const int r = rect.maxY() - 1 - y;
                            makeRow(y, own(r), t.row(y));
                            rowDone(r);
                        }
                    },
                    true);
            }
        });
    } else {
        if (around)
            fillRowsYuv(pool, area, *around, out);
        RenderJob job(pool, buffers);
        job.run(
            *chain->input, area,
            [&](const TileView& t) {
                for (int y = t.rect.y; y < t.rect.maxY(); ++y) {
                    makeRow(y, true, t.row(y));
                    out.wholeDone(y);
                }
            },
            true);
    }
    if (translucent.load()) {
        out.chromaDone(false);
        renderRowsYuv(pool, buffers, node, rect, out);
    }
    return true;
}

// A picture whose rows a pass can make as planes over out's rectangle: a decoded frame, one placed
// into the frame whose samples are read (placedSamplesOver), or a colour chain over either.
struct PlanesSource {
    const BgraNode* picture = nullptr;
    std::optional<ColourChainToBytes> chain;
    std::unique_ptr<const PlacedSamples> placed; // in place of the picture
};

std::optional<PlanesSource> planesSourceOf(const ImageNode& node, const PixelRect& rect)
{
    if (const auto* picture = dynamic_cast<const BgraNode*>(&node))
        return picture->bounds().contains(rect) ? std::optional(PlanesSource {picture, std::nullopt, nullptr})
                                                : std::nullopt;
    std::optional<ColourChainToBytes> chain = colourChainToBytes(node);
    const ImageNode& input = chain ? *chain->input : node;
    if (!node.bounds().contains(rect))
        return std::nullopt;
    if (const auto* picture = dynamic_cast<const BgraNode*>(&input))
        return chain && picture->bounds().contains(rect)
            ? std::optional(PlanesSource {picture, std::move(chain), nullptr})
            : std::nullopt;
    std::unique_ptr<const PlacedSamples> placed = placedSamplesOver(input, rect);
    if (!placed)
        return std::nullopt;
    return PlanesSource {nullptr, std::move(chain), std::move(placed)};
}

// The n pixels of row y from x on (x: out's first column), as planes; `rows` reads a placed
// picture's.
void rowPlanes(const PlanesSource& s, PlacedSamples::Rows* rows, int x, int y, int n, float* const c[4])
{
    const ColourChainToBytes::RowPlanes out {{c[0], c[1], c[2], c[3]}};
    if (rows) {
        rows->select(y);
        if (s.chain)
            s.chain->readerToPlanes(
                [rows](float* const p[4], int x0, int m) { rows->mix(p, x0, m); }, out, n, x, y);
        else
            rows->mix(c, 0, n);
        return;
    }
    const YuvSource* samples = s.picture->yuv();
    const int row = s.picture->height() - 1 - y;
    if (s.chain) {
        if (samples)
            s.chain->samplesToPlanes(*samples, row, out, n, x, y);
        else
            s.chain->bytesToPlanes(s.picture->pixelAt(x, y), out, n, x, y);
    } else if (samples) {
        yuvToPlanesRow(*samples, x, row, n, c[0], c[1], c[2], c[3]);
    } else {
        bgraToPlanes(s.picture->pixelAt(x, y), c[0], c[1], c[2], c[3], n);
    }
}

// A dissolve of two looks (or pictures) over decoded frames (or ones placed into the frame, read
// from their samples), each covering out's rectangle, laid over one colour or over nothing, made
// in whole rows: both sides' rows as planes, mixed with the dissolve's weights as the dissolve
// mixes them (and laid over the colour as the composite lays them), written as the encoder's
// planes. False when the picture is no such dissolve.
bool renderDissolveYuv(WorkPool& pool, const ImageNode& node, const YuvFrame& out)
{
    const PixelRect& rect = out.rect();
    const bool over = isSourceOverNode(node);
    const ImageNode& top = over ? *node.inputs()[0] : node;
    std::optional<Pixel> below;
    if (over && !(below = node.inputs()[1]->uniformOver(rect)))
        return false;
    const auto* mix = dynamic_cast<const DissolveNode*>(&top);
    if (!mix || !top.bounds().contains(rect))
        return false;
    const std::optional<PlanesSource> from = planesSourceOf(*mix->from(), rect);
    const std::optional<PlanesSource> to = from ? planesSourceOf(*mix->to(), rect) : std::nullopt;
    if (!to)
        return false;
    const float w = float(mix->time()), v = float(1 - mix->time());
    const int n = rect.width;
    bandsYuv(pool, out, [&](int r0, int r1, const auto& own, const auto& rowDone) {
        thread_local std::vector<float> rows;
        if (rows.size() < std::size_t(n) * 8)
            rows.resize(std::size_t(n) * 8);
        float* const a[4] = {rows.data(), rows.data() + n, rows.data() + 2 * n, rows.data() + 3 * n};
        float* const b[4]
            = {rows.data() + 4 * n, rows.data() + 5 * n, rows.data() + 6 * n, rows.data() + 7 * n};
        std::optional<PlacedSamples::Rows> fromRows, toRows;
        if (from->placed)
            fromRows.emplace(*from->placed);
        if (to->placed)
            toRows.emplace(*to->placed);
        for (int r = r0; r <= r1; ++r) {
            const int y = rect.maxY() - 1 - r;
            rowPlanes(*from, fromRows ? &*fromRows : nullptr, rect.x, y, n, a);
            rowPlanes(*to, toRows ? &*toRows : nullptr, rect.x, y, n, b);
            for (int c = 0; c < 4; ++c)
                for (int i = 0; i < n; ++i)
                    a[c][i] = a[c][i] * v + b[c][i] * w;
            if (below) {
                const float colour[3] = {below->r, below->g, below->b};
                for (int c = 0; c < 3; ++c)
                    for (int i = 0; i < n; ++i)
                        a[c][i] = a[c][i] + colour[c] * (1.0f - a[3][i]);
                for (int i = 0; i < n; ++i)
                    a[3][i] = a[3][i] + 1.0f * (1.0f - a[3][i]);
            }
            planesToYuvRow(a[0], a[1], a[2], a[3], n, out.k(), out.wholeRun(rect.x, y, own(r)));
            rowDone(r);
        }
    });
    return true;
}

// Every pixel of out's rectangle computed through the node in bands of chroma rows (bandsYuv), each
// band's rows in tiles as wide as the rectangle, so that no row of chroma goes to memory between the
// passes (a title over a look, say); a node that keeps state for the whole render is drawn once, in
// tiles of its own as pieces of their rows.
void renderBandsYuv(WorkPool& pool, FloatBufferPool& buffers, const ImageNode& node, const YuvFrame& out)
{
    const PixelRect& rect = out.rect();
    if (anyPrepares(node)) {
        renderPiecesYuv(pool, buffers, node, rect, out);
        return;
    }
    bandsYuv(pool, out, [&](int r0, int r1, const auto& own, const auto& rowDone) {
        RenderJob job(pool, buffers);
        job.run(
            node, {rect.x, rect.maxY() - 1 - r1, rect.width, r1 - r0 + 1},
            [&](const TileView& t) {
                for (int y = t.rect.y; y < t.rect.maxY(); ++y) {
                    const int r = rect.maxY() - 1 - y;
                    floatsToYuvRow(t.row(y), t.rect.width, out.k(), out.wholeRun(t.rect.x, y, own(r)));
                    rowDone(r);
                }
            },
            true);
    });
}

// renderInto for the encoder's planes.
void renderIntoYuv(WorkPool& pool, FloatBufferPool& buffers, const ImageNode& node, const YuvFrame& out)
{
    const PixelRect& rect = out.rect();
    if (const auto b = node.backdrop(rect); b && !(b->changed == rect)) {
        const PixelRect& c = b->changed;
        const auto bytes = [&](int x, int y, int n, bool whole) {
            if (n <= 0)
                return;
            const std::uint8_t* from = b->picture->pixelAt(x, y);
            if (whole) {
                bgraToYuvRow(from, n, out.k(), out.wholeRun(x, y));
                out.wholeDone(y);
            } else {
                bgraToYuvRow(from, n, out.k(), out.pieceRun(x, y));
                out.pieceEdges(x, y, n);
            }
        };
        if (!c.isEmpty())
            out.allowPieces();
        pool.parallelFor(
            (rect.height + render_detail::kChainBandRows - 1) / render_detail::kChainBandRows, [&](int band) {
                const int y0 = rect.y + band * render_detail::kChainBandRows,
                          y1 = std::min(y0 + render_detail::kChainBandRows, rect.maxY());
                for (int y = y0; y < y1; ++y) {
                    if (c.isEmpty() || y < c.y || y >= c.maxY()) {
                        bytes(rect.x, y, rect.width, true);
                        continue;
                    }
                    const int left = std::clamp(c.x - rect.x, 0, rect.width),
                              right = std::clamp(c.maxX() - rect.x, left, rect.width);
                    bytes(rect.x, y, left, false);
                    bytes(rect.x + right, y, rect.width - right, false);
                }
            });
        if (!c.isEmpty())
            renderPiecesYuv(pool, buffers, node, c, out);
        return;
    }
    if (!renderDissolveYuv(pool, node, out) && !renderChainYuv(pool, buffers, node, out))
        renderBandsYuv(pool, buffers, node, out);
}

} // namespace

bool ImageRenderer::renderYuv420(
    const Image& image, const PixelRect& rect, YuvMatrix matrix, const Yuv420Planes& planes) const
{
    if (rect.isEmpty())
        return true;
    const YuvFrame out(rect, matrix, planes);
    const auto clear = [&] { fillRowsYuv(pool_, {}, Pixel {}, out); };
    const bool ok = render_detail::met([&] {
        if (image.isNull())
            clear();
        else
            renderIntoYuv(pool_, buffers_, *image.node(), out);
    });
    if (!ok)
        clear();
    out.finish(pool_);
    return ok;
}

} // namespace tx
