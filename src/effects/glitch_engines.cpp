// The glitch catalogue: channel split, scanlines, block tearing, worn tape, static, a rolling bad
// signal and a melting data look. Most flicker from frame to frame: their randomness is the noise
// frame of a time seed or the block kernel's own hash of t, so a frame is still a pure function of
// its time.
#include "effects/effect_filters.h"
#include "effects/engine_helpers.h"
#include "effects/engines.h"
#include "effects/kernels.h"
#include "effects/kernels_v3.h"
#include "platform/image/blurred_pixellate.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/pixel_rect.h"
#include "platform/image/random_noise.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tx {

namespace {
using catalogue::Ctx;
using catalogue::P;

// The requested rectangle grown by (dx, dy).
GeneralKernel::RoiFunction grownBy(double dx, double dy)
{
    return [dx, dy](int, const ImageRect& r) { return r.insetBy(-dx, -dy); };
}

// A general kernel over the picture's extent reading it clamped; null when absent or without output.
Image sampled(
    const GeneralKernel* k, const Image& in, GeneralKernel::RoiFunction roi, std::vector<ImageVector> args)
{
    if (!k)
        return {};
    return k->apply(in.extent(), std::move(roi), {in.clampedToExtent()}, std::move(args));
}

Image orInput(const Image& out, const Image& in)
{
    return out.isNull() ? in : out;
}

// A block row moves by at most 0.5·amt·260 px along itself: the region covers the tears of the
// rows asked for, and no rows but those.
Image blocksOf(const Image& in, double t, double amt, double bs)
{
    return sampled(K::blocks(), in,
        [t, amt, bs](int, const ImageRect& r) { return blocksRegion(r, t, amt, bs); }, {t, amt, bs});
}

Image rgbSplitOf(const Image& in, double d, double angle, double reach)
{
    return sampled(K::rgbSplit(), in, grownBy(reach, reach), {d, angle});
}

Image rgbSplit(const Image& in, const Ctx& c)
{
    const double amt = c.v("amt"), jitter = c.v("jitter");
    double d = amt;
    if (jitter > 0)
        d = amt * ((1 - jitter) + 0.4 + 1.4 * jitter * std::abs(std::sin(37.1 * c.t) * std::cos(11.3 * c.t)));
    return orInput(rgbSplitOf(in, d, c.v("a") * std::numbers::pi / 180, std::abs(d) + 2), in);
}

Image scanlinesOf(const Image& in, double spacing, double strength)
{
    const ColorKernel* k = K::scanlines();
    return k ? k->apply(in.extent(), {in}, {spacing, strength}) : Image();
}

// Lines closer than a pixel cannot be drawn and a spacing of 0 has none: at least 1 px apart.
Image scan(const Image& in, const Ctx& c)
{
    const double sp = c.v("sp");
    return orInput(scanlinesOf(in, std::copysign(std::max(std::abs(sp), 1.0), sp), c.v("s")), in);
}

Image blocks(const Image& in, const Ctx& c)
{
    return orInput(blocksOf(in, c.t, c.v("amt"), c.v("bs")), in);
}
} // namespace

Image vhsBleed(const Image& in, double wear)
{
    const double bleed = 5 * wear + 3;
    // The kernel reads up to twice its amount to the left of each pixel (34 px at most for wear in
    // 0…1 and beyond): the region covers all of it.
    return orInput(sampled(K::chromaBleed(), in, grownBy(2 * std::abs(bleed) + 2, 0), {bleed}), in);
}

namespace {
// n pixels of noise with its colour times k added onto the picture l darkened by the scanline
// factor m (alpha kept): colour summed, alpha joined as in an addition (v3::addNoiseRow on AVX2).
void addNoiseRow(const float* noise, const float* l, float* o, int n, float k, float m)
{
#if defined(__x86_64__)
    if (hasX86_64V3())
        return v3::addNoiseRow(noise, l, o, n, k, m);
#endif
    for (int i = 0; i < 4 * n; i += 4) {
        o[i] = k * noise[i] + l[i] * m;
        o[i + 1] = k * noise[i + 1] + l[i + 1] * m;
        o[i + 2] = k * noise[i + 2] + l[i + 2] * m;
        o[i + 3] = noise[i + 3] + l[i + 3] - noise[i + 3] * l[i + 3];
    }
}

// n pixels of the noise's colour times k added onto the picture darkened by m along row y from
// column j (see addNoiseRow): read in place where both inputs hold the run, through their samplers
// otherwise (transparent outside them).
void addedRow(std::span<const KernelSampler> in, float* o, int n, int j, int y, float k, float m)
{
    const float* noise = in[0].pixel(j, y);
    const float* picture = in[1].pixel(j, y);
    if (noise && picture && in[0].pixel(j + n - 1, y) && in[1].pixel(j + n - 1, y))
        return addNoiseRow(noise, picture, o, n, k, m);
    thread_local std::vector<float> a, b;
    a.resize(std::size_t(n) * 4);
    b.resize(std::size_t(n) * 4);
    in[0].sampleShiftedRow(j, y, 0, 0, n, a.data());
    in[1].sampleShiftedRow(j, y, 0, 0, n, b.data());
    addNoiseRow(a.data(), b.data(), o, n, k, m);
}

// The noise added onto the lined picture as in vhs(), then torn as blocksOf tears it, in one pass
// over extent e: the rows no tear moves are drawn straight into the output, the torn ones from the
// added pixels their tear reads (clamped to e's columns, as blocksOf reads a clamped picture).
Image tornNoise(const Image& noise, const Image& picture, const ImageRect& e, float k, float strength,
    float spacing, double t, double amt, double bs)
{
    const PixelRect cols = PixelRect::covering(e);
    const int x0 = cols.x, x1 = cols.maxX();
    const auto rows = [=](std::span<const KernelSampler> in, float* o, int n, int x, int y,
                          std::span<const ImageVector> a) {
        const float m = scanlineFactor(y + 0.5, spacing, strength);
        const auto added = [&](float* out, int count, int j) { addedRow(in, out, count, j, y, k, m); };
        tornRow(added, o, n, x, y, a, x0, x1);
    };
    const GeneralKernel kernel(
        [rows](std::span<const KernelSampler> in, ImagePoint pos, std::span<const ImageVector> a) {
            Pixel p;
            rows(in, &p.r, 1, int(std::floor(pos.x)), int(std::floor(pos.y)), a);
            return p;
        },
        rows);
    return kernel.apply(e, [t, amt, bs](int, const ImageRect& r) { return blocksRegion(r, t, amt, bs); },
        {noise, picture}, {t, amt, bs});
}

Image vhs(const Image& in, const Ctx& c)
{
    const double wear = c.v("amt");
    const Image a = vhsBleed(in, wear);
    const Image b = f("CIColorControls", a,
        {{"inputSaturation", 1.15}, {"inputContrast", 0.92}, {"inputBrightness", 0.02}});
    constexpr float kSpacing = 3;
    // Without the scanlines kernel the picture goes unlined, as orInput leaves it.
    const float strength = K::scanlines() ? float(0.18 + 0.2 * wear) : 0.0f;
    const Image noise = noiseFrame(c.t, c.size.width, c.size.height);
    const bool worn = wear > 0.3;
    Image d;
    bool torn = false;
    // The scanlines and the noise's colour scaled by k (its alpha kept) added on, in one pass:
    // scaling unpremultiplied colour at a kept alpha scales the premultiplied colour alike. Worn
    // tape is torn in the same pass.
    const float k = float(0.08 * wear);
    if (!noise.isNull() && worn && K::blocks()) {
        d = tornNoise(
            noise, b, noise.extent().united(b.extent()), k, strength, kSpacing, c.t, 0.15 * wear, 6.0);
        torn = !d.isNull();
    }
    if (!noise.isNull() && !torn) {
        const ColorKernel add(
            [k, strength](std::span<const Pixel> px, ImagePoint pos, std::span<const ImageVector>) {
                Pixel o;
                addNoiseRow(&px[0].r, &px[1].r, &o.r, 1, k, scanlineFactor(pos.y, kSpacing, strength));
                return o;
            },
            [k, strength](const float* const* in, std::size_t, float* o, int n, int, int y,
                std::span<const ImageVector>) {
                addNoiseRow(in[0], in[1], o, n, k, scanlineFactor(y + 0.5, kSpacing, strength));
            });
        d = add.apply(noise.extent().united(b.extent()), {noise, b});
    }
    if (d.isNull())
        d = orInput(scanlinesOf(b, kSpacing, strength), b);
    if (worn && !torn)
        d = orInput(blocksOf(d, c.t, 0.15 * wear, 6.0), d);
    return d.cropped(in.extent());
}

Image staticNoise(const Image& in, const Ctx& c)
{
    // Grey noise is the random picture at saturation 0: its Rec. 709 luma in every channel, made
    // with the noise rather than in a colour pass over it.
    const Image n = c.v("color") < 0.5 ? noiseFrame(greyRandomImage(1.0f), c.t, c.size.width, c.size.height)
                                       : noiseFrame(c.t, c.size.width, c.size.height);
    if (n.isNull())
        return in;
    const Image o = f("CIOverlayBlendMode", n, {{"inputBackgroundImage", in}});
    return f("CIDissolveTransition", in, {{"inputTargetImage", o}, {"inputTime", c.v("amt")}})
        .cropped(in.extent());
}

// The roll moves the picture up by 90·amt px a second while sin(3t) > 0.92, wrapping at the
// frame height.
double rollOffset(double t, double amt, double height)
{
    return std::sin(3 * t) > 0.92 && height > 0 ? std::fmod(90 * t * amt, height) : 0.0;
}

Image badSignal(const Image& in, const Ctx& c)
{
    const double amt = c.v("amt");
    Image a = in.clampedToExtent()
                  .transformed(AffineTransform::translation(0, rollOffset(c.t, amt, c.size.height)))
                  .cropped(in.extent());
    // The split along the row and the tear of the split picture in one pass where the kernel is
    // there (see K::splitBlocks).
    if (const GeneralKernel* k = K::splitBlocks()) {
        const double d = 6 * amt, t = c.t, tear = 0.5 * amt;
        const PixelRect cols = PixelRect::covering(a.extent());
        const Image out = k->apply(a.extent(),
            [d, t, tear](
                int, const ImageRect& r) { return blocksRegion(r, t, tear, 14.0).insetBy(-std::abs(d), 0); },
            {a.clampedToExtent()}, {d, t, tear, 14.0, double(cols.x), double(cols.maxX())});
        if (!out.isNull())
            return out;
    }
    a = orInput(rgbSplitOf(a, 6 * amt, 0, 30), a);
    return orInput(blocksOf(a, c.t, 0.5 * amt, 14.0), a);
}

Image dataMelt(const Image& in, const Ctx& c)
{
    const Image n = noiseFrame(std::floor(6 * c.t), c.size.width, c.size.height);
    if (n.isNull())
        return in;
    // Blocks of 40 px laid out from the pixellate's own default centre, softened by a blur of 2.
    const Image p = blurredPixellate(n, {150, 150}, 40, 2);
    return f("CIDisplacementDistortion", in.clampedToExtent(),
        {{"inputDisplacementImage", p}, {"inputScale", c.v("amt")}})
        .cropped(in.extent());
}
} // namespace

double badSignalRoll(double t, double amt, double height)
{
    return rollOffset(t, amt, height);
}

std::vector<Engine> makeGlitchEngines()
{
    const catalogue::EngineMaker engine {"Glitch"};
    return {
        engine("rgbsplit", "RGB Split",
            {P("amt", "Distance", 0, 40, 8), P("a", "Angle", 0, 360, 0), P("jitter", "Jitter", 0, 1, 0)},
            rgbSplit),
        engine("scan", "Scanlines", {P("sp", "Spacing", 2, 12, 4), P("s", "Strength", 0, 1, 0.35)}, scan),
        engine("blocks", "Digital Glitch",
            {P("amt", "Amount", 0, 1, 0.35), P("bs", "Block height", 4, 80, 22)}, blocks),
        engine("vhs", "VHS Tape", {P("amt", "Wear", 0, 1, 0.5)}, vhs),
        engine("noise", "Static Noise", {P("amt", "Amount", 0, 1, 0.25), P("color", "Color noise", 0, 1, 0)},
            staticNoise),
        engine("signal", "Bad Signal", {P("amt", "Amount", 0, 1, 0.5)}, badSignal),
        engine("datamelt", "Data Melt", {P("amt", "Amount", 0, 60, 20)}, dataMelt),
    };
}

} // namespace tx
