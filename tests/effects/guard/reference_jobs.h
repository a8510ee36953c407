// The references the effects speed guard measures every job against. The first is a frame of
// work of the same kind as an effect's (1080p BGRA bytes read into floats through a tone curve, a
// 13-tap blur along the rows, a 5-tap one down the columns back into bytes), split over the work
// pool in bands of a few rows, each worked through in scratch that stays in the nearer caches as a
// render's tiles are, and built per processor level through picked like the image layer's hot
// loops: the guard's own code, which stays as it is. The second is the decoded frame drawn
// unchanged through the image layer, the reading in and writing out that the quick jobs are mostly
// made of (unchangedFrameJob). A job's figures are its processor time over each of these two,
// timed beside it in the same run, so that the machine's speed, and a slow spell of a busy machine,
// cancel out of them. The third holds the second: the frame's rows copied by the C library, bottom
// row first, on the calling thread, as the image layer copies an unchanged picture's rows
// (frameCopyJob): the same reading in and writing out in the guard's own code, which a busy
// machine's other processes slow as they slow the second, where the arithmetic of the first loses
// less to them. Changing this file changes every figure: re-record them all.
#pragma once

#include "effects_workload.h"

#include "platform/image/cpu_pick.h"
#include "platform/image/work_pool.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace tx::workload {

namespace reference_detail {

constexpr int kReach = 6; // along the rows: 2 · kReach + 1 taps
constexpr int kBand = 8; // rows a pool item takes
constexpr int kStride = kWidth * 4; // floats of a row

// A row of bytes into floats 0…1 through a gentle curve.
[[gnu::always_inline]] inline void referenceCurve(
    const std::uint8_t* __restrict in, float* __restrict out, int n)
{
    for (int i = 0; i < n; ++i) {
        const float v = float(in[i]) * (1.0f / 255.0f);
        out[i] = 0.02f + v * (0.94f + v * (0.12f - 0.08f * v));
    }
}

// The mean of 2 · kReach + 1 pixels along a row (whole pixels of four floats); the row's first and
// last kReach pixels are copied.
[[gnu::always_inline]] inline void referenceAcross(const float* __restrict in, float* __restrict out, int w)
{
    constexpr float norm = 1.0f / float(2 * kReach + 1);
    std::copy(in, in + 4 * kReach, out);
    std::copy(in + 4 * (w - kReach), in + 4 * w, out + 4 * (w - kReach));
    for (int i = 4 * kReach; i < 4 * (w - kReach); ++i) {
        float sum = 0;
        for (int d = -kReach; d <= kReach; ++d)
            sum += in[i + 4 * d];
        out[i] = sum * norm;
    }
}

// Five rows' weighted mean into bytes.
[[gnu::always_inline]] inline void referenceDown(const float* __restrict a, const float* __restrict b,
    const float* __restrict c, const float* __restrict d, const float* __restrict e,
    std::uint8_t* __restrict out, int n)
{
    for (int i = 0; i < n; ++i) {
        const float v = (a[i] + e[i]) * 0.0625f + (b[i] + d[i]) * 0.25f + c[i] * 0.375f;
        out[i] = std::uint8_t(std::min(std::max(v, 0.0f), 1.0f) * 255.0f + 0.5f);
    }
}

} // namespace reference_detail

inline Job referenceJob()
{
    using namespace reference_detail;
    struct Buffers {
        std::vector<std::uint8_t> in = std::vector<std::uint8_t>(std::size_t(kStride) * kHeight);
        std::vector<std::uint8_t> out = std::vector<std::uint8_t>(std::size_t(kStride) * kHeight);
    };
    const auto b = std::make_shared<Buffers>();
    ImageRenderer().render(decodedFrame(0), {0, 0, kWidth, kHeight}, b->in.data(), kStride);
    return {
        "Reference", [b] {
            // Each band's rows and the two above and below it, curved and blurred across into a
            // few rows of scratch that stay in the nearer caches, as a render's tiles do.
            constexpr int bands = (kHeight + kBand - 1) / kBand, rows = kBand + 4;
            WorkPool::shared().parallelFor(bands, [&b](int band) {
                thread_local std::vector<float> curved, across;
                curved.resize(std::size_t(kStride));
                across.resize(std::size_t(kStride) * rows);
                const int first = band * kBand, end = std::min(kHeight, first + kBand);
                for (int r = 0; r < end - first + 4; ++r) {
                    const int y = std::clamp(first - 2 + r, 0, kHeight - 1);
                    picked<referenceCurve>(b->in.data() + std::size_t(y) * kStride, curved.data(), kStride);
                    picked<referenceAcross>(curved.data(), across.data() + std::size_t(r) * kStride, kWidth);
                }
                for (int y = first; y < end; ++y) {
                    const float* top = across.data() + std::size_t(y - first) * kStride;
                    picked<referenceDown>(top, top + kStride, top + 2 * kStride, top + 3 * kStride,
                        top + 4 * kStride, b->out.data() + std::size_t(y) * kStride, kStride);
                }
            });
        }};
}

// The second reference: the decoded frame drawn unchanged, as an effect job draws its frame but for
// the effect (over the background, cropped, into bytes): the work of reading a picture in and
// writing it out that the quick jobs are mostly made of, through the image layer.
inline Job unchangedFrameJob()
{
    struct Frame {
        Image from = decodedFrame(0);
        Image background = Image::color({0, 0, 0, 1}).cropped({0, 0, double(kWidth), double(kHeight)});
        std::vector<std::uint8_t> out = std::vector<std::uint8_t>(std::size_t(kWidth * 4) * kHeight);
        ImageRenderer renderer;
    };
    const auto f = std::make_shared<Frame>();
    return {"Reference/frame", [f] {
                f->renderer.render(
                    f->from.compositedOver(f->background).cropped({0, 0, double(kWidth), double(kHeight)}),
                    {0, 0, kWidth, kHeight}, f->out.data(), kWidth * 4);
            }};
}

// The third reference: the decoded frame's bytes copied row by row into a frame, bottom row first,
// by the C library's copy on the calling thread, as the image layer draws an unchanged picture.
inline Job frameCopyJob()
{
    struct Buffers {
        std::vector<std::uint8_t> in = std::vector<std::uint8_t>(std::size_t(kWidth * 4) * kHeight);
        std::vector<std::uint8_t> out = std::vector<std::uint8_t>(std::size_t(kWidth * 4) * kHeight);
    };
    const auto b = std::make_shared<Buffers>();
    ImageRenderer().render(decodedFrame(0), {0, 0, kWidth, kHeight}, b->in.data(), kWidth * 4);
    return {"Reference/copy", [b] {
                constexpr std::size_t row = std::size_t(kWidth) * 4;
                for (int y = 0; y < kHeight; ++y)
                    std::memcpy(b->out.data() + std::size_t(y) * row,
                        b->in.data() + std::size_t(kHeight - 1 - y) * row, row);
            }};
}

} // namespace tx::workload
