// Halftone screens: the picture's grey level (or, for the CMYK screen, each ink's amount) is
// compared with a periodic screen function laid out from "inputCenter" with period "inputWidth"
// pixels, turned by "inputAngle" radians. Where the level is above the screen the paper shows
// (white), else the ink (black); "inputSharpness" 0…1 narrows the soft step between the two to
// (1 − sharpness) of the screen's range. A uniform grey thus turns into a uniform pattern. The
// output keeps the input's extent and alpha.
#include "platform/image/filter_registry.h"
#include "platform/image/image_node.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tx {

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;

struct Screen {
    double cx, cy, width, cs, sn, edge;

    Screen(const FilterParams& p, double angleFallback)
    {
        const ImageVector c = p.vector("inputCenter", ImageVector(150, 150));
        cx = c.x();
        cy = c.y();
        const double w = p.number("inputWidth", 6);
        width = std::isfinite(w) ? std::max(w, 1.0) : 6.0;
        const double angle = p.number("inputAngle", angleFallback);
        cs = std::cos(angle);
        sn = std::sin(angle);
        const double sharp = p.number("inputSharpness", 0.7);
        edge = std::clamp(1 - (std::isfinite(sharp) ? sharp : 0.7), 1e-3, 1.0);
    }
    // Position in the screen's turned frame, in periods.
    double u(double x, double y) const { return ((x - cx) * cs + (y - cy) * sn) / width; }
    double v(double x, double y) const { return (-(x - cx) * sn + (y - cy) * cs) / width; }
    // 1 where level is above the screen value, 0 below, a soft step between. The screen is
    // narrowed into [edge / 2, 1 − edge / 2] so that white stays paper and black stays ink.
    double step(double level, double screen) const
    {
        const double at = screen * (1 - edge) + edge / 2;
        return std::clamp((level - at) / edge + 0.5, 0.0, 1.0);
    }
};

// cos(2π·t) for t in turns, to within 1e-6: linear steps between 4096 values of one turn (a libm
// cosine per tap would dominate a screen's cost; the CMYK screen takes eight a pixel).
constexpr int kCosSteps = 4096;
const std::array<float, kCosSteps + 1> kCosTable = [] {
    std::array<float, kCosSteps + 1> t {};
    for (int i = 0; i <= kCosSteps; ++i)
        t[std::size_t(i)] = float(std::cos(kTwoPi * i / kCosSteps));
    return t;
}();

double cosTurns(double t)
{
    if (!(std::abs(t) < 1e9))
        return 1;
    double f = t - double(static_cast<long long>(t));
    if (f < 0)
        f += 1;
    const double at = f * kCosSteps;
    const int i = std::min(int(at), kCosSteps - 1);
    const double w = at - i;
    return kCosTable[std::size_t(i)] + (kCosTable[std::size_t(i) + 1] - kCosTable[std::size_t(i)]) * w;
}

// The dot function: 1 at the cell centres, 0 at their corners.
double dotAt(double u, double v)
{
    return (cosTurns(u) + cosTurns(v)) / 4 + 0.5;
}
// Lines along the turned x axis: 1 on each line, 0 between.
double lineAt(double v)
{
    return (cosTurns(v) + 1) / 2;
}

// A node that replaces each pixel's colour by fn(r, g, b, x, y) → paper share per channel, working
// on unpremultiplied colour and keeping alpha.
template <class F> Image screened(const Image& in, F fn)
{
    return Image(std::make_shared<PointNode>(in.extent(), std::vector<NodePtr> {in.node()},
        [fn](const float* const* rows, float* o, int n, int x, int y) {
            const float* s = rows[0];
            const double py = y + 0.5;
            for (int i = 0; i < n; ++i, s += 4, o += 4) {
                const float a = s[3];
                const float k = a > 0 ? 1.0f / a : 1.0f;
                float c[3] = {s[0] * k, s[1] * k, s[2] * k};
                fn(c, x + i + 0.5, py);
                o[0] = c[0] * a;
                o[1] = c[1] * a;
                o[2] = c[2] * a;
                o[3] = a;
            }
        }));
}

double grey(const float* c)
{
    return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
}

void setGrey(float* c, double v)
{
    c[0] = c[1] = c[2] = float(v);
}

Image dotScreen(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const Screen s(p, 0);
    return screened(
        in, [s](float* c, double x, double y) { setGrey(c, s.step(grey(c), dotAt(s.u(x, y), s.v(x, y)))); });
}

Image lineScreen(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const Screen s(p, 0);
    return screened(
        in, [s](float* c, double x, double y) { setGrey(c, s.step(grey(c), lineAt(s.v(x, y)))); });
}

// Rings about the centre.
Image circularScreen(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const Screen s(p, 0);
    return screened(in, [s](float* c, double x, double y) {
        setGrey(c, s.step(grey(c), lineAt(std::hypot(x - s.cx, y - s.cy) / s.width)));
    });
}

// Lines at the angle; grey levels below one half get a second set across them.
Image hatchedScreen(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const Screen s(p, 0);
    return screened(in, [s](float* c, double x, double y) {
        const double g = grey(c);
        setGrey(c, std::min(s.step(g, lineAt(s.v(x, y))), s.step(g + 0.5, lineAt(s.u(x, y)))));
    });
}

// Four inks: black taken out of the shared part of cyan, magenta and yellow by the grey
// component replacement ("inputGCR"), that part removed from the colours by the under-colour
// removal ("inputUCR"); each ink screened with dots at its own classic angle offset.
Image cmykHalftone(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const Screen s(p, 0);
    const double gcr = std::clamp(p.number("inputGCR", 1), 0.0, 1.0);
    const double ucr = std::clamp(p.number("inputUCR", 0.5), 0.0, 1.0);
    constexpr double deg = std::numbers::pi / 180;
    const double angles[4] = {15 * deg, 75 * deg, 0, 45 * deg};
    double cs[4], sn[4];
    for (int i = 0; i < 4; ++i) {
        cs[i] = std::cos(angles[i]);
        sn[i] = std::sin(angles[i]);
    }
    // Each ink's screen position is linear in x along a row: per row, its value at the row's first
    // pixel centre and its step per pixel.
    double du[4], dv[4];
    for (int i = 0; i < 4; ++i) {
        du[i] = (cs[i] * s.cs - sn[i] * s.sn) / s.width;
        dv[i] = (-sn[i] * s.cs - cs[i] * s.sn) / s.width;
    }
    // The screen's soft step, as Screen::step with the division by the edge width done once.
    const double keep = 1 - s.edge, half = s.edge / 2, invEdge = 1 / s.edge;
    return Image(std::make_shared<PointNode>(in.extent(), std::vector<NodePtr> {in.node()},
        [=](const float* const* rows, float* o, int n, int x, int y) {
            const double u0 = s.u(x + 0.5, y + 0.5), v0 = s.v(x + 0.5, y + 0.5);
            double ua[4], va[4];
            for (int i = 0; i < 4; ++i) {
                ua[i] = u0 * cs[i] + v0 * sn[i];
                va[i] = -u0 * sn[i] + v0 * cs[i];
            }
            const float* px = rows[0];
            for (int j = 0; j < n; ++j, px += 4, o += 4) {
                const float a = px[3];
                const float k = a > 0 ? 1.0f / a : 1.0f;
                double ink[4] = {1 - std::clamp<double>(px[0] * k, 0, 1),
                    1 - std::clamp<double>(px[1] * k, 0, 1), 1 - std::clamp<double>(px[2] * k, 0, 1), 0};
                ink[3] = gcr * std::min({ink[0], ink[1], ink[2]});
                for (int i = 0; i < 3; ++i)
                    ink[i] = std::clamp(ink[i] - ucr * ink[3], 0.0, 1.0);
                double cover[4];
                for (int i = 0; i < 4; ++i) {
                    // Ink where the dot function rises above the paper left by this ink.
                    const double at = dotAt(ua[i] + j * du[i], va[i] + j * dv[i]) * keep + half;
                    cover[i] = 1 - std::clamp((1 - ink[i] - at) * invEdge + 0.5, 0.0, 1.0);
                }
                for (int i = 0; i < 3; ++i)
                    o[i] = float((1 - cover[i]) * (1 - cover[3])) * a;
                o[3] = a;
            }
        }));
}
} // namespace

void addHalftoneFilters(std::vector<FilterEntry>& t)
{
    t.push_back({"CIDotScreen", dotScreen});
    t.push_back({"CILineScreen", lineScreen});
    t.push_back({"CICircularScreen", circularScreen});
    t.push_back({"CIHatchedScreen", hatchedScreen});
    t.push_back({"CICMYKHalftone", cmykHalftone});
}

} // namespace tx
