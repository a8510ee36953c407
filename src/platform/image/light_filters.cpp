// Light filters: a sun with rays (a generator) and a spot light shining on the picture.
// Positions are working pixels, y up; a light's z is its height above the picture in pixels.
#include "platform/image/cpu_pick.h"
#include "platform/image/filter_registry.h"
#include "platform/image/image_node.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace tx {

namespace {
// A sun of "inputSunRadius" pixels in "inputColor" at "inputCenter", with a halo of rays reaching
// "inputMaxStriationRadius" sun radii. The rays are an angular pattern whose depth is the
// striation strength and whose hardness is the contrast; "inputTime" turns the pattern slowly.
// Transparent beyond the halo, so the picture is cropped to the halo's square.
Image sunbeams(const FilterParams& p)
{
    const ImageVector c = p.vector("inputCenter");
    const ImageColor colour = p.color("inputColor");
    const double sun = std::max(p.number("inputSunRadius"), 0.0);
    const double reach = std::max(p.number("inputMaxStriationRadius"), 0.0) * std::max(sun, 1.0);
    const double strength = p.number("inputStriationStrength");
    const double contrast = p.number("inputStriationContrast");
    const double time = p.number("inputTime");
    const double cx = c.x(), cy = c.y();
    // The pattern sin(7a + 3.1t) + 0.6 sin(13a − 2.3t) + 0.3 sin(23a + 5.7t) of the angle a about the
    // centre, as the imaginary parts of z^n · e^(i·phase) for z = e^(ia), the unit vector towards the
    // pixel: powers of z instead of an arc tangent and three sines per pixel.
    struct Wave {
        double weight, re, im;
    };
    const Wave waves[3] = {{1, std::cos(3.1 * time), std::sin(3.1 * time)},
        {0.6, std::cos(-2.3 * time), std::sin(-2.3 * time)},
        {0.3, std::cos(5.7 * time), std::sin(5.7 * time)}};
    const float r = float(colour.r), g = float(colour.g), b = float(colour.b);
    const double alpha = colour.a;
    const double edge = sun + reach + 1;
    const ImageRect halo {cx - edge, cy - edge, 2 * edge, 2 * edge};
    if (!std::isfinite(halo.x) || !std::isfinite(halo.y) || !std::isfinite(halo.width))
        return Image::empty();
    return Image(std::make_shared<PointNode>(
        halo, std::vector<NodePtr> {}, [=](const float* const*, float* o, int n, int x, int y) {
            const double dy = y + 0.5 - cy;
            for (int i = 0; i < n; ++i, o += 4) {
                const double dx = x + i + 0.5 - cx, d = std::sqrt(dx * dx + dy * dy);
                double light = 0;
                if (d < sun)
                    light = 1;
                else if (d < sun + reach) {
                    // z, z², z⁴, z⁸, z¹⁶ by squaring; z⁷, z¹³, z²³ from them.
                    const auto mul = [](double ar, double ai, double br, double bi, double& cr, double& ci) {
                        cr = ar * br - ai * bi;
                        ci = ar * bi + ai * br;
                    };
                    double p1r = dx / d, p1i = dy / d, p2r, p2i, p4r, p4i, p8r, p8i, p16r, p16i;
                    mul(p1r, p1i, p1r, p1i, p2r, p2i);
                    mul(p2r, p2i, p2r, p2i, p4r, p4i);
                    mul(p4r, p4i, p4r, p4i, p8r, p8i);
                    mul(p8r, p8i, p8r, p8i, p16r, p16i);
                    double p3r, p3i, p7r, p7i, p13r, p13i, p23r, p23i, t0, t1;
                    mul(p2r, p2i, p1r, p1i, p3r, p3i);
                    mul(p4r, p4i, p3r, p3i, p7r, p7i);
                    mul(p8r, p8i, p4r, p4i, t0, t1);
                    mul(t0, t1, p1r, p1i, p13r, p13i);
                    mul(p16r, p16i, p7r, p7i, p23r, p23i);
                    const double zr[3] = {p7r, p13r, p23r}, zi[3] = {p7i, p13i, p23i};
                    double wave = 0;
                    for (int k = 0; k < 3; ++k)
                        wave += waves[k].weight * (zr[k] * waves[k].im + zi[k] * waves[k].re);
                    wave /= 1.9;
                    const double rays = std::clamp(0.5 + 0.5 * wave * contrast, 0.0, 1.0);
                    const double fall = 1 - (d - sun) / reach;
                    light = fall * fall * std::max(0.0, 1 + strength * (2 * rays - 1)) * 0.6;
                }
                const float a = float(std::clamp(light, 0.0, 1.0) * alpha);
                o[0] = r * a;
                o[1] = g * a;
                o[2] = b * a;
                o[3] = a;
            }
        }));
}

// Eight floats side by side (two instructions each where the processor has only 128-bit vectors).
// Every function taking or giving them is forced inline into its caller: a call between the AVX2
// build of a row function and a helper built without it would pass them differently. GCC gives
// that warning at the end of the translation unit, so this file is compiled on its own
// (src/CMakeLists.txt) and the pragma reaches no other file.
#pragma GCC diagnostic ignored "-Wpsabi"
using Lanes = float __attribute__((vector_size(32)));
using IntLanes = std::int32_t __attribute__((vector_size(32)));

// x^y for 0 < x ≤ 1 and y ≥ 0, to a few parts in a million (the spot's 8-bit light needs no more),
// as 2^(y·log2 x); 0 where x ≤ 0.
[[gnu::always_inline]] inline Lanes powLanes(Lanes x, float y)
{
    IntLanes bits;
    std::memcpy(&bits, &x, sizeof bits);
    // x = m · 2^e with m moved into [√½, √2).
    IntLanes e = ((bits >> 23) & 0xff) - 127;
    IntLanes mb = (bits & 0x7fffff) | 0x3f800000;
    Lanes m;
    std::memcpy(&m, &mb, sizeof m);
    const IntLanes high = m > 1.41421356f;
    m = high ? m * 0.5f : m;
    e -= high; // a true comparison is −1
    // ln m = 2·atanh(s), s = (m − 1)/(m + 1), |s| ≤ 0.172: the series to s^9.
    const Lanes sv = (m - 1.0f) / (m + 1.0f), z = sv * sv;
    const Lanes lnm = 2.0f * sv * (1.0f + z * (1.0f / 3 + z * (1.0f / 5 + z * (1.0f / 7 + z * (1.0f / 9)))));
    Lanes t = y * (__builtin_convertvector(e, Lanes) + lnm * 1.44269504f);
    t = t < -126.0f ? Lanes {} - 126.0f : t;
    // 2^t = 2^n · e^(r·ln 2) with n = ⌊t⌉, |r| ≤ ½: the series to the 7th power.
    const IntLanes n = __builtin_convertvector(t + (t < 0.0f ? Lanes {} - 0.5f : Lanes {} + 0.5f), IntLanes);
    const Lanes r = (t - __builtin_convertvector(n, Lanes)) * 0.69314718f;
    const Lanes p = 1.0f
        + r
            * (1.0f
                + r
                    * (0.5f
                        + r
                            * (1.0f / 6
                                + r
                                    * (1.0f / 24
                                        + r * (1.0f / 120 + r * (1.0f / 720 + r * (1.0f / 5040)))))));
    IntLanes pb;
    std::memcpy(&pb, &p, sizeof pb);
    pb += n << 23;
    Lanes v;
    std::memcpy(&v, &pb, sizeof v);
    return x > 0.0f ? v : Lanes {};
}

// One row of the spot light: n pixels from `s` to `o`; the first lies px, py, pz from the light
// along x, y and z. Eight pixels at a time; built for AVX2 too.
[[gnu::always_inline]] inline void spotRowBody(const float* s, float* o, int n, float px, float py, float pz,
    float ax, float ay, float az, float focus, std::array<float, 3> colour)
{
    constexpr int kLanes = 8;
    const Lanes step = {0, 1, 2, 3, 4, 5, 6, 7};
    for (int i0 = 0; i0 < n; i0 += kLanes) {
        // From the surface point towards the light.
        const Lanes tx = -(px + float(i0) + step);
        const float ty = -py, tz = -pz;
        const Lanes len2 = tx * tx + (ty * ty + tz * tz);
        // 1 / √len2, 0 where len2 is not above 0: the root of a safe value, then the choice, so
        // that the loop stays in vectors (a division under a condition would go lane by lane).
        const auto positive = len2 > 0.0f;
        Lanes root = positive ? len2 : Lanes {} + 1.0f;
        for (int j = 0; j < kLanes; ++j)
            root[j] = std::sqrt(root[j]);
        const Lanes inv = positive ? 1.0f / root : Lanes {};
        Lanes matt = tz * inv, axis = -(tx * ax + (ty * ay + tz * az)) * inv;
        matt = matt > 0.0f ? matt : Lanes {};
        axis = axis > 0.0f ? axis : Lanes {};
        // A power 0 is 1 even of 0, as std::pow has it.
        const Lanes k = focus == 0 ? matt : matt * powLanes(axis, focus);
        if (i0 + kLanes <= n) {
            // Two pixels a vector: their channels times the colour and their own k, alpha times 1.
            const Lanes tint = {colour[0], colour[1], colour[2], 1, colour[0], colour[1], colour[2], 1};
            const Lanes one = Lanes {} + 1.0f;
            const Lanes spread[4] = {__builtin_shufflevector(k, one, 0, 0, 0, 8, 1, 1, 1, 8),
                __builtin_shufflevector(k, one, 2, 2, 2, 8, 3, 3, 3, 8),
                __builtin_shufflevector(k, one, 4, 4, 4, 8, 5, 5, 5, 8),
                __builtin_shufflevector(k, one, 6, 6, 6, 8, 7, 7, 7, 8)};
            for (int j = 0; j < 4; ++j) {
                Lanes p;
                std::memcpy(&p, s + 4 * (i0 + 2 * j), sizeof p);
                p = p * tint * spread[j];
                std::memcpy(o + 4 * (i0 + 2 * j), &p, sizeof p);
            }
            continue;
        }
        float kk[kLanes];
        std::memcpy(kk, &k, sizeof kk);
        for (int j = 0; j < n - i0; ++j) {
            const float* p = s + 4 * (i0 + j);
            float* q = o + 4 * (i0 + j);
            q[0] = p[0] * colour[0] * kk[j];
            q[1] = p[1] * colour[1] * kk[j];
            q[2] = p[2] * colour[2] * kk[j];
            q[3] = p[3];
        }
    }
}

// A spot light at "inputLightPosition" (x, y, height) aimed at "inputLightPointsAt" lights the
// picture lying at height 0: each point gets the light's colour times the brightness, times the
// cosine of its angle to the light (a matt surface), times the cosine of its angle off the beam's
// axis raised to 50 × "inputConcentration" (a higher concentration makes a tighter spot).
Image spotLight(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const ImageVector pos = p.vector("inputLightPosition");
    const ImageVector at = p.vector("inputLightPointsAt");
    const double brightness = p.number("inputBrightness");
    const double focus = std::max(50 * p.number("inputConcentration"), 0.0);
    const ImageColor colour = p.color("inputColor");
    const double lx = pos.x(), ly = pos.y(), lz = pos.z();
    double ax = at.x() - lx, ay = at.y() - ly, az = at.z() - lz;
    const double alen = std::sqrt(ax * ax + ay * ay + az * az);
    if (alen > 0) {
        ax /= alen;
        ay /= alen;
        az /= alen;
    }
    const float cr = float(colour.r * brightness), cg = float(colour.g * brightness),
                cb = float(colour.b * brightness);
    return Image(std::make_shared<PointNode>(in.extent(), std::vector<NodePtr> {in.node()},
        [=](const float* const* rows, float* o, int n, int x, int y) {
            picked<spotRowBody>(rows[0], o, n, float(x + 0.5 - lx), float(y + 0.5 - ly), float(-lz),
                float(ax), float(ay), float(az), float(focus), std::array<float, 3> {cr, cg, cb});
        }));
}
} // namespace

void addLightFilters(std::vector<FilterEntry>& t)
{
    t.push_back({"CISunbeamsGenerator", sunbeams});
    t.push_back({"CISpotLight", spotLight});
}

} // namespace tx
