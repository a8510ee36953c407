// Colour filters. Each works on unpremultiplied colour and keeps its input's extent.
#include "platform/image/filter_registry.h"
#include "platform/image/pointwise.h"

#include <algorithm>
#include <cmath>

namespace tx {

namespace {
// Four components narrowed to float once per filter call, so the pixel lambdas capture plain
// numbers and look nothing up by key for each pixel.
struct Vec4f {
    float v[4];
};
Vec4f vec4(const FilterParams& p, std::string_view key)
{
    const ImageVector iv = p.vector(key);
    return {{float(iv.at(0)), float(iv.at(1)), float(iv.at(2)), float(iv.at(3))}};
}

// Each output channel is the dot product of the colour with its row vector, plus the bias.
Image colorMatrix(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const Vec4f m[4] = {
        vec4(p, "inputRVector"), vec4(p, "inputGVector"), vec4(p, "inputBVector"), vec4(p, "inputAVector")};
    const Vec4f bias = vec4(p, "inputBiasVector");
    return mapUnpremultiplied(in, [m0 = m[0], m1 = m[1], m2 = m[2], m3 = m[3], bias](float* c) {
        // The pixel is rewritten in place, so all four inputs are copied first; otherwise the
        // green row would already read the new red.
        const float r = c[0], g = c[1], b = c[2], a = c[3];
        c[0] = m0.v[0] * r + m0.v[1] * g + m0.v[2] * b + m0.v[3] * a + bias.v[0];
        c[1] = m1.v[0] * r + m1.v[1] * g + m1.v[2] * b + m1.v[3] * a + bias.v[1];
        c[2] = m2.v[0] * r + m2.v[1] * g + m2.v[2] * b + m2.v[3] * a + bias.v[2];
        c[3] = m3.v[0] * r + m3.v[1] * g + m3.v[2] * b + m3.v[3] * a + bias.v[3];
    });
}

Image colorInvert(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    // Alpha is left alone. Nothing is clamped here: a channel of 1.2 becomes -0.2.
    return mapUnpremultiplied(in, [](float* c) {
        c[0] = 1 - c[0];
        c[1] = 1 - c[1];
        c[2] = 1 - c[2];
    });
}

Image colorClamp(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const Vec4f lo = vec4(p, "inputMinComponents");
    const Vec4f hi = vec4(p, "inputMaxComponents");
    return mapUnpremultiplied(in, [lo, hi](float* c) {
        // Alpha is clamped too. The upper bound is applied last and so wins when the bounds cross:
        // with lo 0.8 and hi 0.2, every value becomes 0.2.
        for (int k = 0; k < 4; ++k)
            c[k] = std::min(std::max(c[k], lo.v[k]), hi.v[k]);
    });
}

// Saturation mixes toward the Rec. 709 luma grey; brightness adds; contrast scales about 0.5.
Image colorControls(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const float sat = float(p.number("inputSaturation"));
    const float bri = float(p.number("inputBrightness"));
    const float con = float(p.number("inputContrast"));
    // Neutral settings hand back the input itself, so no per-pixel pass is added.
    if (sat == 1 && bri == 0 && con == 1)
        return in;
    return mapUnpremultiplied(in, [sat, bri, con](float* c) {
        // Taken before the loop overwrites the channels, as all three must mix toward the same
        // grey. The weights sum to 1, so a grey pixel is unchanged by saturation.
        const float l = 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
        for (int k = 0; k < 3; ++k) {
            // For a channel of 0.8 with luma 0.5, saturation 0.5 gives 0.65, brightness 0.1 gives
            // 0.75 and contrast 2 gives 1.0. Brightness comes before contrast, so contrast scales
            // it as well.
            float v = l + (c[k] - l) * sat;
            v += bri;
            c[k] = (v - 0.5f) * con + 0.5f;
        }
    });
}

// Exposure in stops: colour × 2^EV (sRGB-encoded values, as everywhere in this layer).
Image exposureAdjust(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const double ev = p.number("inputEV");
    if (ev == 0)
        return in;
    // Computed once for the whole image: an EV of 1 doubles the colour, -1 halves it. Alpha is not
    // scaled.
    const float k = float(std::pow(2.0, ev));
    return mapUnpremultiplied(in, [k](float* c) {
        c[0] *= k;
        c[1] *= k;
        c[2] *= k;
    });
}
} // namespace

void addColorFilters(std::vector<FilterEntry>& t)
{
    t.push_back({"CIColorMatrix", colorMatrix});
    t.push_back({"CIColorInvert", colorInvert});
    t.push_back({"CIColorClamp", colorClamp});
    t.push_back({"CIColorControls", colorControls});
    t.push_back({"CIExposureAdjust", exposureAdjust});
}

} // namespace tx
