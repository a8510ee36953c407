#include "effects/retouch.h"

#include "effects/retouch_kernels.h"
#include "effects/retouch_mask.h"
#include "platform/vision/rt_face_cache.h"

#include <cmath>

namespace tx {

namespace Retouch {

namespace {

constexpr auto P = sliderParam;
constexpr double kOff = 0.001; // strengths at or below this do nothing

ImageRect outset(const ImageRect& r, double d)
{
    return r.insetBy(-d, -d);
}

GeneralKernel::RoiFunction outsetRoi(double d)
{
    return [d](int, const ImageRect& dest) { return outset(dest, d); };
}

void appendIfAny(std::vector<Points>& list, const Points& p)
{
    if (!p.empty())
        list.push_back(p);
}

} // namespace

Rgb rgb(double h, double s, double v)
{
    h = std::fmod(std::fmod(h, 360) + 360, 360);
    if (!std::isfinite(h))
        h = 0;
    const double C = s * v, X = C * (1 - std::abs(std::fmod(h / 60, 2) - 1)), m = v - C;
    double r = 0, g = 0, b = 0;
    if (h < 60)
        r = C, g = X;
    else if (h < 120)
        r = X, g = C;
    else if (h < 180)
        g = C, b = X;
    else if (h < 240)
        g = X, b = C;
    else if (h < 300)
        r = X, b = C;
    else
        r = C, b = X;
    return {r + m, g + m, b + m};
}

std::vector<RTFace> faces(const Image& picture, const RenderContext& c)
{
    return RTFaceCache::shared().faces(picture, c.mediaID, c.sourceTime.value_or(c.t));
}

Image skin(const Image& in, const std::vector<RTFace>& faces, double amt, double tex, double blemish)
{
    const GeneralKernel* bilateral = KA::bilateral();
    const ColorKernel* blend = KA::skinBlend();
    if ((amt <= kOff && blemish <= kOff) || !bilateral || !blend)
        return in;
    const ImageRect E = in.extent();
    const double sigR = 0.09 * amt + 0.045, radiusFactor = 0.03 * amt + 0.012;
    const double strength = std::min(0.9 * amt + 0.2, 1.0), texture = 0.75 * tex + 0.25;
    Image result = in;
    for (const RTFace& face : faces) {
        const double fw = std::max(8.0, face.box.width);
        std::vector<Points> cut;
        for (const Points* p :
            {&face.leftEye, &face.rightEye, &face.outerLips, &face.leftBrow, &face.rightBrow})
            appendIfAny(cut, *p);
        std::vector<Points> dim;
        appendIfAny(dim, RTGeo::chin(face));
        const auto mask
            = RTMask::shapes({RTGeo::faceOutline(face)}, 0, cut, 0.035 * fw, dim, 0.045 * fw, 320);
        if (!mask)
            continue;
        const ImageRect r0 = mask->rect.intersected(E);
        if (r0.isEmpty() || !(r0.width > 2))
            continue;
        // The smoothing and the blend read the mask, the texture map and the fine blur up to
        // `reach` beyond the face's rectangle: each is made over that much, so that they are read in
        // place.
        const double radius = radiusFactor * fw;
        const int reach = KA::smoothingReach(radius);
        const ImageRect rs = outset(r0, reach);
        // The face's surroundings are read by the blurs, the texture map, the blemish pass and the
        // smoothing: converted from the picture once per render.
        const Image A = result.cropped(outset(r0, 0.08 * fw + 8 + reach).intersected(E)).materialized();
        const Image V = A.clampedToExtent();
        // The mask and the texture map are each read by the blemish pass, the smoothing and the
        // blend: computed once per render instead of for each of them, the mask once for as long
        // as the face keeps its landmarks. They read the mask's red alone, which is 0 beyond the
        // face.
        const Image m = RTMask::kept(*mask, rs);
        // The texture map: the difference of V and V blurred with σ = max(1.5, 0.009 × fw), its
        // luma in red, blurred with σ = max(2, 0.012 × fw); for a face of about 280 px and more,
        // both blurs on half-size copies. Only its red channel is read by the smoothing and the
        // blend. Over the rectangle the smoothing reads, as the mask is, so that the blemish pass
        // reads both in place; the pass's blur around each pixel (σ = 0.012 × fw) rides along in
        // its other channels, made from the same half-size copy.
        const double sigmaFine = std::max(1.5, 0.009 * fw), sigmaWide = std::max(2.0, 0.012 * fw);
        const ColorKernel* spots = blemish > kOff ? KA::blemishPair() : nullptr;
        // The blend's fine blur of the face.
        const double sigmaBlend = std::max(0.7, 0.003 * fw);
        // Wide radii clean, smooth and blend in one pass, each pixel through the blemish pass as it
        // is read, so that the cleaned face is never made. The pass (where the mask opens, inside
        // the face's rectangle) and the blend then read the map and its blur no further than
        // blendReach() beyond that rectangle: made over that alone. Where the smoothing reads
        // beyond the picture, the extended face repeats the cleaned edge, which the pass taken as
        // each pixel is read would not give: the passes apart then.
        if (amt > kOff && spots && rs.intersected(E) == rs) {
            const Image pair
                = KA::textureMapAndBlur(V, outset(r0, KA::blendReach()), sigmaFine, sigmaWide, 0.012 * fw);
            if (const Image done = KA::smoothedAndBlended(
                    V, m, pair, r0, radius, sigR, strength, texture, sigmaBlend, blemish);
                !done.isNull()) {
                result = RTMask::inPlace(done, r0, result, true);
                continue;
            }
        }
        const Image busy = spots ? KA::textureMapAndBlur(V, rs, sigmaFine, sigmaWide, 0.012 * fw)
                                 : KA::textureMapHalfSize(V, rs, sigmaFine, sigmaWide);
        Image B = A;
        if (spots) {
            // Over all of A, so that each part of B is made in one pass rather than copied from A
            // and the cleaned face: beyond the face the mask is 0, which keeps A's pixels (up to
            // the rounding of taking the colour of one that is not opaque).
            const Image cleaned = spots->apply(A.extent(), {A, busy, m}, {blemish});
            // The smoothing, its fine blur and the blend each read the cleaned face over their own
            // rectangles: computed once per render instead of for each of them.
            if (!cleaned.isNull())
                B = cleaned.materialized();
        }
        Image faceResult = B.cropped(r0);
        if (amt > kOff) {
            const Image extended = B.clampedToExtent();
            // The mask rides along so that pixels the blend leaves alone are not smoothed at all.
            // Wide radii blend as they smooth; narrow ones smooth, then blend.
            Image smoothed
                = KA::smoothedAndBlended(extended, m, busy, r0, radius, sigR, strength, texture, sigmaBlend);
            if (smoothed.isNull())
                if (const Image sm = KA::smoothed(extended, m, r0, radius, sigR); !sm.isNull())
                    smoothed = blend->apply(r0,
                        {B.cropped(r0), sm.cropped(r0), KA::gaussianOver(extended, rs, sigmaBlend), busy, m},
                        {strength, texture});
            if (!smoothed.isNull())
                faceResult = smoothed;
        }
        // Every step keeps the picture's alpha exactly.
        result = RTMask::inPlace(faceResult, r0, result, true);
    }
    return result.cropped(E);
}

Image eyes(const Image& in, const std::vector<RTFace>& faces, double amt, double pop)
{
    if (amt <= kOff && pop <= kOff)
        return in;
    const ImageRect E = in.extent();
    const double exposure = 0.55 * amt, vibrance = 0.35 * amt, sharpen = 0.9 * pop, contrast = 1 + 0.12 * pop;
    Image result = in;
    for (const RTFace& face : faces) {
        if (face.leftEye.size() < 3 || face.rightEye.size() < 3)
            continue;
        const double W
            = std::max(4.0, std::max(RTGeo::bounds(face.leftEye).width, RTGeo::bounds(face.rightEye).width));
        const auto mask = RTMask::shapes({face.leftEye, face.rightEye}, 0.1 * W, {}, 0, {}, 0.12 * W, 320);
        if (!mask)
            continue;
        const Image source = result.cropped(outset(mask->rect, 0.3 * W).intersected(E)).clampedToExtent();
        Image x = f("CIExposureAdjust", source, {{"inputEV", exposure}});
        x = f("CIVibrance", x, {{"inputAmount", vibrance}});
        if (pop > kOff) {
            x = f("CIUnsharpMask", x, {{"inputRadius", std::max(1.0, 0.05 * W)}, {"inputIntensity", sharpen}})
                    .cropped(E);
            x = f("CIColorControls", x,
                {{"inputContrast", contrast}, {"inputSaturation", 1.0}, {"inputBrightness", 0.0}});
        }
        result = RTMask::blend(x, result, mask->image, mask->rect);
    }
    return result.cropped(E);
}

Image teeth(const Image& in, const std::vector<RTFace>& faces, double amt)
{
    const ColorKernel* kernel = KA::teeth();
    if (amt <= kOff || !kernel)
        return in;
    const ImageRect E = in.extent();
    Image result = in;
    for (const RTFace& face : faces) {
        if (face.innerLips.size() <= 2)
            continue;
        const Points& lips = face.outerLips.empty() ? face.innerLips : face.outerLips;
        const double mw = std::max(4.0, RTGeo::bounds(lips).width);
        if (!(RTGeo::area(face.innerLips) > 0.01 * mw * mw))
            continue; // a closed mouth shows no teeth
        const auto mask = RTMask::shapes({face.innerLips}, 0.02 * mw, {}, 0, {}, 0.025 * mw, 320);
        if (!mask)
            continue;
        const ImageRect r = mask->rect.intersected(E);
        if (r.isEmpty())
            continue;
        const Image out = kernel->apply(r, {result.cropped(r), RTMask::overBlack(mask->image, r)}, {amt});
        if (!out.isNull())
            result = RTMask::inPlace(out, r, result);
    }
    return result.cropped(E);
}

Image slim(const Image& in, const std::vector<RTFace>& faces, double amt)
{
    const WarpKernel* kernel = KA::slim();
    if (amt <= kOff || !kernel)
        return in;
    const ImageRect E = in.extent();
    const double k = 0.11 * amt;
    Image result = in;
    for (const RTFace& face : faces) {
        ImagePoint eL, eR;
        if (!RTGeo::mid(face.leftEye, eL) || !RTGeo::mid(face.rightEye, eR))
            continue;
        const ImagePoint c0 {(eL.x + eR.x) / 2, (eL.y + eR.y) / 2};
        const ImagePoint d {eR.x - eL.x, eR.y - eL.y};
        const double len = std::hypot(d.x, d.y);
        if (!(len > 2))
            continue;
        ImagePoint mouth {face.box.midX(), face.box.minY()};
        RTGeo::mid(face.outerLips, mouth);
        const ImagePoint ax {d.x / len, d.y / len};
        ImagePoint ay {-ax.y, ax.x};
        if ((mouth.y - c0.y) * ax.x < (mouth.x - c0.x) * ax.y)
            ay = {ax.y, -ax.x};
        double W = face.box.width, H = 0.75 * face.box.height;
        if (!face.contour.empty()) {
            double uMin = 0, uMax = 0, vMax = 0;
            bool first = true;
            for (const ImagePoint& p : face.contour) {
                const double u = (p.x - c0.x) * ax.x + (p.y - c0.y) * ax.y;
                const double v = (p.x - c0.x) * ay.x + (p.y - c0.y) * ay.y;
                uMin = first ? u : std::min(uMin, u);
                uMax = first ? u : std::max(uMax, u);
                vMax = first ? v : std::max(vMax, v);
                first = false;
            }
            W = std::max(0.6 * face.box.width, uMax - uMin);
            H = std::max(0.5 * face.box.height, vMax);
        }
        const ImagePoint c {c0.x + 0.45 * H * ay.x, c0.y + 0.45 * H * ay.y};
        const ImageRect rect = ImageRect {c.x - 1.2 * W, c.y - 1.3 * H, 2.4 * W, 2.6 * H}.intersected(E);
        if (rect.isEmpty())
            continue;
        const double pad = k * W + 4;
        const Image source = result.cropped(outset(rect, pad).intersected(E)).clampedToExtent();
        const Image out = kernel->apply(rect, outsetRoi(pad), source,
            {ImageVector(c.x, c.y), ImageVector(ax.x, ax.y), ImageVector(ay.x, ay.y), W, H, k});
        if (!out.isNull())
            result = RTMask::inPlace(out, rect, result);
    }
    return result.cropped(E);
}

Image makeup(const Image& in, const std::vector<RTFace>& faces, double lip, double lipHue, double blush,
    double blushHue)
{
    const ColorKernel* kernel = KA::tint();
    if ((lip <= kOff && blush <= kOff) || !kernel)
        return in;
    const ImageRect E = in.extent();
    const Rgb lc = rgb(lipHue, 0.75, 0.75), bc = rgb(blushHue, 0.6, 0.85);
    const double lipStrength = 0.75 * lip, blushStrength = 0.45 * blush;
    Image result = in;
    const auto tint = [&](const ImageRect& r, const Image& mask, const Rgb& col, double strength) {
        const Image out
            = kernel->apply(r, {result.cropped(r), mask}, {ImageVector(col.r, col.g, col.b), strength});
        if (!out.isNull())
            result = RTMask::inPlace(out, r, result);
    };
    for (const RTFace& face : faces) {
        if (lip > kOff && face.outerLips.size() > 2) {
            const double lw = std::max(4.0, RTGeo::bounds(face.outerLips).width);
            std::vector<Points> cut;
            if (face.innerLips.size() >= 3)
                cut.push_back(face.innerLips);
            if (const auto mask = RTMask::shapes({face.outerLips}, 0, cut, 0.01 * lw, {}, 0.03 * lw, 320)) {
                const ImageRect r = mask->rect.intersected(E);
                if (!r.isEmpty())
                    tint(r, RTMask::overBlack(mask->image, r), lc, lipStrength);
            }
        }
        ImagePoint eL, eR;
        if (blush > kOff && RTGeo::mid(face.leftEye, eL) && RTGeo::mid(face.rightEye, eR)) {
            const double fw = face.box.width;
            double mouthY = face.box.minY() + 0.22 * face.box.height;
            if (ImagePoint lips; RTGeo::mid(face.outerLips, lips))
                mouthY = lips.y;
            const double eyeMidX = (eL.x + eR.x) / 2;
            Image mask = Image::color(ImageColor::black()).cropped(E);
            for (const ImagePoint& e : {eL, eR}) {
                const ImagePoint centre {
                    e.x < eyeMidX ? e.x - 0.06 * fw : e.x + 0.06 * fw, e.y + 0.55 * (mouthY - e.y)};
                const Image s = RTMask::spot(centre, 0.17 * fw, 0.75);
                if (!s.isNull())
                    mask = f("CILightenBlendMode", s, {{"inputBackgroundImage", mask}});
            }
            const ImageRect r = outset(face.box, 0.1 * fw).intersected(E);
            if (!r.isEmpty())
                tint(r, mask, bc, blushStrength);
        }
    }
    return result.cropped(E);
}

std::vector<Engine> engines()
{
    const auto engine
        = [](const char* id, const char* name, std::vector<ParamDescriptor> params, Engine::Render render) {
              return Engine {id, name, "Retouch", std::move(params), std::move(render)};
          };
    using Ctx = RenderContext;
    return {
        engine("rt.skin", "Skin Smoothing",
            {P("amt", "Smoothing", 0, 1, 0.5), P("tex", "Keep texture", 0, 1, 0.5),
                P("blem", "Blemish soften", 0, 1, 0.4)},
            [](const Image& in, const Ctx& c) {
                if (c.v("amt") <= kOff && c.v("blem") <= kOff)
                    return in;
                return skin(in, faces(in, c), c.v("amt"), c.v("tex"), c.v("blem"));
            }),
        engine("rt.eyes", "Eye Brighten", {P("amt", "Brighten", 0, 1, 0.5), P("pop", "Sparkle", 0, 1, 0.4)},
            [](const Image& in, const Ctx& c) {
                if (c.v("amt") <= kOff && c.v("pop") <= kOff)
                    return in;
                return eyes(in, faces(in, c), c.v("amt"), c.v("pop"));
            }),
        engine("rt.teeth", "Teeth Whiten", {P("amt", "Whiten", 0, 1, 0.5)},
            [](const Image& in, const Ctx& c) {
                if (c.v("amt") <= kOff)
                    return in;
                return teeth(in, faces(in, c), c.v("amt"));
            }),
        engine("rt.slim", "Face Slim", {P("amt", "Slim", 0, 1, 0.35)},
            [](const Image& in, const Ctx& c) {
                if (c.v("amt") <= kOff)
                    return in;
                return slim(in, faces(in, c), c.v("amt"));
            }),
        engine("rt.makeup", "Lip & Blush",
            {P("lip", "Lip colour", 0, 1, 0.3), P("lhue", "Lip hue", 0, 360, 350),
                P("blush", "Blush", 0, 1, 0.25), P("bhue", "Blush hue", 0, 360, 355)},
            [](const Image& in, const Ctx& c) {
                if (c.v("lip") <= kOff && c.v("blush") <= kOff)
                    return in;
                return makeup(in, faces(in, c), c.v("lip"), c.v("lhue"), c.v("blush"), c.v("bhue"));
            }),
    };
}

} // namespace Retouch

} // namespace tx
