// A dissolve's mix and an inset's change of matrix, on the writer's YUV pictures. Built to vectorise
// (see src/CMakeLists.txt): the mix runs over every sample of a dissolve's frames.
#include "platform/media/yuv_frame_edits.h"

#include "platform/image/work_pool.h"
#include "platform/media/ffmpeg_support.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/sliced_scaler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace tx {

namespace {

// o = a × p + b × q for n samples, summed in single precision and truncated. The rows never overlap,
// and the weights are held in registers: the loop runs in vectors (the two products added apart,
// never fused into one step: the file is built without contraction, see src/CMakeLists.txt).
template <class Sample>
void mixRow(
    const Sample* __restrict a, const Sample* __restrict b, Sample* __restrict o, int n, float p, float q)
{
    for (int x = 0; x < n; ++x)
        o[x] = Sample(float(a[x]) * p + float(b[x]) * q);
}

// The luma weights (Kr, Kb) of the two matrices the writer encodes in.
std::pair<double, double> lumaWeights(int swsMatrix)
{
    return swsMatrix == SWS_CS_ITU709 ? std::pair {0.2126, 0.0722} : std::pair {0.299, 0.114};
}

// The coefficients of one matrix change, in sample units: (ΔY, Cb', Cr') from (Cb, Cr) about `mid`.
struct MatrixChange {
    float yb, yr, bb, br, rb, rr;
    float mid, top;
};

// Rounds to the nearest whole sample (halves away from zero, as lround) within 0…top.
inline int roundedSample(float v, float top)
{
    return int(std::clamp(v, 0.f, top) + 0.5f);
}

// changeMatrix for chroma row `cy` of `rect` and the luma rows under it.
template <typename Sample>
void changeMatrixRow(AVFrame& out, const QRect& rect, int cy, int sx, int sy, const MatrixChange& c)
{
    const auto row = [&](int plane, int y) {
        return reinterpret_cast<Sample*>(out.data[plane] + std::ptrdiff_t(y) * out.linesize[plane]);
    };
    Sample* cbRow = row(1, cy);
    Sample* crRow = row(2, cy);
    const int left = rect.left(), right = rect.right();
    for (int y = cy << sy; y < (cy + 1) << sy; ++y) {
        Sample* luma = row(0, y);
        for (int x = left; x <= right; ++x) {
            const float cb = float(cbRow[x >> sx]) - c.mid, cr = float(crRow[x >> sx]) - c.mid;
            luma[x] = Sample(roundedSample(float(luma[x]) + c.yb * cb + c.yr * cr, c.top));
        }
    }
    for (int x = left >> sx; x <= right >> sx; ++x) {
        const float cb = float(cbRow[x]) - c.mid, cr = float(crRow[x]) - c.mid;
        cbRow[x] = Sample(roundedSample(c.mid + c.bb * cb + c.br * cr, c.top));
        crRow[x] = Sample(roundedSample(c.mid + c.rb * cb + c.rr * cr, c.top));
    }
}

} // namespace

void mixPlanes(const AVFrame& a, const AVFrame& b, double weight, AVFrame& out)
{
    const auto format = AVPixelFormat(out.format);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    const bool wide = desc->comp[0].depth > 8;
    const int planes = av_pix_fmt_count_planes(format);
    const float progress = 1.f - float(weight); // a's share, rounded as the fade transition rounds it
    const float rest = 1.f - progress;
    // Bands of an even number of rows, so that no chroma row of a 4:2:0 picture is split.
    const int rows = out.height;
    const int bands = ff::SlicedScaler::bandsFor(rows);
    const int bandRows = ((rows + bands - 1) / bands + 1) & ~1;
    WorkPool::shared().parallelFor((rows + bandRows - 1) / bandRows, [&](int band) {
        const int first = band * bandRows;
        const int end = std::min(rows, first + bandRows);
        for (int k = 0; k < planes; ++k) {
            const bool chroma = k == 1 || k == 2;
            const int shiftX = chroma ? desc->log2_chroma_w : 0;
            const int shiftY = chroma ? desc->log2_chroma_h : 0;
            const int width = AV_CEIL_RSHIFT(out.width, shiftX);
            const int top = first >> shiftY, bottom = AV_CEIL_RSHIFT(end, shiftY);
            const bool alpha = k == 3;
            for (int y = top; y < bottom; ++y) {
                const std::uint8_t* ra = a.data[k] + std::ptrdiff_t(y) * a.linesize[k];
                const std::uint8_t* rb = b.data[k] + std::ptrdiff_t(y) * b.linesize[k];
                std::uint8_t* ro = out.data[k] + std::ptrdiff_t(y) * out.linesize[k];
                if (alpha) {
                    std::memcpy(ro, ra, std::size_t(width) * (wide ? 2 : 1));
                } else if (wide) {
                    mixRow(reinterpret_cast<const std::uint16_t*>(ra),
                        reinterpret_cast<const std::uint16_t*>(rb), reinterpret_cast<std::uint16_t*>(ro),
                        width, progress, rest);
                } else {
                    mixRow(ra, rb, ro, width, progress, rest);
                }
            }
        }
    });
}

void changeMatrix(AVFrame& out, const QRect& rect, int fromMatrix, int toMatrix)
{
    const auto [kr0, kb0] = lumaWeights(fromMatrix);
    const auto [kr1, kb1] = lumaWeights(toMatrix);
    // (Pb, Pr) of the first matrix to (ΔY, Pb, Pr) of the second, Y' kept.
    double m[3][2];
    for (int c = 0; c < 2; ++c) {
        const double pb = c == 0 ? 1 : 0, pr = c == 1 ? 1 : 0;
        const double r = 2 * (1 - kr0) * pr, b = 2 * (1 - kb0) * pb;
        const double g = (-kr0 * r - kb0 * b) / (1 - kr0 - kb0);
        const double y = kr1 * r + (1 - kr1 - kb1) * g + kb1 * b;
        m[0][c] = y;
        m[1][c] = (b - y) / (2 * (1 - kb1));
        m[2][c] = (r - y) / (2 * (1 - kr1));
    }
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(out.format));
    const int depth = desc->comp[0].depth;
    const int sx = desc->log2_chroma_w, sy = desc->log2_chroma_h;
    const float lumaPerChroma = 219.f / 224.f; // limited-range luma steps per chroma step
    const MatrixChange change {float(lumaPerChroma * m[0][0]), float(lumaPerChroma * m[0][1]), float(m[1][0]),
        float(m[1][1]), float(m[2][0]), float(m[2][1]), float(1 << (depth - 1)), float((1 << depth) - 1)};
    // One chroma row and the luma rows under it at a time, over the work pool; the luma first,
    // while the chroma over it is still the first matrix's.
    const int firstRow = rect.top() >> sy;
    WorkPool::shared().parallelFor((rect.bottom() >> sy) - firstRow + 1, [&](int i) {
        if (depth > 8)
            changeMatrixRow<std::uint16_t>(out, rect, firstRow + i, sx, sy, change);
        else
            changeMatrixRow<std::uint8_t>(out, rect, firstRow + i, sx, sy, change);
    });
}

std::optional<YuvSource> yuvSourceOf(const YuvPicture& picture)
{
    const AVFrame* f = picture.frame();
    const auto fmt = AVPixelFormat(f->format);
    if (fmt != AV_PIX_FMT_YUV420P && fmt != AV_PIX_FMT_YUVJ420P)
        return std::nullopt;
    const int m = ff::effectiveColorspace(f->colorspace, f->height);
    if (m != SWS_CS_ITU709 && m != SWS_CS_ITU601)
        return std::nullopt;
    // JPEG-style pixel formats are full range by definition, as the conversion to BGRA reads them.
    const bool full = f->color_range == AVCOL_RANGE_JPEG || fmt == AV_PIX_FMT_YUVJ420P;
    return yuvSource(f->data, f->linesize, f->width, f->height,
        m == SWS_CS_ITU709 ? YuvMatrix::bt709 : YuvMatrix::bt601, full);
}

void yuvToBgra(const YuvPicture& picture, std::uint8_t* data, int bytesPerRow, int width, int height)
{
    thread_local ff::BgraConverter converter;
    if (converter.convert(picture.frame(), data, bytesPerRow, width, height, 0))
        return;
    for (int y = 0; y < height; ++y) {
        auto* p = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * bytesPerRow);
        std::fill(p, p + width, 0xff000000u);
    }
}

} // namespace tx
