#include "image_test_support.h"

#include "platform/image/filter.h"
#include "platform/image/general_kernel.h"
#include "platform/image/warp_kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace tx::test {

namespace {
constexpr int kFilterW = 96, kFilterH = 54;
const PixelRect kFilterFrame {0, 0, kFilterW, kFilterH};

// Outgoing: warm ramp; incoming: a cool picture with a different ramp, so every pixel tells which
// side it came from.
Image outgoing()
{
    return bgraImage(kFilterW, kFilterH, [](int x, int) {
        return Rgba8 {std::uint8_t(200 + x / 2), 60, 20, 255};
    });
}
Image incoming()
{
    return bgraImage(kFilterW, kFilterH, [](int, int y) {
        return Rgba8 {20, 70, std::uint8_t(150 + y), 255};
    });
}

FilterParams paramsFor(const std::string& name, double t)
{
    FilterParams p {{"inputImage", outgoing()}, {"inputTargetImage", incoming()}, {"inputTime", t}};
    const ImageVector frame(0, 0, kFilterW, kFilterH), centre(kFilterW / 2.0, kFilterH / 2.0);
    if (name == "CICopyMachineTransition") {
        p.set("inputExtent", frame);
        p.set("inputWidth", 30.0);
    } else if (name == "CIPageCurlTransition") {
        p.set("inputExtent", frame);
        p.set("inputRadius", 20.0);
    } else if (name == "CIRippleTransition") {
        p.set("inputExtent", frame);
        p.set("inputCenter", centre);
        p.set("inputWidth", 20.0);
        p.set("inputScale", 10.0);
        p.set("inputShadingImage", Image::color({0.5, 0.5, 0.5, 1}).cropped({0, 0, 64, 64}));
    } else if (name == "CIModTransition") {
        p.set("inputCenter", centre);
        p.set("inputRadius", 30.0);
    } else if (name == "CIDisintegrateWithMaskTransition") {
        p.set("inputMaskImage", Filter::apply("CIRandomGenerator", {}).cropped({0, 0, kFilterW, kFilterH}));
    } else if (name == "CIBarsSwipeTransition") {
        p.set("inputWidth", 8.0);
    }
    return p;
}

float maxDiff(const Image& a, const Image& b)
{
    const PixelGrid ga = renderGrid(a, kFilterFrame), gb = renderGrid(b, kFilterFrame);
    float worst = 0;
    for (std::size_t i = 0; i < ga.px.size(); ++i)
        worst = std::max({worst, std::abs(ga.px[i].r - gb.px[i].r), std::abs(ga.px[i].g - gb.px[i].g),
            std::abs(ga.px[i].b - gb.px[i].b), std::abs(ga.px[i].a - gb.px[i].a)});
    return worst;
}

// The share of pixels nearer the incoming picture than the outgoing one (by their red value,
// which is high in the outgoing picture and low in the incoming one).
double incomingShare(const Image& out)
{
    const PixelGrid g = renderGrid(out, kFilterFrame);
    int n = 0;
    for (const Pixel& p : g.px)
        n += p.r < 0.45f;
    return double(n) / double(g.px.size());
}
} // namespace

class TransitionFilter : public testing::TestWithParam<const char*> { };

TEST_P(TransitionFilter, EndsAreThePicturesThemselves)
{
    const std::string name = GetParam();
    ASSERT_TRUE(Filter::exists(name));
    EXPECT_EQ(maxDiff(Filter::apply(name, paramsFor(name, 0)), outgoing()), 0);
    EXPECT_EQ(maxDiff(Filter::apply(name, paramsFor(name, 1)), incoming()), 0);
    // Out-of-range times hold the ends.
    EXPECT_EQ(maxDiff(Filter::apply(name, paramsFor(name, -0.5)), outgoing()), 0);
    EXPECT_EQ(maxDiff(Filter::apply(name, paramsFor(name, 1.5)), incoming()), 0);
}

TEST_P(TransitionFilter, TheIncomingPictureGainsGroundStepByStepAndPixelsStayFinite)
{
    const std::string name = GetParam();
    double last = 0;
    for (const double t : {0.1, 0.3, 0.5, 0.7, 0.9}) {
        const Image out = Filter::apply(name, paramsFor(name, t));
        ASSERT_FALSE(out.isNull());
        EXPECT_EQ(out.extent(), (ImageRect {0, 0, kFilterW, kFilterH}));
        for (const Pixel& p : renderGrid(out, kFilterFrame).px)
            ASSERT_TRUE(std::isfinite(p.r) && std::isfinite(p.g) && std::isfinite(p.b) && std::isfinite(p.a));
        const double share = incomingShare(out);
        EXPECT_GE(share, last - 0.02) << name << " at " << t;
        last = share;
    }
    EXPECT_GT(last, 0.5) << name;
    EXPECT_LT(incomingShare(Filter::apply(name, paramsFor(name, 0.1))), 0.5) << name;
}

TEST_P(TransitionFilter, WithoutATargetThereIsNoOutput)
{
    FilterParams p = paramsFor(GetParam(), 0.5);
    p.set("inputTargetImage", Image());
    EXPECT_TRUE(Filter::apply(GetParam(), p).isNull());
}

INSTANTIATE_TEST_SUITE_P(All, TransitionFilter,
    testing::Values("CIBarsSwipeTransition", "CICopyMachineTransition", "CIRippleTransition",
        "CIModTransition", "CIPageCurlTransition", "CIDisintegrateWithMaskTransition",
        "CIAccordionFoldTransition"),
    [](const testing::TestParamInfo<const char*>& i) { return std::string(i.param + 2); });

// Decoded pictures (and decoded pictures cropped) are read straight from their bytes; the same
// pictures computed by other nodes go the general way. Both give the same pixels, on pictures that
// fill the frame and on a smaller outgoing one whose edges pass through the movement.
TEST(TransitionFilters, PicturesReadFromTheirBytesMatchComputedOnes)
{
    const auto computed = [](const Image& i) { return i.clampedToExtent().cropped(i.extent()); };
    const ImageRect part {7, 5, 60, 40};
    for (const char* name :
        {"CIRippleTransition", "CIModTransition", "CIPageCurlTransition", "CIDisintegrateWithMaskTransition"})
        for (const bool cropped : {false, true})
            for (const double t : {0.3, 0.55}) {
                FilterParams bytes = paramsFor(name, t), other = paramsFor(name, t);
                const Image a = cropped ? outgoing().cropped(part) : outgoing();
                bytes.set("inputImage", a);
                other.set("inputImage", computed(a));
                other.set("inputTargetImage", computed(incoming()));
                const Image fast = Filter::apply(name, bytes), general = Filter::apply(name, other);
                EXPECT_LT(maxDiff(fast, general), 1e-6f)
                    << name << (cropped ? " cropped" : "") << " at " << t;
                EXPECT_GT(maxDiff(fast, cropped ? a : outgoing()), 0.05f) << name << " at " << t;
            }
}

TEST(TransitionFilters, CopyMachineBarLightsTheMiddleOfItsWidth)
{
    // At t 0.5 the bar (30 px) is centred at 0.5·(96 + 30) − 15 = 48 along +x.
    const Image out = Filter::apply("CICopyMachineTransition", paramsFor("CICopyMachineTransition", 0.5));
    const Pixel lit = pixelAt(out, 48, 10);
    const Pixel before = pixelAt(outgoing().cropped({0, 0, kFilterW, kFilterH}), 48, 10);
    const Pixel after = pixelAt(incoming(), 48, 10);
    EXPECT_GT(lit.g, std::max(before.g, after.g) + 0.2f);
    // Behind the bar the target, ahead of it the outgoing picture.
    EXPECT_EQ(pixelAt(out, 20, 10), pixelAt(incoming(), 20, 10));
    EXPECT_EQ(pixelAt(out, 80, 10), pixelAt(outgoing(), 80, 10));
}

TEST(TransitionFilters, AccordionShowsTheTargetBeyondTheFoldedWidth)
{
    FilterParams p = paramsFor("CIAccordionFoldTransition", 0.5);
    const Image out = Filter::apply("CIAccordionFoldTransition", p);
    // Half the width is left to the folded picture: the right half is the target.
    EXPECT_EQ(pixelAt(out, 60, 20), pixelAt(incoming(), 60, 20));
    EXPECT_GT(pixelAt(out, 10, 20).r, 0.5f);
}

TEST(TransitionFilters, DisintegrateShowsTheTargetWhereTheMaskIsBelowTheTime)
{
    const Image black = Image::color(ImageColor::black()).cropped({0, 0, kFilterW, kFilterH});
    const Image white = Image::color(ImageColor::white()).cropped({0, 0, kFilterW / 2.0, kFilterH});
    FilterParams p = paramsFor("CIDisintegrateWithMaskTransition", 0.5);
    p.set("inputMaskImage", white.compositedOver(black));
    p.set("inputShadowDensity", 0.0);
    const Image out = Filter::apply("CIDisintegrateWithMaskTransition", p);
    EXPECT_EQ(pixelAt(out, 10, 10), pixelAt(outgoing(), 10, 10));
    EXPECT_EQ(pixelAt(out, 80, 10), pixelAt(incoming(), 80, 10));
}

// The swirl drawn in one pass matches the two-pass recipe: the outgoing picture warped ahead of
// the edge, then each pixel taken from the target where the pattern's value is below the time.
TEST(TransitionFilters, ModMatchesTheWarpThenChooseRecipe)
{
    const double cx = kFilterW / 2.0, cy = kFilterH / 2.0, radius = 30, angle = 2, t = 0.45;
    const double push = 300.0 / 30 * std::sin(std::numbers::pi * t);
    const auto value = [=](double x, double y) {
        const double turn = (std::atan2(y - cy, x - cx) + angle) / (2 * std::numbers::pi);
        const double v = std::hypot(x - cx, y - cy) / radius + 2 * turn;
        return v - std::floor(v);
    };
    const WarpKernel warp([=](ImagePoint d, std::span<const ImageVector>) {
        const double ahead = value(d.x, d.y) - t;
        const double dist = std::hypot(d.x - cx, d.y - cy);
        if (ahead < 0 || ahead >= 0.08 || dist <= 0)
            return d;
        const double k = (dist - push * (1 - ahead / 0.08)) / dist;
        return ImagePoint {cx + (d.x - cx) * k, cy + (d.y - cy) * k};
    });
    const Image moved = warp.apply(
        outgoing().extent(), [](int, const ImageRect& r) { return r.insetBy(-20, -20); }, outgoing());
    const Image want = GeneralKernel::inlined(
        [=](std::span<const KernelSampler> px, ImagePoint d, std::span<const ImageVector>) {
            return px[value(d.x, d.y) < t ? 1 : 0].sample(d.x, d.y);
        }).apply({0, 0, kFilterW, kFilterH}, nullptr, {moved, incoming()});
    FilterParams p = paramsFor("CIModTransition", t);
    p.set("inputAngle", angle);
    const Image got = Filter::apply("CIModTransition", p);
    EXPECT_LT(maxDiff(got, want), 1e-6f);
    // Both sides and the pushed band show.
    EXPECT_GT(maxDiff(got, Filter::apply("CIModTransition", paramsFor("CIModTransition", 0.2))), 0.1f);
}

// The ripple drawn in one pass matches the recipe of the outgoing picture warped across the ring,
// mixed into the target and lit by the shading image read along its middle row by the ring's
// slope. The shading image here covers only the frame's left part: ring pixels beyond it are lit
// all the same, not blacked out.
TEST(TransitionFilters, RippleMatchesTheWarpMixAndShadeRecipe)
{
    const double cx = kFilterW / 2.0, cy = kFilterH / 2.0, width = 20, scale = 10, t = 0.55;
    const double radius = t * (std::hypot(cx, cy) + width);
    const Image shading = bgraImage(40, 8, [](int x, int) {
        return Rgba8 {90, std::uint8_t(80 + x * 3), 90, 255};
    });
    const ImageRect se = shading.extent();
    const auto phase = [=](double x, double y) { return (radius - std::hypot(x - cx, y - cy)) / width; };
    const WarpKernel warp([=](ImagePoint d, std::span<const ImageVector>) {
        const double ph = phase(d.x, d.y);
        const double dist = std::hypot(d.x - cx, d.y - cy);
        if (ph <= 0 || ph >= 1 || dist <= 0)
            return d;
        const double k = (dist - scale * std::sin(std::numbers::pi * ph)) / dist;
        return ImagePoint {cx + (d.x - cx) * k, cy + (d.y - cy) * k};
    });
    const Image moved = warp.apply(
        outgoing().extent(), [](int, const ImageRect& r) { return r.insetBy(-20, -20); }, outgoing());
    const Image want = GeneralKernel::inlined(
        [=](std::span<const KernelSampler> px, ImagePoint d, std::span<const ImageVector>) {
            const double ph = phase(d.x, d.y);
            if (ph >= 1)
                return px[1].sample(d.x, d.y);
            if (ph <= 0)
                return px[0].sample(d.x, d.y);
            const Pixel a = px[0].sample(d.x, d.y), b = px[1].sample(d.x, d.y);
            const double slope = std::cos(std::numbers::pi * ph);
            const float light = 2 * px[2].sample(se.minX() + se.width * (0.5 + 0.49 * slope), se.midY()).g;
            const float w = float(ph), v = float(1 - ph);
            return Pixel {(a.r * v + b.r * w) * light, (a.g * v + b.g * w) * light,
                (a.b * v + b.b * w) * light, a.a * v + b.a * w};
        })
                           .apply({0, 0, kFilterW, kFilterH},
                               [se](int i, const ImageRect& r) { return i == 2 ? se : r; },
                               {moved, incoming(), shading});
    FilterParams p = paramsFor("CIRippleTransition", t);
    p.set("inputShadingImage", shading);
    const Image got = Filter::apply("CIRippleTransition", p);
    EXPECT_LT(maxDiff(got, want), 1e-6f);
    // On the ring right of the shading image's extent (x ≥ 40) the picture keeps its light.
    const double ringX = cx + radius - width / 2;
    ASSERT_GT(ringX, 45);
    EXPECT_GT(pixelAt(got, int(ringX), int(cy)).g, 0.05f);
}

// The page curl drawn in one pass matches the recipe of the front and back of the roll warped
// along the direction and each pixel then taken from one of them or from the target.
TEST(TransitionFilters, PageCurlMatchesTheTwoWarpsRecipe)
{
    const double angle = 3.9, radius = 20, t = 0.4;
    const double dx = std::cos(angle), dy = std::sin(angle);
    double lo = 1e9, hi = -1e9;
    for (const double x : {0.0, double(kFilterW)})
        for (const double y : {0.0, double(kFilterH)}) {
            lo = std::min(lo, x * dx + y * dy);
            hi = std::max(hi, x * dx + y * dy);
        }
    const double len = hi - lo, axis = len - t * (len + radius), pi = std::numbers::pi;
    const auto at = [=](double x, double y) { return x * dx + y * dy - lo; };
    const auto front = [=](double s) {
        return s < axis ? s : axis + radius * std::asin(std::min((s - axis) / radius, 1.0));
    };
    const auto rear = [=](double s) {
        return s < axis ? axis + pi * radius + (axis - s)
                        : axis + radius * (pi - std::asin(std::min((s - axis) / radius, 1.0)));
    };
    const auto warpedBy = [&](auto to) {
        const WarpKernel k([=](ImagePoint d, std::span<const ImageVector>) {
            const double s = at(d.x, d.y), by = to(s) - s;
            return ImagePoint {d.x + dx * by, d.y + dy * by};
        });
        return k.apply(
            outgoing().extent(),
            [](int, const ImageRect&) {
                return ImageRect {0, 0, kFilterW, kFilterH};
            },
            outgoing());
    };
    const Image want = GeneralKernel::inlined(
        [=](std::span<const KernelSampler> px, ImagePoint d, std::span<const ImageVector>) {
            const double s = at(d.x, d.y);
            if (s > axis + radius)
                return px[2].sample(d.x, d.y);
            if (rear(s) < len) {
                Pixel o = px[1].sample(d.x, d.y);
                o.r += (o.a - o.r) * 0.2f;
                o.g += (o.a - o.g) * 0.2f;
                o.b += (o.a - o.b) * 0.2f;
                return o;
            }
            if (front(s) >= len)
                return px[2].sample(d.x, d.y);
            Pixel o = px[0].sample(d.x, d.y);
            const float light
                = s > axis ? float(0.65 + 0.35 * std::sqrt(std::max(0.0, 1 - (s - axis) / radius))) : 1.0f;
            return Pixel {o.r * light, o.g * light, o.b * light, o.a};
        }).apply({0, 0, kFilterW, kFilterH}, nullptr, {warpedBy(front), warpedBy(rear), incoming()});
    FilterParams p = paramsFor("CIPageCurlTransition", t);
    p.set("inputAngle", angle);
    const Image got = Filter::apply("CIPageCurlTransition", p);
    EXPECT_LT(maxDiff(got, want), 1e-6f);
    EXPECT_GT(maxDiff(got, outgoing()), 0.1f);
}

// The disintegration drawn a block of pixels at a time matches its per-pixel formula: the target
// where the mask's grey lies below the time, shaded by the caster (the mask moved by the offset),
// over partly transparent pictures and a coloured mask.
TEST(TransitionFilters, DisintegrateMatchesItsFormulaPixelByPixel)
{
    const Image a = bgraImage(kFilterW, kFilterH, [](int x, int y) {
        return Rgba8 {std::uint8_t(x * 2), std::uint8_t(y * 3), 90, std::uint8_t(x > 80 ? 140 : 255)};
    });
    const Image mask = Filter::apply("CIRandomGenerator", {}).cropped({0, 0, kFilterW, kFilterH});
    const ImageVector off(3, -7);
    const double density = 0.6, band = 8.0 / 64;
    for (const double t : {0.2, 0.55, 0.9}) {
        const Image got = Filter::apply("CIDisintegrateWithMaskTransition",
            {{"inputImage", a}, {"inputTargetImage", incoming()}, {"inputTime", t}, {"inputMaskImage", mask},
                {"inputShadowOffset", off}, {"inputShadowDensity", density}, {"inputShadowRadius", 8.0}});
        const Image caster = mask.transformed(AffineTransform::translation(off.x(), off.y()));
        const Image want = GeneralKernel::inlined(
            [=](std::span<const KernelSampler> px, ImagePoint d, std::span<const ImageVector>) {
                const auto grey = [&](int i) {
                    const Pixel p = px[std::size_t(i)].sample(d.x, d.y);
                    return (p.r + p.g + p.b) / 3.0;
                };
                if (grey(2) >= t)
                    return px[0].sample(d.x, d.y);
                Pixel o = px[1].sample(d.x, d.y);
                const double cover = std::clamp((grey(3) - t) / band + 1, 0.0, 1.0);
                const float keep = float(1 - density * cover * px[3].sample(d.x, d.y).a);
                o.r *= keep;
                o.g *= keep;
                o.b *= keep;
                return o;
            }).apply({0, 0, kFilterW, kFilterH}, nullptr, {a, incoming(), mask, caster});
        EXPECT_EQ(maxDiff(got, want), 0) << t;
    }
}

// Bars and the accordion decide a row's pixels a block at a time: the same pictures as their
// formulas per pixel, at slanted angles and partly transparent pictures.
TEST(TransitionFilters, BarsAndAccordionMatchTheirFormulasPixelByPixel)
{
    const Image a = bgraImage(kFilterW, kFilterH, [](int x, int y) {
        return Rgba8 {std::uint8_t(x * 2), std::uint8_t(y * 3), 90, std::uint8_t(x > 80 ? 140 : 255)};
    });
    const Image b = incoming();
    for (const double t : {0.3, 0.7}) {
        // Bars: 12 px wide at 0.5 radians, offset 10 (starts spread over 30 % of the time).
        const double angle = 0.5, width = 12, stagger = 0.3, dx = std::cos(angle), dy = std::sin(angle);
        double lo = 1e9, hi = -1e9;
        for (const double x : {0.0, double(kFilterW)})
            for (const double y : {0.0, double(kFilterH)}) {
                lo = std::min(lo, x * dx + y * dy);
                hi = std::max(hi, x * dx + y * dy);
            }
        const Image bars = GeneralKernel::inlined([=](std::span<const KernelSampler> px, ImagePoint d,
                                                      std::span<const ImageVector>) {
            const double i = std::floor((-d.x * dy + d.y * dx) / width), v = i * 0.6180339887498949;
            const double local = std::clamp((t - stagger * (v - std::floor(v))) / (1 - stagger), 0.0, 1.0);
            return px[d.x * dx + d.y * dy - lo < local * (hi - lo) ? 1 : 0].sample(d.x, d.y);
        }).apply({0, 0, kFilterW, kFilterH}, nullptr, {a, b});
        EXPECT_EQ(maxDiff(Filter::apply("CIBarsSwipeTransition",
                              {{"inputImage", a}, {"inputTargetImage", b}, {"inputTime", t},
                                  {"inputAngle", angle}, {"inputWidth", width}, {"inputBarOffset", 10.0}}),
                      bars),
            0)
            << t;
        // Accordion: five folds, shadow 0.4, over the frame.
        const double folds = 5, shadow = 0.4, fw = kFilterW * (1 - t);
        const Image squeezed = a.transformed(AffineTransform::scale(1 - t, 1));
        const Image fold = GeneralKernel::inlined([=](std::span<const KernelSampler> px, ImagePoint d,
                                                      std::span<const ImageVector>) {
            const double u = d.x / fw * folds, i = std::floor(u), v = u - i;
            const double dark = u >= 0 && u < folds ? shadow * t * (std::fmod(i, 2.0) == 0 ? v : 1 - v) : 0;
            const float keep = float(1 - std::clamp(dark, 0.0, 1.0));
            const float rest = 1 - float(std::clamp(fw - (d.x - 0.5), 0.0, 1.0));
            const Pixel s = px[0].sample(d.x, d.y), q = px[1].sample(d.x, d.y);
            return Pixel {
                s.r * keep + q.r * rest, s.g * keep + q.g * rest, s.b * keep + q.b * rest, s.a + q.a * rest};
        }).apply({0, 0, kFilterW, kFilterH}, nullptr, {squeezed, b});
        EXPECT_LT(maxDiff(Filter::apply("CIAccordionFoldTransition",
                              {{"inputImage", a}, {"inputTargetImage", b}, {"inputTime", t},
                                  {"inputNumberOfFolds", folds}, {"inputFoldShadowAmount", shadow}}),
                      fold),
            1e-6f)
            << t;
    }
}

} // namespace tx::test
