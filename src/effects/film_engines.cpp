// The film catalogue: grain, scratches and dust, letterbox bars, gate weave and halation.
#include "effects/effect_filters.h"
#include "effects/engine_helpers.h"
#include "effects/engines.h"
#include "effects/kernels.h"
#include "platform/image/random_noise.h"

#include <algorithm>
#include <cmath>

namespace tx {

namespace {
using catalogue::Ctx;
using catalogue::P;

// Grey noise (each pixel's Rec. 709 luma, saturation 0) blurred to the grain size, at alpha
// amt × the noise's own, overlaid on the picture. Scaling alpha by amt scales every premultiplied
// channel by amt; the noise's move and the blur are linear, so it is greyed and scaled as it is made.
Image grain(const Image& in, const Ctx& c)
{
    const double amt = c.v("amt");
    if (amt == 0)
        return in;
    Image n = noiseFrame(greyRandomImage(float(amt)), c.t, c.size.width, c.size.height);
    n = f("CIGaussianBlur", n, {{"inputRadius", std::max(0.0, c.v("size") - 0.5)}});
    const Image o = f("CIOverlayBlendMode", n, {{"inputBackgroundImage", in}});
    return f("CISourceOverCompositing", o, {{"inputBackgroundImage", in}}).cropped(in.extent());
}

Image scratch(const Image& in, const Ctx& c)
{
    return overInput(K::scratches(), in, {c.t, c.v("amt"), c.size.width});
}

Image letterbox(const Image& in, const Ctx& c)
{
    return overInput(K::letterbox(), in, {c.size.height, letterboxBar(c.size, c.v("ratio"))});
}

Image gate(const Image& in, const Ctx& c)
{
    const double a = c.v("amt"), t = c.t;
    const double dx = 0.6 * a * std::sin(7.3 * t) + 0.3 * a * std::sin(23.1 * t),
                 dy = 0.8 * a * std::sin(5.1 * t + 1);
    return in.clampedToExtent().transformed(AffineTransform::translation(dx, dy)).cropped(in.extent());
}

Image halation(const Image& in, const Ctx& c)
{
    return halationOf(in, c.v("i"), c.v("r"));
}
} // namespace

double letterboxBar(RenderSize size, double ratio)
{
    return ratio > 0 ? std::max(0.0, (size.height - size.width / ratio) / 2) : 0.0;
}

std::vector<Engine> makeFilmEngines()
{
    const catalogue::EngineMaker engine {"Film"};
    return {
        engine("grain", "Film Grain", {P("amt", "Amount", 0, 1, 0.3), P("size", "Grain size", 0.5, 4, 1.4)},
            grain),
        engine("scratch", "Scratches & Dust", {P("amt", "Amount", 0, 1, 0.5)}, scratch),
        engine("letterbox", "Letterbox", {P("ratio", "Aspect", 1.78, 2.76, 2.39)}, letterbox),
        engine("gate", "Gate Weave", {P("amt", "Amount", 0, 6, 1.5)}, gate),
        engine(
            "halation", "Halation", {P("i", "Intensity", 0, 2, 0.6), P("r", "Spread", 4, 60, 18)}, halation),
    };
}

} // namespace tx
