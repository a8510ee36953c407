// The colour catalogue: seventeen engines that change colours only (never the extent, never with
// time). Each is one small recipe plus its descriptor row.
#include "effects/effect_filters.h"
#include "effects/engine_helpers.h"
#include "effects/engines.h"
#include "effects/kernels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tx {

namespace {
using catalogue::Ctx;
using catalogue::P;

// Three components and no alpha, the form the colour kernels here take; filters that want a colour
// get opaque() instead.
ImageVector vec(const Rgb& c)
{
    return {c.r, c.g, c.b};
}

// The filter multiplies light by 2^EV: the default 0 leaves the picture as it is, +1 doubles it
// and the slider's end at 3 gives a factor of 8.
Image exposure(const Image& in, const Ctx& c)
{
    return f("CIExposureAdjust", in, {{"inputEV", c.v("ev")}});
}

Image basic(const Image& in, const Ctx& c)
{
    // The table's defaults (0, 1, 1) are the filter's neutral settings, so a newly added effect
    // changes nothing until a slider moves.
    return f("CIColorControls", in,
        {{"inputBrightness", c.v("b")}, {"inputContrast", c.v("c")}, {"inputSaturation", c.v("s")}});
}

Image vibrance(const Image& in, const Ctx& c)
{
    return f("CIVibrance", in, {{"inputAmount", c.v("a")}});
}

Image temperature(const Image& in, const Ctx& c)
{
    // The shift is from a fixed neutral of 6500 to the chosen target. At the defaults, 6500 and 0,
    // the two are equal and no colour moves.
    return f("CITemperatureAndTint", in,
        {{"inputNeutral", ImageVector(6500, 0)}, {"inputTargetNeutral", ImageVector(c.v("k"), c.v("tint"))}});
}

Image hueRotate(const Image& in, const Ctx& c)
{
    return f("CIHueAdjust", in, {{"inputAngle", c.v("deg") * std::numbers::pi / 180}});
}

// A power below zero sends black to infinity: it renders as 0, which makes every colour 1.
Image gamma(const Image& in, const Ctx& c)
{
    // The limit to the table is not enough here: it lets stored values through down to 0.3 − 4 ×
    // 2.2 = −8.5, so the floor has to stand next to the filter.
    return f("CIGammaAdjust", in, {{"inputPower", std::max(c.v("g"), 0.0)}});
}

// Red and blue trims add to the master lift and gain; green follows the master alone.
Image liftGammaGain(const Image& in, const Ctx& c)
{
    // With lift 0.1 and a red trim of 0.05 the lift vector is (0.15, 0.1, 0.1). The gamma has no
    // trims, so its three channels are equal.
    const double lift = c.v("lift"), gam = c.v("gam"), gain = c.v("gain");
    return overInput(K::liftGammaGain(), in,
        {ImageVector(lift + c.v("lr"), lift, lift + c.v("lb")), ImageVector(gam, gam, gam),
            ImageVector(gain + c.v("gr"), gain, gain + c.v("gb"))});
}

// The kernel takes its arguments by position: shadow colour, highlight colour, amount, balance.
// Saturation and value are fixed, so the sliders choose hues only; the default shadow hue of 200
// becomes (0.18, 0.66, 0.9).
Image splitTone(const Image& in, const Ctx& c)
{
    return overInput(K::splitTone(), in,
        {vec(hsv(c.v("sh"), 0.8, 0.9)), vec(hsv(c.v("hi"), 0.8, 0.9)), c.v("amt"), c.v("bal")});
}

Image fadedFilm(const Image& in, const Ctx& c)
{
    return overInput(K::fade(), in, {c.v("black"), c.v("white")});
}

Image curve(const Image& in, const Ctx& c)
{
    const double amt = c.v("amt");
    return f("CIToneCurve", in,
        {{"inputPoint0", ImageVector(0, 0)}, {"inputPoint1", ImageVector(0.25, 0.25 - amt)},
            {"inputPoint2", ImageVector(0.5, 0.5)}, {"inputPoint3", ImageVector(0.75, 0.75 + amt)},
            {"inputPoint4", ImageVector(1, 1)}});
}

// Brightness picks a place between the two colours: black becomes the dark hue at value 0.35,
// white the light hue at full value. The mix then brings back the original colours.
Image duotone(const Image& in, const Ctx& c)
{
    const Image effect = f("CIFalseColor", in,
        {{"inputColor0", opaque(hsv(c.v("h1"), 0.9, 0.35))},
            {"inputColor1", opaque(hsv(c.v("h2"), 0.7, 1))}});
    return dissolve(in, effect, c.v("mix"));
}

// Channel weights normalised to sum 1: the filters change how colours turn grey, not brightness.
Image mono(const Image& in, const Ctx& c)
{
    const double r = c.v("r"), g = c.v("g"), b = c.v("b");
    // The sliders reach −1, so the sum can be zero or negative. The floor keeps the division
    // finite and stops a negative sum from flipping the sign of every weight. Weights of 2, 1 and
    // 1 become 0.5, 0.25 and 0.25.
    const double sum = std::max(r + g + b, 0.01);
    const ImageVector w(r / sum, g / sum, b / sum, 0);
    // All three output channels use the same weights, so they come out equal, which is what makes
    // the picture grey.
    const Image grey
        = f("CIColorMatrix", in, {{"inputRVector", w}, {"inputGVector", w}, {"inputBVector", w}});
    return f("CIColorControls", grey, {{"inputContrast", c.v("c")}, {"inputSaturation", 0.0}});
}

Image tint(const Image& in, const Ctx& c)
{
    // The intensity stays at 1 and the dissolve alone sets the strength, so an amount of 0 gives
    // back the input exactly.
    const Image effect
        = f("CIColorMonochrome", in, {{"inputColor", opaque(hsv(c.v("h"), 1, 1))}, {"inputIntensity", 1.0}});
    return dissolve(in, effect, c.v("amt"));
}

// Both values go to the kernel in degrees as stored, unlike hueRotate(), which converts to radians
// for its filter.
Image selective(const Image& in, const Ctx& c)
{
    return overInput(K::selective(), in, {c.v("hue"), c.v("w")});
}

Image invert(const Image& in, const Ctx& c)
{
    return dissolve(in, f("CIColorInvert", in), c.v("mix"));
}

// If the filter gives no output, f() returns the input, and dissolving the input into itself
// leaves the picture unchanged at every mix.
Image thermal(const Image& in, const Ctx& c)
{
    return dissolve(in, f("CIThermal", in), c.v("mix"));
}

// The position in this table is the stored style number, so reordering it changes how saved values
// look. Its length is tied to the limit of 7 in photoStyleIndex() and to the slider's maximum.
constexpr const char* kPhotoStyles[8]
    = {"CIPhotoEffectChrome", "CIPhotoEffectFade", "CIPhotoEffectInstant", "CIPhotoEffectMono",
        "CIPhotoEffectNoir", "CIPhotoEffectProcess", "CIPhotoEffectTonal", "CIPhotoEffectTransfer"};

Image photoStyle(const Image& in, const Ctx& c)
{
    // The index is always 0 to 7, whatever was stored, so the table needs no bounds check here. A
    // style of 3.9 selects entry 3, the mono look.
    return dissolve(in, f(kPhotoStyles[photoStyleIndex(c.v("style"))], in), c.v("mix"));
}
} // namespace

// Truncated toward zero and limited to the eight styles; a value that is not a number is style 0.
int photoStyleIndex(double style)
{
    // Infinities go to the nearer end, 7 or 0; NaN fails the comparison and gives 0. This has to
    // come before the conversion below, because converting NaN to int is undefined.
    if (!std::isfinite(style))
        return style > 0 ? 7 : 0;
    // Clamping comes before the conversion, so a huge value cannot overflow int: 12 gives 7 and
    // −0.5 gives 0.
    return int(std::clamp(std::trunc(style), 0.0, 7.0));
}

// Each parameter row reads key, label, minimum, maximum, default. The keys must match the strings
// the recipes pass to c.v(), since a key that is in neither the table nor the context silently
// reads 0. Identifiers must be unique across all catalogues, or building the index stops the
// program.
std::vector<Engine> makeColorEngines()
{
    const catalogue::EngineMaker engine {"Color"};
    return {
        engine("exposure", "Exposure", {P("ev", "Exposure", -3, 3, 0)}, exposure),
        engine("basic", "Brightness / Contrast / Saturation",
            {P("b", "Brightness", -0.5, 0.5, 0), P("c", "Contrast", 0.25, 2, 1),
                P("s", "Saturation", 0, 2.5, 1)},
            basic),
        engine("vibrance", "Vibrance", {P("a", "Amount", -1, 1, 0.4)}, vibrance),
        engine("temp", "Temperature & Tint",
            {P("k", "Temperature", 2500, 11000, 6500), P("tint", "Tint", -100, 100, 0)}, temperature),
        engine("hue", "Hue Rotate", {P("deg", "Degrees", -180, 180, 0)}, hueRotate),
        engine("gamma", "Gamma", {P("g", "Gamma", 0.3, 2.5, 1)}, gamma),
        engine("lgg", "Lift / Gamma / Gain",
            {P("lift", "Lift", -0.3, 0.3, 0), P("gam", "Gamma", 0.4, 2, 1), P("gain", "Gain", 0.4, 2, 1),
                P("lr", "Lift red", -0.2, 0.2, 0), P("lb", "Lift blue", -0.2, 0.2, 0),
                P("gr", "Gain red", -0.3, 0.3, 0), P("gb", "Gain blue", -0.3, 0.3, 0)},
            liftGammaGain),
        engine("splittone", "Split Tone",
            {P("sh", "Shadow hue", 0, 360, 200), P("hi", "Highlight hue", 0, 360, 35),
                P("amt", "Amount", 0, 1, 0.35), P("bal", "Balance", -0.5, 0.5, 0)},
            splitTone),
        engine("fade", "Faded Film",
            {P("black", "Black lift", 0, 0.35, 0.1), P("white", "White level", 0.6, 1, 0.94)}, fadedFilm),
        engine("curve", "Contrast Curve", {P("amt", "S-curve", -0.3, 0.3, 0.12)}, curve),
        engine("duotone", "Duotone",
            {P("h1", "Dark hue", 0, 360, 260), P("h2", "Light hue", 0, 360, 40), P("mix", "Mix", 0, 1, 1)},
            duotone),
        engine("mono", "Black & White",
            {P("r", "Red filter", -1, 2, 0.3), P("g", "Green filter", -1, 2, 0.59),
                P("b", "Blue filter", -1, 2, 0.11), P("c", "Contrast", 0.5, 2, 1.1)},
            mono),
        engine("tint", "Color Tint", {P("h", "Hue", 0, 360, 30), P("amt", "Amount", 0, 1, 0.5)}, tint),
        engine("selective", "Selective Color", {P("hue", "Keep hue", 0, 360, 0), P("w", "Width", 5, 90, 25)},
            selective),
        engine("invert", "Invert", {P("mix", "Mix", 0, 1, 1)}, invert),
        engine("thermal", "Thermal Vision", {P("mix", "Mix", 0, 1, 1)}, thermal),
        engine(
            "photofx", "Photo Style", {P("style", "Style", 0, 7, 0), P("mix", "Mix", 0, 1, 1)}, photoStyle),
    };
}

} // namespace tx
