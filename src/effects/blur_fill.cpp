/*
 * Fills the part of the frame that a smaller picture leaves empty, then lays the untouched picture
 * on top. The colour style returns early with a flat backdrop, while blur and mirror build theirs
 * from the picture and share the saturation and darkening steps. Sizes come from the picture's
 * overlap with the frame, and blur strength follows the frame height.
 */
#include "effects/blur_fill.h"

#include "effects/effect_filters.h"
#include "effects/retouch.h"
#include "effects/retouch_kernels.h"

#include <cmath>

namespace tx {

namespace BlurFill {

Style styleOf(double stored)
{
    // 0.5 already selects mirror and 1.5 colour, while 2.5 rounds to 3 and falls back to blur.
    const double r = std::round(stored); // halves away from zero
    return r == 1 ? Style::mirror : r == 2 ? Style::colour : Style::blur;
}

double copyScale(const ImageRect& p, const ImageRect& frame, double zoom)
{
    // The larger ratio covers both axes: 480x1080 in 1920x1080 gives max(4, 1) * 1.1 = 4.4. Needs
    // a picture with non-zero sides, which fill() checks first.
    return std::max(frame.width / p.width, frame.height / p.height) * zoom;
}

double sigma(Style style, double blur, double frameHeight)
{
    // Blur 40 at 720 lines gives about 26.7, or 9.3 for mirror.
    const double s = frameHeight / 1080;
    return style == Style::mirror ? blur * 0.35 * s : blur * s;
}

Image fill(const Image& I, const RenderContext& c)
{
    const ImageRect F = c.extent();
    const ImageRect p = I.extent().intersected(F);
    // Slivers of 4 pixels or less, and pictures within a pixel of the frame on both axes, pass
    // through unchanged.
    if (p.isEmpty() || p.width <= 4 || p.height <= 4 || (p.width >= F.width - 1 && p.height >= F.height - 1))
        return I;
    const Image picture = I.cropped(p);
    const Style style = styleOf(c.v("style"));
    Image B;
    if (style == Style::colour) {
        const Rgb col = Retouch::rgb(c.v("hue"), c.v("csat"), c.v("bright"));
        B = Image::color(ImageColor {col.r, col.g, col.b, 1}).cropped(F);
        return picture.compositedOver(B).cropped(F);
    }
    const double sig = sigma(style, c.v("blur"), F.height);
    if (style == Style::blur) {
        const double k = copyScale(p, F, c.v("zoom"));
        // Blurring before enlarging by k is the same picture as blurring the enlarged copy with
        // sig, at a k² smaller cost.
        Image copy = picture.clampedToExtent();
        // The threshold tests the blur as seen on the frame; sigma 40 at k 4.4 runs as about 9.1.
        if (sig > 0.5)
            copy = copy.applyingGaussianBlur(sig / k);
        B = copy.transformed(AffineTransform::translation(-p.midX(), -p.midY())
                                 .scaledBy(k, k)
                                 .translatedBy(F.midX(), F.midY()))
                .cropped(F);
    } else {
        // Stays the backdrop when the kernel or its result is missing; the blur below then spreads
        // its extended edge pixels into the bars.
        B = picture;
        if (const GeneralKernel* mirror = KA::mirrorFill()) {
            const Image tiled = mirror->apply(F, [p](int, const ImageRect&) { return p; }, {picture},
                {ImageVector(p.x, p.y, p.width, p.height)});
            if (!tiled.isNull())
                B = tiled;
        }
        if (sig > 0.5)
            B = B.clampedToExtent().applyingGaussianBlur(sig).cropped(F);
    }
    B = f("CIColorControls", B,
        {{"inputSaturation", c.v("sat")}, {"inputBrightness", 0.0}, {"inputContrast", 1.0}});
    if (const double d = c.v("dark"); d > 0.001)
        B = f("CIExposureAdjust", B, {{"inputEV", -2.2 * d}});
    return picture.compositedOver(B).cropped(F);
}

std::vector<Engine> engines()
{
    constexpr auto P = sliderParam;
    return {Engine {"blurfill", "Blur Fill (fill the black bars)", "Frame",
        {P("style", "Style (0 blur \u00b7 1 mirror \u00b7 2 colour)", 0, 2, 0), P("blur", "Blur", 0, 100, 40),
            P("dark", "Darken", 0, 1, 0.3), P("zoom", "Zoom", 1, 2, 1.1), P("sat", "Colour", 0, 1.5, 0.9),
            P("hue", "Fill colour hue", 0, 360, 220), P("csat", "Fill colour strength", 0, 1, 0),
            P("bright", "Fill colour brightness", 0, 1, 0.1)},
        fill}};
}

} // namespace BlurFill

std::vector<Engine> makeLookAEngines()
{
    std::vector<Engine> list = Retouch::engines();
    for (Engine& e : BlurFill::engines())
        list.push_back(std::move(e));
    return list;
}

} // namespace tx
