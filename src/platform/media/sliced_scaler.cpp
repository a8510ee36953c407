#include "platform/media/sliced_scaler.h"

#include "platform/image/work_pool.h"
#include "platform/media/ffmpeg_support.h"

#include <algorithm>
#include <atomic>

namespace tx::ff {

namespace {

constexpr int kMinimumBandRows = 32;

// Rows an overlapped band converts beyond its own on either side. More than a vertical chroma
// filter halving the height reaches (bicubic: four source rows each way, a few more as libswscale
// pads its taps), so the band's own rows are computed from the same rows with the same
// coefficients as in the whole picture; and a multiple of 16, so that bands start on the same
// rows of the 8-row dither pattern in luma and in chroma as they have in the whole picture.
constexpr int kOverlapRows = 16;

void keepData(void*, std::uint8_t*)
{
}

void freeFrame(AVFrame* f)
{
    av_frame_free(&f);
}

SwsContext* makeContext(const SlicedScaler::Setup& setup, int srcHeight, int dstHeight)
{
    ff::initialise(); // libswscale picks its functions by the processor flags
    SwsContext* c = sws_getContext(setup.srcWidth, srcHeight, AVPixelFormat(setup.srcFormat), setup.dstWidth,
        dstHeight, AVPixelFormat(setup.dstFormat), setup.flags, nullptr, nullptr, nullptr);
    if (c)
        sws_setColorspaceDetails(c, sws_getCoefficients(setup.srcMatrix), setup.srcFullRange,
            sws_getCoefficients(setup.dstMatrix), setup.dstFullRange, 0, 1 << 16, 1 << 16);
    return c;
}

// Plane `plane`'s row for picture row `row` (chroma planes are subsampled by `shift`).
int planeRow(int plane, int row, int shift)
{
    return plane == 1 || plane == 2 ? row >> shift : row;
}

} // namespace

std::unique_ptr<AVFrame, void (*)(AVFrame*)> SlicedScaler::borrow(
    int width, int height, int format, const std::uint8_t* const data[4], const int stride[4])
{
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> f(av_frame_alloc(), freeFrame);
    if (!f)
        return {nullptr, freeFrame};
    f->width = width;
    f->height = height;
    f->format = format;
    for (int i = 0; i < 4; ++i) {
        f->data[i] = const_cast<std::uint8_t*>(data[i]);
        f->linesize[i] = stride[i];
    }
    f->buf[0] = av_buffer_create(f->data[0], 1, keepData, nullptr, 0);
    if (!f->buf[0])
        return {nullptr, freeFrame};
    return f;
}

SlicedScaler::~SlicedScaler()
{
    release();
}

void SlicedScaler::release()
{
    for (SwsContext* c : contexts_)
        sws_freeContext(c);
    contexts_.clear();
    releasePieces();
}

int SlicedScaler::bandsFor(int rows)
{
    static const int threads = WorkPool::shared().threadCount() + 1;
    return std::clamp(rows / kMinimumBandRows, 1, threads);
}

bool SlicedScaler::prepare(const Setup& setup, int count)
{
    if (!(setup == setup_)) {
        release();
        setup_ = setup;
    }
    while (int(contexts_.size()) < count) {
        SwsContext* c = makeContext(setup, setup.srcHeight, setup.dstHeight);
        if (!c)
            return false;
        contexts_.push_back(c);
    }
    return true;
}

bool SlicedScaler::preparePieces(int bandRows)
{
    if (pieceBandRows_ == bandRows && !pieces_.empty())
        return true;
    releasePieces();
    const int rows = setup_.dstHeight;
    for (int first = 0; first < rows; first += bandRows) {
        Piece p;
        p.first = std::max(0, first - kOverlapRows);
        p.rows = std::min(rows, first + bandRows + kOverlapRows) - p.first;
        p.context = makeContext(setup_, p.rows, p.rows);
        p.scratch = av_frame_alloc();
        pieces_.push_back(p);
        if (!p.context || !p.scratch)
            return false;
        p.scratch->width = setup_.dstWidth;
        p.scratch->height = p.rows;
        p.scratch->format = setup_.dstFormat;
        if (av_frame_get_buffer(p.scratch, 0) < 0)
            return false;
    }
    pieceBandRows_ = bandRows;
    return true;
}

void SlicedScaler::releasePieces()
{
    for (Piece& p : pieces_) {
        sws_freeContext(p.context);
        av_frame_free(&p.scratch);
    }
    pieces_.clear();
    pieceBandRows_ = 0;
}

bool SlicedScaler::scale(const Setup& setup, const AVFrame& src, std::uint8_t* const dst[4],
    const int dstStride[4], int bands, const std::function<void(int, int)>& afterBand)
{
    const int rows = setup.dstHeight;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(setup.dstFormat));
    if (!desc)
        bands = 1;
    else if (bands <= 0)
        bands = bandsFor(rows);
    bands = std::clamp(bands, 1, std::max(1, rows));
    // Output whose chroma rows are shared by row pairs (4:2:0) can't use libswscale 6's band
    // calls: they place a later band's luma at the chroma row offset, refuse a last band of one
    // row, and its own slice threads differ from one pass in the rows where bands meet. It is
    // split into overlapped bands instead when the height is kept (each band then scales its rows
    // as the whole picture does) and even (bands hold whole chroma rows); anything else is one
    // pass.
    const bool pairedRows = desc && desc->log2_chroma_h > 0;
    int pieceRows = 0;
    if (pairedRows && bands > 1) {
        if (setup.srcHeight != rows || rows % 2 != 0) {
            bands = 1;
        } else {
            pieceRows = ((rows + bands - 1) / bands + kOverlapRows - 1) / kOverlapRows * kOverlapRows;
            bands = (rows + pieceRows - 1) / pieceRows;
        }
    }
    if (!prepare(setup, bands == 1 || !pairedRows ? 1 : 0))
        return false;
    if (pairedRows && bands > 1)
        return scaleOverlapped(src, dst, dstStride, pieceRows, afterBand);
    if (bands == 1) {
        if (sws_scale(contexts_[0], src.data, src.linesize, 0, setup.srcHeight, dst, dstStride) <= 0)
            return false;
        if (afterBand)
            afterBand(0, rows);
        return true;
    }
    const auto out = borrow(setup.dstWidth, rows, setup.dstFormat, dst, dstStride);
    if (!out)
        return false;
    // Every band but the last starts and ends on a row the scaler can stop at (some conversions
    // emit rows in groups).
    const int align = std::max(1, int(sws_receive_slice_alignment(contexts_[0])));
    const int bandRows = ((rows + bands - 1) / bands + align - 1) / align * align;
    bands = (rows + bandRows - 1) / bandRows;
    if (!prepare(setup, bands))
        return false;
    std::atomic<bool> ok {true};
    WorkPool::shared().parallelFor(bands, [&](int i) {
        SwsContext* c = contexts_[std::size_t(i)];
        const int first = i * bandRows;
        const int count = std::min(bandRows, rows - first);
        int rc = sws_frame_start(c, out.get(), &src);
        if (rc >= 0)
            rc = sws_send_slice(c, 0, unsigned(setup.srcHeight));
        if (rc >= 0)
            rc = sws_receive_slice(c, unsigned(first), unsigned(count));
        sws_frame_end(c);
        if (rc < 0) {
            ok.store(false, std::memory_order_relaxed);
            return;
        }
        if (afterBand)
            afterBand(first, count);
    });
    return ok.load(std::memory_order_relaxed);
}

bool SlicedScaler::scaleOverlapped(const AVFrame& src, std::uint8_t* const dst[4], const int dstStride[4],
    int bandRows, const std::function<void(int, int)>& afterBand)
{
    if (!preparePieces(bandRows))
        return false;
    const int rows = setup_.dstHeight;
    const auto srcFormat = AVPixelFormat(setup_.srcFormat);
    const auto dstFormat = AVPixelFormat(setup_.dstFormat);
    const int srcShift = av_pix_fmt_desc_get(srcFormat)->log2_chroma_h;
    const int dstShift = av_pix_fmt_desc_get(dstFormat)->log2_chroma_h;
    const int srcPlanes = av_pix_fmt_count_planes(srcFormat);
    const int dstPlanes = av_pix_fmt_count_planes(dstFormat);
    std::atomic<bool> ok {true};
    WorkPool::shared().parallelFor(int(pieces_.size()), [&](int i) {
        const Piece& p = pieces_[std::size_t(i)];
        // The source rows of the piece, as a picture of their own (a palette stays as it is).
        const std::uint8_t* in[4] = {src.data[0], src.data[1], src.data[2], src.data[3]};
        for (int k = 0; k < srcPlanes; ++k)
            in[k] += std::ptrdiff_t(planeRow(k, p.first, srcShift)) * src.linesize[k];
        AVFrame& out = *p.scratch;
        if (sws_scale(p.context, in, src.linesize, 0, p.rows, out.data, out.linesize) <= 0) {
            ok.store(false, std::memory_order_relaxed);
            return;
        }
        const int first = i * bandRows;
        const int count = std::min(bandRows, rows - first);
        for (int k = 0; k < dstPlanes; ++k) {
            const int top = planeRow(k, first, dstShift);
            const int end = k == 1 || k == 2 ? AV_CEIL_RSHIFT(first + count, dstShift) : first + count;
            av_image_copy_plane(dst[k] + std::ptrdiff_t(top) * dstStride[k], dstStride[k],
                out.data[k] + std::ptrdiff_t(top - planeRow(k, p.first, dstShift)) * out.linesize[k],
                out.linesize[k], av_image_get_linesize(dstFormat, setup_.dstWidth, k), end - top);
        }
        if (afterBand)
            afterBand(first, count);
    });
    return ok.load(std::memory_order_relaxed);
}

} // namespace tx::ff
