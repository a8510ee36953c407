// The eight-lane helpers (retouch_lanes.h) give and take 256-bit vectors, always inlined, so GCC's
// note on how the plain build would pass them says nothing here. The file is built on its own, not
// batched (see src/CMakeLists.txt), so the setting reaches no other file.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "effects/retouch_kernels.h"
#include "effects/retouch_blend.h"
#include "effects/retouch_lanes.h"

#include "effects/colour3.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/kernel_sampler.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace tx {

namespace {

using namespace lanes8;
using namespace retouch_blend;

// Shared by the whole process and read at each kernel lookup. Relaxed order is enough, as no other
// data is published through the flag.
std::atomic<bool> absent_ {false};

// Hands out the address of a file-level kernel, or null while absent_ is set, so whoever asks for
// a kernel has to handle null.
template <class T> const T* present(const T& k)
{
    return absent_.load(std::memory_order_relaxed) ? nullptr : &k;
}

C3 operator*(C3 a, C3 b)
{
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}
float luma(C3 c)
{
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}
// Needs e0 and e1 to differ. The result is 0 up to e0 and 1 from e1 on; callers that want a
// falling ramp subtract it from 1.
float smoothstep(float e0, float e1, float x)
{
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
C3 mix(C3 a, C3 b, float t)
{
    return a + (b - a) * t;
}
C3 clamp01(C3 c)
{
    return {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f)};
}
// Where alpha is not above 0 the channels come back undivided, so an empty pixel gives no
// infinities. loadPixels gets the same by using 1 as the inverse.
C3 colour(const Pixel& p)
{
    if (!(p.a > 0))
        return {p.r, p.g, p.b};
    const float inv = 1 / p.a;
    return {p.r * inv, p.g * inv, p.b * inv};
}
Pixel premultiplied(C3 c, float a)
{
    return {c.r * a, c.g * a, c.b * a, a};
}
// A missing argument reads as 0. kSlim and kMirrorFill index their arguments directly instead, so
// they need the full set.
float arg(std::span<const ImageVector> a, std::size_t i, std::size_t c = 0)
{
    return i < a.size() ? float(a[i].at(c)) : 0.0f;
}

Rgb3<float> colour3(const Pixel& p)
{
    const C3 c = colour(p);
    return {c.r, c.g, c.b};
}

// Eight pixels of one input row, channel by channel, with the colour unpremultiplied (as colour()
// does) and the alpha kept. Lanes past n read as transparent black. Whole runs of eight come in
// takeEight's order, and storePixels puts them back in the same way.
struct Lanes4 {
    Rgb3<Lanes> c;
    // Red as stored, not divided by alpha: masks and maps are read from here, while c.r would
    // change their value wherever alpha is not 1.
    Lanes r, a;
};
// n runs from 1 to kLanes. A whole run and a part run put pixels in different lanes, so all inputs
// combined in one step, and the store after it, must use the same n.
[[gnu::always_inline]] inline Lanes4 loadPixels(const float* p, int n)
{
    Channels ch;
    if (n == kLanes) {
        ch = takeEight(p);
    } else {
        // Copies only the n pixels that exist, so nothing past the end of the row is read. The
        // zeros left in the other lanes have alpha 0 and stay 0 after unpremultiplying.
        alignas(32) float part[4][kLanes] = {};
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < 4; ++k)
                part[k][i] = p[4 * i + k];
        ch = {load(part[0]), load(part[1]), load(part[2]), load(part[3])};
    }
    Lanes4 v;
    v.r = ch.r;
    v.a = ch.a;
    // The division runs in every lane; the selection then drops the infinite results where alpha
    // is 0.
    const Lanes inv = v.a > 0.0f ? 1.0f / v.a : splat(1.0f);
    v.c = {v.r * inv, ch.g * inv, ch.b * inv};
    return v;
}
[[gnu::always_inline]] inline void storePixels(const Rgb3<Lanes>& c, Lanes a, float* o, int n)
{
    const Channels ch {c.r * a, c.g * a, c.b * a, a};
    if (n == kLanes)
        return putEight(ch, o);
    // Needs no initial values, since the four stores fill all eight lanes. Only n pixels are
    // copied out, leaving memory past the row untouched.
    alignas(32) float part[4][kLanes];
    store(ch.r, part[0]);
    store(ch.g, part[1]);
    store(ch.b, part[2]);
    store(ch.a, part[3]);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 4; ++k)
            o[4 * i + k] = part[k][i];
}

// Inputs in order: source, smoothing, fine blur, texture map and mask, the last two read from red
// only. A row of 19 pixels goes in steps of 8, 8 and 3. Alpha is the source's.
[[gnu::always_inline]] inline void skinBlendRowBody(const float* const* in,
    [[maybe_unused]] std::size_t stride, float* o, int n, [[maybe_unused]] int x, [[maybe_unused]] int y,
    std::span<const ImageVector> a)
{
    const float amt = arg(a, 0), tex = arg(a, 1);
    for (int i = 0; i < n; i += kLanes) {
        const int k = std::min(kLanes, n - i);
        const std::size_t at = std::size_t(i) * 4;
        const Lanes4 orig = loadPixels(in[0] + at, k), sm = loadPixels(in[1] + at, k),
                     fine = loadPixels(in[2] + at, k), busy = loadPixels(in[3] + at, k),
                     m = loadPixels(in[4] + at, k);
        storePixels(skinBlendColour(orig.c, sm.c, fine.c, busy.r, m.r, amt, tex), orig.a, o + at, k);
    }
}

void skinBlendRow(
    const float* const* in, std::size_t stride, float* o, int n, int x, int y, std::span<const ImageVector> a)
{
    picked<skinBlendRowBody>(in, stride, o, n, x, y, a);
}

[[gnu::always_inline]] inline void blemishRowBody(const float* const* in, [[maybe_unused]] std::size_t stride,
    float* o, int n, [[maybe_unused]] int x, [[maybe_unused]] int y, std::span<const ImageVector> a)
{
    const float amt = arg(a, 0);
    for (int i = 0; i < n; i += kLanes) {
        const int k = std::min(kLanes, n - i);
        const std::size_t at = std::size_t(i) * 4;
        const Lanes4 m = loadPixels(in[3] + at, k);
        // A run the mask leaves wholly closed is copied as it is, before the other three inputs
        // are loaded.
        if (!anyLane(m.r > 0.0f)) {
            std::copy_n(in[0] + at, std::size_t(k) * 4, o + at);
            continue;
        }
        const Lanes4 orig = loadPixels(in[0] + at, k), around = loadPixels(in[1] + at, k),
                     busy = loadPixels(in[2] + at, k);
        storePixels(blemishColour(orig.c, around.c, busy.r, m.r, amt), orig.a, o + at, k);
        // storePixels has written closed pixels too, and dividing by alpha and multiplying back
        // can change their last bits, so their source values are put back. This reads in[0] after
        // the store, so the output must not share its memory.
        for (int p = 0; p < k; ++p)
            if (!(in[3][at + std::size_t(p) * 4] > 0))
                std::copy_n(in[0] + at + std::size_t(p) * 4, 4, o + at + std::size_t(p) * 4);
    }
}

void blemishRow(
    const float* const* in, std::size_t stride, float* o, int n, int x, int y, std::span<const ImageVector> a)
{
    picked<blemishRowBody>(in, stride, o, n, x, y, a);
}

// The blemish pass with the blur around and the texture map in one input (KA::textureMapAndBlur:
// red the map, green, blue and alpha the blur's colour): the pixels blemishRowBody gives.
[[gnu::always_inline]] inline void blemishPairRowBody(const float* const* in,
    [[maybe_unused]] std::size_t stride, float* o, int n, [[maybe_unused]] int x, [[maybe_unused]] int y,
    std::span<const ImageVector> a)
{
    const float amt = arg(a, 0);
    int i = 0;
    // Whole runs of eight, where the pixels the mask leaves closed keep their own values lane by
    // lane; the rest one by one.
    for (; i + kLanes <= n; i += kLanes) {
        const std::size_t at = std::size_t(i) * 4;
        const Lanes m = takeEight(in[2] + at).r;
        const auto open = m > 0.0f;
        if (!anyLane(open)) {
            std::copy_n(in[0] + at, std::size_t(kLanes) * 4, o + at);
            continue;
        }
        // The pair stays in raw channels: its alpha holds blue, not coverage, so loadPixels would
        // divide the colour by blue. The mask also went through takeEight, which keeps all three
        // inputs in the same lane order.
        const Channels px = takeEight(in[0] + at), pair = takeEight(in[1] + at);
        const Lanes inv = px.a > 0.0f ? 1.0f / px.a : splat(1.0f);
        // cleanSpan in retouch_half_frame.h repeats this arithmetic for the half-size smoothing;
        // the two have to change together to give the same colours.
        const Rgb3<Lanes> c = blemishColour(Rgb3<Lanes> {px.r * inv, px.g * inv, px.b * inv},
            Rgb3<Lanes> {pair.g, pair.b, pair.a}, pair.r, m, amt);
        putEight(
            {open ? c.r * px.a : px.r, open ? c.g * px.a : px.g, open ? c.b * px.a : px.b, px.a}, o + at);
    }
    for (; i < n; ++i) {
        const float* p = in[0] + std::size_t(i) * 4;
        const float* pair = in[1] + std::size_t(i) * 4;
        const float m = in[2][std::size_t(i) * 4];
        float* q = o + std::size_t(i) * 4;
        if (!(m > 0)) {
            std::copy_n(p, 4, q);
            continue;
        }
        const Rgb3<float> c = blemishColour(
            colour3({p[0], p[1], p[2], p[3]}), Rgb3<float> {pair[1], pair[2], pair[3]}, pair[0], m, amt);
        q[0] = c.r * p[3];
        q[1] = c.g * p[3];
        q[2] = c.b * p[3];
        q[3] = p[3];
    }
}

void blemishPairRow(
    const float* const* in, std::size_t stride, float* o, int n, int x, int y, std::span<const ImageVector> a)
{
    picked<blemishPairRowBody>(in, stride, o, n, x, y, a);
}

// The per-pixel form and skinBlendRow are two routes to one result: both call skinBlendColour, so
// input order and argument order must match between them.
const ColorKernel kSkinBlend(
    [](std::span<const Pixel> in, ImagePoint, std::span<const ImageVector> a) {
        const Rgb3<float> c = skinBlendColour(
            colour3(in[0]), colour3(in[1]), colour3(in[2]), in[3].r, in[4].r, arg(a, 0), arg(a, 1));
        return premultiplied({c.r, c.g, c.b}, in[0].a);
    },
    skinBlendRow);

const ColorKernel kBlemish(
    [](std::span<const Pixel> in, ImagePoint, std::span<const ImageVector> a) {
        if (!(in[3].r > 0))
            return in[0]; // outside the mask, the pixel as it is
        const Rgb3<float> c = blemishColour(colour3(in[0]), colour3(in[1]), in[2].r, in[3].r, arg(a, 0));
        return premultiplied({c.r, c.g, c.b}, in[0].a);
    },
    blemishRow);

// With blur and map sharing input 1, the mask is input 2 here, where kBlemish has it at 3.
const ColorKernel kBlemishPair(
    [](std::span<const Pixel> in, ImagePoint, std::span<const ImageVector> a) {
        if (!(in[2].r > 0))
            return in[0]; // outside the mask, the pixel as it is
        const Rgb3<float> c = blemishColour(
            colour3(in[0]), Rgb3<float> {in[1].g, in[1].b, in[1].a}, in[1].r, in[2].r, arg(a, 0));
        return premultiplied({c.r, c.g, c.b}, in[0].a);
    },
    blemishPairRow);

// Whitens by a weight that drops to 0 for dark, strongly coloured or reddish pixels. With mask and
// amount at 1, colour (0.8, 0.7, 0.5) passes the luma and saturation ramps in full, but its
// redness of 0.2 leaves a weight of only about 0.1.
const ColorKernel kTeeth
    = ColorKernel::inlined([](std::span<const Pixel> in, ImagePoint, std::span<const ImageVector> a) {
          const C3 c = colour(in[0]);
          const float m = in[1].r, amt = arg(a, 0);
          const float l = luma(c), mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
          // The floor of 0.001 keeps a black pixel from dividing by zero.
          const float sat = (mx - mn) / std::max(mx, 0.001f);
          const float redness = c.r - 0.5f * (c.g + c.b);
          const float w = m * smoothstep(0.22f, 0.42f, l) * (1 - smoothstep(0.42f, 0.62f, sat))
              * (1 - smoothstep(0.12f, 0.22f, redness)) * amt;
          // Pulls the colour 80% towards its own grey, leans it slightly to blue and lifts it. A
          // grey of 0.5 becomes (0.565, 0.57, 0.585).
          const C3 white = mix(c, C3 {l, l, l}, 0.8f) * C3 {0.99f, 1.0f, 1.03f} + C3 {0.07f, 0.07f, 0.07f};
          return premultiplied(mix(c, clamp01(white), std::clamp(w, 0.0f, 1.0f)), in[0].a);
      });

const ColorKernel kTint
    = ColorKernel::inlined([](std::span<const Pixel> in, ImagePoint, std::span<const ImageVector> a) {
          const C3 o = colour(in[0]);
          const float m = in[1].r;
          const C3 col {arg(a, 0, 0), arg(a, 0, 1), arg(a, 0, 2)};
          const float amt = arg(a, 1);
          const float l = luma(o), lc = luma(col);
          // The luma weights add up to 1, so the added offset has no luma of its own and the pixel
          // keeps its brightness unless clamp01 cuts in. Pure red over a luma of 0.5 is scaled by
          // 0.675 and gives about (0.973, 0.298, 0.298), again of luma 0.5. The tint is weakest in
          // the shadows, at 0.35.
          const C3 t = clamp01(C3 {l, l, l} + (col - C3 {lc, lc, lc}) * (0.35f + 0.65f * l));
          return premultiplied(mix(o, t, std::clamp(m * amt, 0.0f, 1.0f)), in[0].a);
      });

// Moves points along the first axis of a local frame: a[0] is its centre, a[1] and a[2] its axes,
// a[3] and a[4] the width and height scales, a[5] the strength. All six must be given and both
// scales must be nonzero.
const WarpKernel kSlim([](ImagePoint p, std::span<const ImageVector> a) {
    const double cx = a[0].x(), cy = a[0].y(), axx = a[1].x(), axy = a[1].y(), ayx = a[2].x(), ayy = a[2].y();
    const double W = a[3].x(), H = a[4].x(), k = a[5].x();
    const double dx = p.x - cx, dy = p.y - cy;
    const double x = dx * axx + dy * axy, y = dx * ayx + dy * ayy;
    const double yn = y / H;
    const auto ss = [](double e0, double e1, double v) {
        const double t = std::clamp((v - e0) / (e1 - e0), 0.0, 1.0);
        return t * t * (3 - 2 * t);
    };
    // Full strength for yn from 0.05 to 0.55, fading to none at -0.45 and 0.95.
    const double wy = ss(-0.45, 0.05, yn) * (1 - ss(0.55, 0.95, yn));
    const double q = x / (0.95 * W);
    // Falls to 0 with zero slope at |q| = 1, so the warp ends without a crease. The test is needed
    // because the polynomial rises again beyond that. At q = 0.5, g is 0.5625.
    const double g = std::abs(q) < 1 ? (1 - q * q) * (1 - q * q) : 0;
    const double nx = x * (1 + k * g * wy);
    // Goes back by the transposed axes, which undoes the projection above only if they are
    // perpendicular unit vectors. Otherwise points would shift even with k at 0.
    return ImagePoint {cx + axx * nx + ayx * y, cy + axy * nx + ayy * y};
});

const GeneralKernel kMirrorFill = GeneralKernel::inlined(
    [](std::span<const KernelSampler> in, ImagePoint pos, std::span<const ImageVector> a) {
        const ImagePoint p = KA::mirrorPoint(pos, a[0].x(), a[0].y(), a[0].z(), a[0].w());
        return in[0].sample(p.x, p.y);
    });

} // namespace

// Folds a position into the rectangle as if it were tiled with mirrored copies, repeating every
// two sizes. With origin 0 and size 100, 130 gives 70 and -20 gives 20. The width and height must
// not be 0.
ImagePoint KA::mirrorPoint(ImagePoint pos, double rx, double ry, double rw, double rh)
{
    const auto axis = [](double v, double origin, double size) {
        double q = (v - origin) / size;
        q = 1 - std::abs(q - 2 * std::floor(q / 2) - 1);
        // Holds the result half a pixel inside the edges, so 100 gives 99.5 in that example. The
        // inner max keeps the bounds in order for a size below 1.
        return origin + std::clamp(q * size, 0.5, std::max(0.5, size - 0.5));
    };
    return {axis(pos.x, rx, rw), axis(pos.y, ry, rh)};
}

const ColorKernel* KA::skinBlend()
{
    return present(kSkinBlend);
}
const ColorKernel* KA::blemish()
{
    return present(kBlemish);
}
const ColorKernel* KA::blemishPair()
{
    return present(kBlemishPair);
}
const ColorKernel* KA::teeth()
{
    return present(kTeeth);
}
const ColorKernel* KA::tint()
{
    return present(kTint);
}
const WarpKernel* KA::slim()
{
    return present(kSlim);
}
const GeneralKernel* KA::mirrorFill()
{
    return present(kMirrorFill);
}

bool KA::absent()
{
    return absent_.load(std::memory_order_relaxed);
}

// Takes effect at the next lookup; kernel pointers already handed out stay valid. The flag holds
// until it is set back, so a test has to restore it.
void KA::setAbsentForTesting(bool a)
{
    absent_.store(a, std::memory_order_relaxed);
}

} // namespace tx
