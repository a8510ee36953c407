// The built-in transition engines. Each recipe works in the frame's working coordinates (pixels,
// origin bottom left, y up), F = (0, 0, w, h). Timing curves: S is a smoothstep, E a fast start
// with a soft landing, B = sin(π p) the strength of effects that peak mid-way. Angles from the
// parameters are degrees counter-clockwise from +x (the direction of travel).
#include "effects/effect_filters.h"
#include "effects/kernels.h"
#include "effects/transitions.h"
#include "platform/image/filter.h"
#include "platform/image/pixel_rect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tx {

namespace {
using Params = TransitionParams;
constexpr double kPi = std::numbers::pi;

double S(double x)
{
    return x * x * (3 - 2 * x);
}
double E(double p)
{
    return p >= 1 ? 1 : 1 - std::pow(2.0, -10 * p);
}
double B(double p)
{
    return std::sin(kPi * p);
}
double clamp01(double x)
{
    return std::clamp(x, 0.0, 1.0);
}
double v(const Params& p, std::string_view key, double fallback)
{
    const auto it = p.find(key);
    return it == p.end() ? fallback : it->second;
}
// A key that is present and above 0 (a switch with no fallback).
bool on(const Params& p, std::string_view key)
{
    const auto it = p.find(key);
    return it != p.end() && it->second > 0;
}
double radians(double degrees)
{
    return degrees * kPi / 180;
}
ImageRect frame(RenderSize s)
{
    return {0, 0, s.width, s.height};
}

Image Dissolve(const Image& a, const Image& b, double t)
{
    return tf("CIDissolveTransition", a, b, t);
}

// The blur step: nothing below sigma 0.3; otherwise edge pixels repeated, blurred and cropped.
Image G(const Image& pic, double sigma, RenderSize s)
{
    if (sigma < 0.3)
        return pic;
    return pic.clampedToExtent().applyingGaussianBlur(sigma).cropped(frame(s));
}

Image colourPicture(const ImageColor& c, RenderSize s)
{
    return Image::color(c).cropped(frame(s));
}

// Turned by theta radians and scaled by k about the frame centre, edges repeated, cropped.
Image aboutCentre(const Image& pic, double theta, double k, RenderSize s)
{
    const AffineTransform t = AffineTransform::translation(-s.width / 2, -s.height / 2)
                                  .rotatedBy(theta)
                                  .scaledBy(k, k)
                                  .translatedBy(s.width / 2, s.height / 2);
    return pic.clampedToExtent().transformed(t).cropped(frame(s));
}

Image translated(const Image& pic, double x, double y)
{
    return pic.transformed(AffineTransform::translation(x, y));
}

// A generator's picture cropped to the frame, or null when the layer has no such generator.
Image generated(std::string_view name, const FilterParams& params, RenderSize s)
{
    const Image g = Filter::apply(name, params);
    return g.isNull() ? g : g.cropped(frame(s));
}

Image crossDissolve(const Image& from, const Image& to, double p, RenderSize, const Params&)
{
    return Dissolve(from, to, clamp01(p));
}

Image blurDissolve(const Image& from, const Image& to, double p, RenderSize s, const Params& q)
{
    const double sigma = B(p) * v(q, "r", 30);
    return Dissolve(G(from, sigma, s), G(to, sigma, s), clamp01(S(p)));
}

Image dip(const Image& from, const Image& to, double p, RenderSize s, const Params& q)
{
    const Image c = colourPicture({v(q, "r", 0), v(q, "g", 0), v(q, "b", 0), 1}, s);
    if (p < 0.5)
        return Dissolve(from, c, clamp01(S(2 * p)));
    return Dissolve(c, to, clamp01(S(2 * (p - 0.5))));
}

Image wipe(const Image& from, const Image& to, double p, RenderSize s, const Params& q)
{
    const double theta = radians(v(q, "angle", 0)), soft = v(q, "soft", 40);
    const double dx = std::cos(theta), dy = std::sin(theta);
    const double offset = (2 * soft + std::hypot(s.width, s.height)) * (S(p) - 0.5);
    const double cx = s.width / 2 + dx * offset, cy = s.height / 2 + dy * offset;
    const Image g = generated("CILinearGradient",
        {{"inputPoint0", ImageVector(cx - soft * dx, cy - soft * dy)}, {"inputColor0", ImageColor::white()},
            {"inputPoint1", ImageVector(cx + soft * dx, cy + soft * dy)},
            {"inputColor1", ImageColor::black()}},
        s);
    return g.isNull() ? Dissolve(from, to, clamp01(p)) : masked(from, to, g);
}

// The travel of a push, slide or whip at angle theta: a whole frame along its direction.
struct Travel {
    double x, y;
    Travel(double theta, RenderSize s)
        : x(std::cos(theta) * s.width)
        , y(std::sin(theta) * s.height)
    {
    }
};

Image push(const Image& from, const Image& to, double p, RenderSize s, const Params& q)
{
    const Travel d(radians(v(q, "angle", 0)), s);
    const double e = E(p);
    return translated(to, -d.x * (1 - e), -d.y * (1 - e))
        .compositedOver(translated(from, d.x * e, d.y * e))
        .cropped(frame(s));
}

Image slide(const Image& from, const Image& to, double p, RenderSize s, const Params& q)
{
    const Travel d(radians(v(q, "angle", 0)), s);
    const double e = E(p);
    return translated(to, -d.x * (1 - e), -d.y * (1 - e)).compositedOver(from).cropped(frame(s));
}

Image whip(const Image& from, const Image& to, double p, RenderSize s, const Params& q)
{
    const double theta = radians(v(q, "angle", 0));
    const Travel d(theta, s);
    const double k = S(p);
    // Laid over a clear frame before its edges are repeated: with a transparent outgoing picture
    // the incoming one alone would otherwise be smeared across the frame from its edge.
    const Image c = translated(to, -d.x * (1 - k), -d.y * (1 - k))
                        .compositedOver(translated(from, d.x * k, d.y * k))
                        .compositedOver(colourPicture(ImageColor::clear(), s));
    return f("CIMotionBlur", c.clampedToExtent(), {{"inputRadius", 60 * B(p)}, {"inputAngle", theta}})
        .cropped(frame(s));
}

// From sigma 8 on (most of the transition) the zoom and the spin draw their two pictures, mix them
// and blur the mix on a grid of about half the frame's pixels across and up, then scale it back up:
// a quarter of the sampling. The zoom, whose pictures are only scaled, goes on to a grid of about a
// quarter across and up from sigma 16 on: a sixteenth. The grid's outermost points sample the
// frame's outermost pixel centres, so that the edge pixels the blur repeats beyond the frame are
// nearly the full-size recipe's own. What the wide blur keeps of the pictures differs from the
// full-size recipe by a fraction of a percent on average and inside the frame, by a few percent
// where the pictures hold checks of a few pixels, and most (up to some 8 %) within the blur's reach
// of the frame's corners, where the repeated edge pixels weigh most.
constexpr double kHalfSizeSigma = 8;

// The two pictures turned and scaled about the frame centre (edges repeated), dissolved by k and
// blurred by sigma; on the coarser grid from sigma 16 on where `quarter` allows it. The blur is
// linear and both pictures cover the frame with their edges repeated, so the mix is blurred once
// instead of each picture on its own, the same picture for half the work.
Image blurredMix(const Image& from, double turnA, double scaleA, const Image& to, double turnZ, double scaleZ,
    double k, double sigma, RenderSize s, bool quarter)
{
    const double q = quarter && sigma >= 2 * kHalfSizeSigma ? 4 : 2;
    const double gw = std::ceil(s.width / q) + 1, gh = std::ceil(s.height / q) + 1;
    if (!(sigma >= kHalfSizeSigma) || !(s.width >= 4 && s.height >= 4 && gw < 1e6 && gh < 1e6)) {
        const Image a = aboutCentre(from, turnA, scaleA, s);
        const Image z = aboutCentre(to, turnZ, scaleZ, s);
        return G(Dissolve(a, z, clamp01(k)), sigma, s);
    }
    // Grid point i (centre i + 0.5) sits at frame position 0.5 + i·step, step about q.
    const double sx = (s.width - 1) / (gw - 1), sy = (s.height - 1) / (gh - 1);
    const AffineTransform up = AffineTransform::scale(sx, sy).translatedBy(0.5 - 0.5 * sx, 0.5 - 0.5 * sy);
    const AffineTransform down = up.inverted();
    const RenderSize grid {gw, gh};
    const auto onGrid = [&](const Image& pic, double theta, double scale) {
        const AffineTransform t = AffineTransform::translation(-s.width / 2, -s.height / 2)
                                      .rotatedBy(theta)
                                      .scaledBy(scale, scale)
                                      .translatedBy(s.width / 2, s.height / 2)
                                      .concatenating(down);
        return pic.clampedToExtent().transformed(t).cropped(frame(grid));
    };
    const Image mixed = G(Dissolve(onGrid(from, turnA, scaleA), onGrid(to, turnZ, scaleZ), clamp01(k)),
        sigma * 2 / (sx + sy), grid);
    return mixed.clampedToExtent().transformed(up).cropped(frame(s));
}

Image zoom(const Image& from, const Image& to, double p, RenderSize s, const Params&)
{
    const double k = S(p), sigma = 25 * B(p);
    return blurredMix(from, 0, 1 + 2.5 * k, to, 0, 0.4 + 0.6 * k, k, sigma, s, true);
}

Image spin(const Image& from, const Image& to, double p, RenderSize s, const Params& q)
{
    const double dir = v(q, "dir", 1), k = S(p), sigma = 18 * B(p);
    return blurredMix(
        from, k * dir * kPi, 1 + 0.6 * p, to, -(1 - k) * dir * kPi, 1.6 - 0.6 * p, k, sigma, s, false);
}

Image flash(const Image& from, const Image& to, double p, RenderSize s, const Params& q)
{
    const Image& base = p < 0.5 ? from : to;
    const double e = B(p) * v(q, "k", 2.5);
    const Image m = Dissolve(base, colourPicture(ImageColor::white(), s), clamp01(0.5 * e));
    return f("CIExposureAdjust", m, {{"inputEV", e}});
}

Image glitchCut(const Image& from, const Image& to, double p, RenderSize s, const Params&)
{
    const Image& base = p < 0.5 ? from : to;
    const double b = B(p);
    const ImageRect fr = frame(s);
    // The channels split 30·b px along the row, then block rows torn sideways from the split
    // picture held to the frame's columns: one kernel, which reads that far to either side of a
    // tile and no rows beyond it.
    if (const GeneralKernel* k = K::splitBlocks()) {
        const double reach = blockReach(b) + std::abs(30 * b);
        const PixelRect cols = PixelRect::covering(fr);
        const Image out = k->apply(fr, [reach](int, const ImageRect& r) { return r.insetBy(-reach, 0); },
            {base.clampedToExtent()}, {30 * b, 3 * p, b, 18.0, double(cols.x), double(cols.maxX())});
        if (!out.isNull())
            return out;
    }
    return base;
}

// The iris's mask: white inside radius r less the rim, black from r on, centred at (cx, cy).
Image irisMask(double cx, double cy, double r, double soft, RenderSize s)
{
    return generated("CIRadialGradient",
        {{"inputCenter", ImageVector(cx, cy)}, {"inputRadius0", double(float(std::max(r - soft, 0.0)))},
            {"inputRadius1", double(float(r + 0.01))}, {"inputColor0", ImageColor::white()},
            {"inputColor1", ImageColor::black()}},
        s);
}

// "out" above 0 closes the iris instead: the outgoing picture shrinks inside a circle that closes
// on the centre, the incoming one around it.
Image iris(const Image& from, const Image& to, double p, RenderSize s, const Params& q)
{
    const double cx = v(q, "x", 0.5) * s.width, cy = v(q, "y", 0.5) * s.height, soft = v(q, "soft", 20);
    // The fully open circle: 0.6 of the diagonal, but never short of the farthest corner plus the
    // rim, or on a small frame (or with a wide rim or an off-centre iris) the corners would still
    // show the outgoing picture at the end and jump when the transition is over.
    const double farthest = std::hypot(std::max(cx, s.width - cx), std::max(cy, s.height - cy));
    const double open = std::max(0.6 * std::hypot(s.width, s.height), farthest + std::max(soft, 0.0));
    const bool closing = on(q, "out");
    const double r = open * (closing ? 1 - S(p) : S(p));
    const Image g = irisMask(cx, cy, r, soft, s);
    if (g.isNull())
        return Dissolve(from, to, clamp01(p));
    return closing ? masked(to, from, g) : masked(from, to, g);
}

// "inv" above 0 turns the grey levels over before the mask is built from them, so the darkest
// parts come first; inverting the finished mask instead would run the fade backwards.
Image luma(const Image& from, const Image& to, double p, RenderSize, const Params& q)
{
    Image g = f("CIColorControls", to, {{"inputSaturation", 0.0}});
    if (on(q, "inv"))
        g = f("CIColorInvert", g);
    const double k = 2.8 * S(p) - 1.4;
    const Image m = f("CIColorMatrix", g,
        {{"inputRVector", ImageVector(2, 0, 0, 0)}, {"inputGVector", ImageVector(0, 2, 0, 0)},
            {"inputBVector", ImageVector(0, 0, 2, 0)}, {"inputBiasVector", ImageVector(k, k, k, 0)}});
    return masked(from, to, f("CIColorClamp", m));
}

Image bars(const Image& from, const Image& to, double p, RenderSize, const Params& q)
{
    return tf("CIBarsSwipeTransition", from, to, p,
        {{"inputAngle", radians(v(q, "angle", 0))}, {"inputWidth", v(q, "w", 40)}, {"inputBarOffset", 10.0}});
}

ImageVector frameVector(RenderSize s)
{
    return ImageVector(0, 0, s.width, s.height);
}

Image copyMachine(const Image& from, const Image& to, double p, RenderSize s, const Params&)
{
    return tf(
        "CICopyMachineTransition", from, to, p, {{"inputExtent", frameVector(s)}, {"inputWidth", 200.0}});
}

Image ripple(const Image& from, const Image& to, double p, RenderSize s, const Params&)
{
    const Image shading = Image::color({0.5, 0.5, 0.5, 1}).cropped({0, 0, 64, 64});
    return tf("CIRippleTransition", from, to, p,
        {{"inputCenter", ImageVector(s.width / 2, s.height / 2)}, {"inputExtent", frameVector(s)},
            {"inputShadingImage", shading}, {"inputWidth", 100.0}, {"inputScale", 50.0}});
}

Image mod(const Image& from, const Image& to, double p, RenderSize s, const Params&)
{
    return tf("CIModTransition", from, to, p,
        {{"inputCenter", ImageVector(s.width / 2, s.height / 2)}, {"inputAngle", 2.0}, {"inputRadius", 150.0},
            {"inputCompression", 300.0}});
}

Image pageCurl(const Image& from, const Image& to, double p, RenderSize s, const Params& q)
{
    return tf("CIPageCurlTransition", from, to, p,
        {{"inputExtent", frameVector(s)}, {"inputAngle", radians(v(q, "angle", 225))}, {"inputRadius", 200.0},
            {"inputBacksideImage", from}});
}

Image disintegrate(const Image& from, const Image& to, double p, RenderSize s, const Params&)
{
    Image noise = generated("CIRandomGenerator", {}, s);
    if (noise.isNull())
        return Dissolve(from, to, clamp01(p));
    noise = f("CIColorControls", noise, {{"inputSaturation", 0.0}});
    return tf("CIDisintegrateWithMaskTransition", from, to, p,
        {{"inputMaskImage", noise}, {"inputShadowRadius", 8.0}, {"inputShadowDensity", 0.6}});
}

Image accordion(const Image& from, const Image& to, double p, RenderSize, const Params&)
{
    return tf("CIAccordionFoldTransition", from, to, p,
        {{"inputNumberOfFolds", 4.0}, {"inputFoldShadowAmount", 0.3}});
}

Image pixelate(const Image& from, const Image& to, double p, RenderSize s, const Params&)
{
    const Image d = Dissolve(from, to, clamp01(S(p)));
    // Cells under 2.5 px (only within 0.2 % of either end) are left out: they would not read as
    // pixels, only shift the picture by one, so the first and last frames would not be the clips.
    const double cell = 2 + 80 * B(p);
    if (cell < 2.5)
        return d;
    return f(
        "CIPixellate", d, {{"inputScale", cell}, {"inputCenter", ImageVector(s.width / 2, s.height / 2)}})
        .clampedToExtent()
        .cropped(frame(s));
}

// The leak's colour for the selector h: warm below 60, cyan-blue to 200, pink above.
Rgb leakColour(double h)
{
    if (h < 60)
        return {1, h / 200 + 0.55, 0.2};
    if (h < 200)
        return {0.4, 0.9, 1.0};
    return {1.0, 0.3, 0.7};
}

// The glow is a light: its colour c·k fades to nothing (transparent) at the outer radius, so that
// over an opaque base the screen gives base + c·k·(1 − u)·(1 − base), and over a transparent
// outgoing picture the frame stays clear apart from the light.
Image lightLeak(const Image& from, const Image& to, double p, RenderSize s, const Params& q)
{
    const double k = 1.4 * B(p);
    const Rgb c = leakColour(v(q, "h", 28));
    const Image base = Dissolve(from, to, clamp01(S(p)));
    if (!(k > 0))
        return base;
    const double alpha = std::min(k, 1.0);
    const Image glow = generated("CIRadialGradient",
        {{"inputCenter", ImageVector((0.8 * p + 0.1) * s.width, 0.6 * s.height)}, {"inputRadius0", 0.0},
            {"inputRadius1", double(float(0.9 * s.width))},
            {"inputColor0", ImageColor {c.r * k / alpha, c.g * k / alpha, c.b * k / alpha, alpha}},
            {"inputColor1", ImageColor::clear()}},
        s);
    if (glow.isNull())
        return base;
    return f("CIScreenBlendMode", glow, {{"inputBackgroundImage", base}});
}

Image cube(const Image& from, const Image& to, double p, RenderSize s, const Params& q)
{
    const double k = S(p), a = std::max(k, 0.001), rest = std::max(1 - k, 0.001);
    if (on(q, "v")) {
        const Image moved = from.transformed(AffineTransform::scale(1, rest).translatedBy(0, k * s.height));
        return moved.compositedOver(to.transformed(AffineTransform::scale(1, a))).cropped(frame(s));
    }
    const Image moved = from.transformed(AffineTransform::scale(rest, 1).translatedBy(k * s.width, 0));
    const Image c = moved.compositedOver(to.transformed(AffineTransform::scale(a, 1)));
    return f("CIExposureAdjust", c, {{"inputEV", -0.6 * B(p)}}).cropped(frame(s));
}
} // namespace

std::vector<TransitionEngine> makeTransitionEngines()
{
    return {
        {"dissolve", "Cross Dissolve", crossDissolve},
        {"dip", dip},
        {"wipe", "Wipe", wipe},
        {"push", "Push", push},
        {"slide", "Slide In", slide},
        {"whip", "Whip Pan", whip},
        {"zoom", "Zoom Through", zoom},
        {"spin", "Spin", spin},
        {"blurdissolve", "Blur Dissolve", blurDissolve},
        {"flash", "Flash", flash},
        {"glitchcut", "Glitch Cut", glitchCut},
        {"iris", "Iris", iris},
        {"luma", "Luma Fade", luma},
        {"bars", "Bars", bars},
        {"copymachine", "Scan Line", copyMachine},
        {"ripple", "Ripple", ripple},
        {"mod", "Kaleido Swirl", mod},
        {"pagecurl", "Page Curl", pageCurl},
        {"disintegrate", "Disintegrate", disintegrate},
        {"accordion", "Accordion", accordion},
        {"pixelate", "Pixel Dissolve", pixelate},
        {"lightleak", "Light Leak", lightLeak},
        {"cube", "Squeeze", cube},
    };
}

} // namespace tx
