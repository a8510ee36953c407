#include "platform/media/sliced_scaler.h"

#include "platform/image/work_pool.h"
#include "platform/media/ffmpeg_support.h"

#include <algorithm>
#include <atomic>

namespace tx::ff {

namespace {

constexpr int kMinimumBandRows = 32;

void keepData(void*, std::uint8_t*)
{
}

void freeFrame(AVFrame* f)
{
    av_frame_free(&f);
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
        SwsContext* c
            = sws_getContext(setup.srcWidth, setup.srcHeight, AVPixelFormat(setup.srcFormat), setup.dstWidth,
                setup.dstHeight, AVPixelFormat(setup.dstFormat), setup.flags, nullptr, nullptr, nullptr);
        if (!c)
            return false;
        sws_setColorspaceDetails(c, sws_getCoefficients(setup.srcMatrix), setup.srcFullRange,
            sws_getCoefficients(setup.dstMatrix), setup.dstFullRange, 0, 1 << 16, 1 << 16);
        contexts_.push_back(c);
    }
    return true;
}

bool SlicedScaler::scale(const Setup& setup, const AVFrame& src, std::uint8_t* const dst[4],
    const int dstStride[4], int bands, const std::function<void(int, int)>& afterBand)
{
    const int rows = setup.dstHeight;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(setup.dstFormat));
    // Output whose chroma rows are shared by row pairs (4:2:0) stays in one pass: libswscale 6's
    // band calls place a later band's luma at the chroma row offset, refuse a last band of one
    // row, and its own slice threads differ from one pass in the rows where bands meet.
    if (!desc || desc->log2_chroma_h > 0)
        bands = 1;
    else if (bands <= 0)
        bands = bandsFor(rows);
    bands = std::clamp(bands, 1, std::max(1, rows));
    if (!prepare(setup, 1))
        return false;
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

} // namespace tx::ff
