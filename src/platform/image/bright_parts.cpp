#include "platform/image/bright_parts.h"

#include "platform/image/bgra_node.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/pixel_convert.h"
#include "platform/image/pointwise.h"

#include <algorithm>
#include <array>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tx {

namespace {
// The threshold and the gain of each channel, alpha last: a threshold of 0 and a gain of 1 keep
// an opaque alpha at 1.
using BrightLanes = std::array<float, 4>;

// One row of n opaque pixels (alpha 1, so the colour is its own unpremultiplied value) to their
// bright parts. Built for AVX2 too (see picked).
[[gnu::always_inline]] inline void brightOpaqueRowBody(
    const float* s, float* o, int n, BrightLanes th, BrightLanes gain)
{
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c)
            o[i * 4 + c] = std::clamp(s[i * 4 + c] - th[c], 0.0f, 1.0f) * gain[c];
}

#if defined(__x86_64__)
// The same straight from an opaque picture's BGRA bytes, four pixels a step, each byte to exactly
// byte / 255 as bgraToFloatsV3 has it: the pixels the colour chain gives, without its pass into
// planes and back. Returns how many pixels it did; the caller does the rest.
[[gnu::target("arch=x86-64-v3")]] int brightOpaqueBytesV3(
    const std::uint8_t* s, float* o, int n, BrightLanes th, BrightLanes gain)
{
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256 thv = _mm256_setr_ps(th[0], th[1], th[2], th[3], th[0], th[1], th[2], th[3]);
    const __m256 gv = _mm256_setr_ps(gain[0], gain[1], gain[2], gain[3], gain[0], gain[1], gain[2], gain[3]);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m256 v[2];
        bgraFourToFloatsV3(s + 4 * i, v);
        for (int k = 0; k < 2; ++k) {
            const __m256 held = _mm256_min_ps(_mm256_max_ps(_mm256_sub_ps(v[k], thv), zero), one);
            _mm256_storeu_ps(o + 4 * i + 8 * k, _mm256_mul_ps(held, gv));
        }
    }
    return i;
}
#endif

// brightParts over an opaque decoded picture: each row from its bytes in one pass where the
// processor has AVX2, else through a row of working values (see PointNode).
class BrightOpaqueNode : public PointNode {
public:
    BrightOpaqueNode(const Image& in, const BgraNode& picture, BrightLanes th, BrightLanes gain)
        : PointNode(in.extent(), {in.node()},
            [th, gain](const float* const* rows, float* o, int n, int, int) {
                picked<brightOpaqueRowBody>(rows[0], o, n, th, gain);
            })
        , picture_(picture)
        , th_(th)
        , gain_(gain)
    {
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
#if defined(__x86_64__)
        if (hasX86_64V3() && picture_.bounds().contains(out.rect)) {
            const int w = out.rect.width;
            for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
                // A tile's rows are short runs far apart: the next one is asked for while this one
                // runs.
                if (y + 1 < out.rect.maxY())
                    picture_.fetchRow(out.rect.x, y + 1, w);
                const std::uint8_t* s = picture_.pixelAt(out.rect.x, y);
                float* o = out.row(y);
                const int done = brightOpaqueBytesV3(s, o, w, th_, gain_);
                if (done < w) {
                    float rest[4 * 4];
                    const int m = w - done;
                    picture_.readRow(out.rect.x + done, y, m, rest);
                    brightOpaqueRowBody(rest, o + std::ptrdiff_t(done) * 4, m, th_, gain_);
                }
            }
            return;
        }
#endif
        PointNode::evaluate(ctx, out);
    }

private:
    const BgraNode& picture_; // the input; kept alive with it
    BrightLanes th_, gain_;
};
} // namespace

Image brightParts(const Image& in, double threshold, double gain)
{
    return brightParts(in, threshold, gain, gain, gain);
}

Image brightParts(const Image& in, double threshold, double gainR, double gainG, double gainB)
{
    const float th = float(threshold), kr = float(gainR), kg = float(gainG), kb = float(gainB);
    if (const auto* picture = dynamic_cast<const BgraNode*>(in.node().get()); picture && picture->opaque())
        return Image(std::make_shared<BrightOpaqueNode>(
            in, *picture, BrightLanes {th, th, th, 0}, BrightLanes {kr, kg, kb, 1}));
    return mapUnpremultiplied(in, [th, kr, kg, kb](float* c) {
        c[0] = std::clamp(c[0] - th, 0.0f, 1.0f) * kr;
        c[1] = std::clamp(c[1] - th, 0.0f, 1.0f) * kg;
        c[2] = std::clamp(c[2] - th, 0.0f, 1.0f) * kb;
        c[3] = 1;
    });
}

} // namespace tx
