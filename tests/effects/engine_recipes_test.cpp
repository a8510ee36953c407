// Engines whose work was rearranged for speed against the plain chains of filters they stand for:
// the same pictures, within float rounding, on a small frame, opaque and partly transparent, at
// whole and fractional times (a fractional time moves the noise by a fraction of a pixel).
#include "effect_test_support.h"

#include <algorithm>
#include <functional>

namespace tx::test {

namespace {

// The ramp with a partly transparent band, so that recipes meet alpha below 1.
Image translucentRamp()
{
    return bgraImage(64, 36, [](int x, int y) {
        const std::uint8_t a = y < 12 ? 120 : 255;
        return Rgba8 {std::uint8_t(std::min<int>(a, 40 + 180 * x / 64)),
            std::uint8_t(std::min<int>(a, 30 + 200 * y / 36)),
            std::uint8_t(x > y ? std::min<int>(a, 200) : 60), a};
    });
}

// Film grain as its filters chain it: saturation 0, blur, alpha × amount, overlay, over the input.
Image grainChain(const Image& in, const RenderContext& c)
{
    Image n = noiseFrame(c.t, c.size.width, c.size.height);
    n = f("CIColorControls", n, {{"inputSaturation", 0}, {"inputContrast", 1.0}});
    n = f("CIGaussianBlur", n, {{"inputRadius", std::max(0.0, c.v("size") - 0.5)}});
    n = f("CIColorMatrix", n, {{"inputAVector", ImageVector(0, 0, 0, c.v("amt"))}});
    const Image o = f("CIOverlayBlendMode", n, {{"inputBackgroundImage", in}});
    return f("CISourceOverCompositing", o, {{"inputBackgroundImage", in}}).cropped(in.extent());
}

// Static noise as its filters chain it: the noise at saturation 0 unless in colour, overlaid on the
// input, dissolved in by the amount.
Image noiseChain(const Image& in, const RenderContext& c)
{
    Image n = noiseFrame(c.t, c.size.width, c.size.height);
    if (c.v("color") < 0.5)
        n = f("CIColorControls", n, {{"inputSaturation", 0}});
    const Image o = f("CIOverlayBlendMode", n, {{"inputBackgroundImage", in}});
    return f("CIDissolveTransition", in, {{"inputTargetImage", o}, {"inputTime", c.v("amt")}})
        .cropped(in.extent());
}

// Data melt as its filters chain it: blocks of noise, softened, displacing the clamped input.
Image dataMeltChain(const Image& in, const RenderContext& c)
{
    const Image n = noiseFrame(std::floor(6 * c.t), c.size.width, c.size.height);
    const Image p = f("CIGaussianBlur", f("CIPixellate", n, {{"inputScale", 40}}), {{"inputRadius", 2}});
    return f("CIDisplacementDistortion", in.clampedToExtent(),
        {{"inputDisplacementImage", p}, {"inputScale", c.v("amt")}})
        .cropped(in.extent());
}

// The VHS tape as its filters chain it, at wears without torn blocks (up to 0.3): bleed, colour,
// scanlines, then the noise's colour × 0.08 · wear added on.
Image vhsChain(const Image& in, const RenderContext& c)
{
    const double wear = c.v("amt");
    const Image b = f("CIColorControls", vhsBleed(in, wear),
        {{"inputSaturation", 1.15}, {"inputContrast", 0.92}, {"inputBrightness", 0.02}});
    const Image lined = K::scanlines()->apply(b.extent(), {b}, {3.0, 0.18 + 0.2 * wear});
    const Image noise = noiseFrame(c.t, c.size.width, c.size.height);
    const double k = 0.08 * wear;
    const Image n = f("CIColorMatrix", noise,
        {{"inputRVector", ImageVector(k, 0, 0, 0)}, {"inputGVector", ImageVector(0, k, 0, 0)},
            {"inputBVector", ImageVector(0, 0, k, 0)}, {"inputAVector", ImageVector(0, 0, 0, 1)}});
    return f("CIAdditionCompositing", n, {{"inputBackgroundImage", lined}}).cropped(in.extent());
}

struct Recipe {
    const char* name;
    const char* id;
    RenderContext::Params p;
    std::function<Image(const Image&, const RenderContext&)> chain;
};

class EngineRecipe : public testing::TestWithParam<Recipe> { };

TEST_P(EngineRecipe, MatchesItsFilterChain)
{
    const Recipe& r = GetParam();
    const Engine* e = Engines::find(r.id);
    ASSERT_NE(e, nullptr);
    for (const Image& in : {rampPicture(), translucentRamp()})
        for (const double t : {0.0, 0.37, 2.0}) {
            const RenderContext c(t, {64, 36}, withDefaults(r.p, e->params));
            EXPECT_LT(maxDifference(e->render(in, c), r.chain(in, c), kFrame), 2e-5) << r.name << " at " << t;
        }
}

INSTANTIATE_TEST_SUITE_P(All, EngineRecipe,
    testing::Values(Recipe {"GrainDefaults", "grain", {}, grainChain},
        Recipe {"GrainCoarseStrong", "grain", {{"amt", 1.0}, {"size", 4.0}}, grainChain},
        Recipe {"GrainFine", "grain", {{"amt", 0.05}, {"size", 0.5}}, grainChain},
        Recipe {"DataMeltDefaults", "datamelt", {}, dataMeltChain},
        Recipe {"DataMeltFar", "datamelt", {{"amt", 60.0}}, dataMeltChain},
        Recipe {"VhsLightWear", "vhs", {{"amt", 0.2}}, vhsChain},
        Recipe {"VhsNoWear", "vhs", {{"amt", 0.0}}, vhsChain},
        Recipe {"NoiseGrey", "noise", {{"amt", 0.8}}, noiseChain},
        Recipe {"NoiseColour", "noise", {{"amt", 0.5}, {"color", 1.0}}, noiseChain}),
    [](const testing::TestParamInfo<Recipe>& i) { return std::string(i.param.name); });

} // namespace

} // namespace tx::test
