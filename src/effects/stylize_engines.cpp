// The stylize catalogue: eighteen engines. Only the kaleidoscope animates (its spin turns with t);
// mirror, video wall and vignette depend on the render size; the cell engines anchor their cells
// at the frame centre so that they stay put when the picture moves.
#include "effects/effect_filters.h"
#include "effects/engine_helpers.h"
#include "effects/engines.h"
#include "effects/kernels.h"
#include "platform/image/ink_sketch.h"

#include <algorithm>
#include <cmath>

namespace tx {

namespace {
using catalogue::Ctx;
using catalogue::P;

Image sharpen(const Image& in, const Ctx& c)
{
    return f("CIUnsharpMask", in, {{"inputRadius", c.v("r")}, {"inputIntensity", c.v("s")}});
}

Image bloom(const Image& in, const Ctx& c)
{
    return f("CIBloom", in.clampedToExtent(), {{"inputRadius", c.v("r")}, {"inputIntensity", c.v("i")}})
        .cropped(in.extent());
}

Image gloom(const Image& in, const Ctx& c)
{
    return f("CIGloom", in.clampedToExtent(), {{"inputRadius", c.v("r")}, {"inputIntensity", c.v("i")}})
        .cropped(in.extent());
}

// Highlights above the threshold, blurred, optionally tinted, scaled by the intensity and added.
Image glow(const Image& in, const Ctx& c)
{
    const double th = c.v("th"), i = c.v("i"), sat = c.v("sat");
    Image light = f("CIColorMatrix", in, {{"inputBiasVector", ImageVector(-th, -th, -th, 0)}});
    light = f("CIColorClamp", light,
        {{"inputMinComponents", ImageVector(0, 0, 0, 1)}, {"inputMaxComponents", ImageVector(1, 1, 1, 1)}});
    light = f("CIGaussianBlur", light.clampedToExtent(), {{"inputRadius", c.v("r")}}).cropped(in.extent());
    if (sat > 0)
        light = f("CIColorMonochrome", light,
            {{"inputColor", opaque(hsv(c.v("h"), 1, 1))}, {"inputIntensity", sat}});
    light = f("CIColorMatrix", light,
        {{"inputRVector", ImageVector(i, 0, 0, 0)}, {"inputGVector", ImageVector(0, i, 0, 0)},
            {"inputBVector", ImageVector(0, 0, i, 0)}});
    return f("CIAdditionCompositing", light, {{"inputBackgroundImage", in}}).cropped(in.extent());
}

// Glowing edges on black, or over the picture darkened by 1.5 stops × mix when "mix" is above 0.
Image neonEdges(const Image& in, const Ctx& c)
{
    const Image e = f("CIEdges", in, {{"inputIntensity", c.v("i")}});
    const double mix = c.v("mix");
    if (!(mix > 0))
        return e;
    const Image dimmed = f("CIExposureAdjust", in, {{"inputEV", -1.5 * mix}});
    return f("CIAdditionCompositing", e, {{"inputBackgroundImage", dimmed}});
}

// Dark lines on white paper: the edge work's lines inverted and laid over white, made with the
// lines.
Image inkSketch(const Image& in, const Ctx& c)
{
    const Image out = inkSketchImage(in, c.v("r"));
    return out.isNull() ? in : out;
}

Image comic(const Image& in, const Ctx& c)
{
    return dissolve(in, f("CIComicEffect", in), c.v("mix"));
}

// A cell filter at the frame centre, its output extended by its edge pixels and cropped. The
// filters keep their input's extent, over which extending and cropping change no pixel: the
// output is then taken as it is, without a pass that copies it.
Image cellFilter(const char* name, const char* key, double value, const Image& in, const Ctx& c)
{
    const Image out = f(name, in, {{key, value}, {"inputCenter", frameCentre(c)}});
    if (out.extent() == in.extent())
        return out;
    return out.clampedToExtent().cropped(in.extent());
}

Image crystal(const Image& in, const Ctx& c)
{
    return cellFilter("CICrystallize", "inputRadius", c.v("r"), in, c);
}

Image pixelBlocks(const Image& in, const Ctx& c)
{
    return cellFilter("CIPixellate", "inputScale", c.v("s"), in, c);
}

Image hexPixelate(const Image& in, const Ctx& c)
{
    return cellFilter("CIHexagonalPixellate", "inputScale", c.v("s"), in, c);
}

Image pointillism(const Image& in, const Ctx& c)
{
    return cellFilter("CIPointillize", "inputRadius", c.v("r"), in, c);
}

Image posterize(const Image& in, const Ctx& c)
{
    return f("CIColorPosterize", in, {{"inputLevels", c.v("lv")}});
}

Image threshold(const Image& in, const Ctx& c)
{
    const ColorKernel* k = K::posterizeHard();
    if (!k)
        return in;
    const Image out = k->apply(in.extent(), {in}, {c.v("th")});
    return out.isNull() ? in : out;
}

// The relief weights, top-left first. The convolution carries no bias: a bias reaching alpha would
// lift it above 1 and darken the picture once the colour is unpremultiplied, so the 0.5 lift is
// added to the colour alone afterwards.
std::vector<double> embossWeights(double s)
{
    return {-2 * s, -s, 0, -s, 1, s, 0, s, 2 * s};
}

Image emboss(const Image& in, const Ctx& c)
{
    const Image relief = f("CIConvolution3X3", in.clampedToExtent(),
        {{"inputWeights", embossWeights(c.v("s"))}, {"inputBias", 0.0}});
    const Image lifted = f("CIColorMatrix", relief, {{"inputBiasVector", ImageVector(0.5, 0.5, 0.5, 0)}});
    return f("CIColorControls", lifted, {{"inputSaturation", 0.0}}).cropped(in.extent());
}

Image kaleidoscope(const Image& in, const Ctx& c)
{
    const double angle = (c.v("a") + c.v("spin") * c.t) * kDegrees;
    return f("CIKaleidoscope", in,
        {{"inputCount", c.v("n")}, {"inputCenter", frameCentre(c)}, {"inputAngle", angle}})
        .clampedToExtent()
        .cropped(in.extent());
}

// A warp over the input's extent; the input when the kernel is absent or gives nothing.
Image warp(const WarpKernel* k, const Image& in, WarpKernel::RoiFunction roi, std::vector<ImageVector> args)
{
    if (!k)
        return in;
    const Image out = k->apply(in.extent(), std::move(roi), in, std::move(args));
    return out.isNull() ? in : out;
}

// The mirror axis is the middle of the render frame, not of the picture.
Image mirror(const Image& in, const Ctx& c)
{
    const int m = mirrorMode(c.v("mode"));
    const ImageRect e = in.extent();
    auto roi = [e](int, const ImageRect& r) { return r.united(e); };
    const WarpKernel* k = m == 2 ? K::mirrorQuad() : m == 1 ? K::mirrorY() : K::mirrorX();
    if (!k)
        return in;
    std::vector<ImageVector> args {c.size.width, c.size.height};
    if (m == 1)
        args = {c.size.height};
    else if (m != 2)
        args = {c.size.width};
    // A mirror copies pixels exactly: the warp reads the picture's working values, computed once for
    // the render, rather than weighing an 8-bit picture's bytes itself (which rounds differently).
    const Image out = k->apply(e, std::move(roi), in.materialized(), std::move(args));
    return out.isNull() ? in : out;
}

Image videoWall(const Image& in, const Ctx& c)
{
    const ImageRect e = in.extent();
    return warp(K::tile(), in, [e](int, const ImageRect&) { return e; },
        {c.size.width, c.size.height, std::round(c.v("n"))});
}

Image vignette(const Image& in, const Ctx& c)
{
    return f("CIVignetteEffect", in,
        {{"inputCenter", frameCentre(c)}, {"inputIntensity", c.v("i")},
            {"inputRadius", c.size.width * c.v("r") * 0.45}, {"inputFalloff", 0.6}});
}
} // namespace

int mirrorMode(double mode)
{
    if (!std::isfinite(mode))
        return 0;
    return int(std::clamp(std::trunc(mode), -1e9, 1e9));
}

std::vector<Engine> makeStylizeEngines()
{
    const catalogue::EngineMaker engine {"Stylize"};
    return {
        engine("sharpen", "Sharpen", {P("s", "Amount", 0, 3, 0.6), P("r", "Radius", 0.5, 8, 2)}, sharpen),
        engine("bloom", "Bloom", {P("r", "Radius", 1, 60, 14), P("i", "Intensity", 0, 2, 0.7)}, bloom),
        engine("gloom", "Gloom", {P("r", "Radius", 1, 60, 14), P("i", "Intensity", 0, 2, 0.7)}, gloom),
        engine("glow", "Glow",
            {P("th", "Threshold", 0, 1, 0.7), P("r", "Radius", 2, 80, 22), P("i", "Intensity", 0, 3, 1.2),
                P("h", "Glow hue", 0, 360, 40), P("sat", "Glow color", 0, 1, 0)},
            glow),
        engine("edges", "Neon Edges", {P("i", "Intensity", 0.5, 20, 6), P("mix", "Over image", 0, 1, 0)},
            neonEdges),
        engine("edgework", "Ink Sketch", {P("r", "Line width", 0.5, 8, 3)}, inkSketch),
        engine("comic", "Comic Book", {P("mix", "Mix", 0, 1, 1)}, comic),
        engine("crystal", "Crystallize", {P("r", "Size", 2, 100, 20)}, crystal),
        engine("pixel", "Pixelate", {P("s", "Block size", 2, 120, 18)}, pixelBlocks),
        engine("hexpixel", "Hex Pixelate", {P("s", "Cell size", 4, 120, 22)}, hexPixelate),
        engine("pointil", "Pointillism", {P("r", "Dot size", 2, 40, 10)}, pointillism),
        engine("poster", "Posterize", {P("lv", "Levels", 2, 16, 5)}, posterize),
        engine("threshold", "Threshold", {P("th", "Level", 0, 1, 0.5)}, threshold),
        engine("emboss", "Emboss", {P("s", "Depth", 0.5, 4, 1.5)}, emboss),
        engine("kaleido", "Kaleidoscope",
            {P("n", "Segments", 3, 16, 6), P("a", "Angle", 0, 360, 0), P("spin", "Spin speed", -60, 60, 0)},
            kaleidoscope),
        engine("mirror", "Mirror", {P("mode", "Mode", 0, 2, 0)}, mirror),
        engine("tile", "Video Wall", {P("n", "Tiles", 2, 6, 3)}, videoWall),
        engine("vignette", "Vignette", {P("i", "Darkness", 0, 2.5, 1), P("r", "Size", 0.2, 2, 1)}, vignette),
    };
}

} // namespace tx
