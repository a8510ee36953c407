// Colour looks: consecutive colour engines of one layer run as one pass over each row. The pass
// must give the pixels that applying the engines one at a time gives, over a chart of colours,
// half-covered and clear pixels, values pushed past 0…1 by an earlier engine, and stored values far
// outside every control.
#include "effect_test_support.h"

#include "platform/image/colour_chain.h"

#include <cstring>
#include <limits>

namespace tx::test {

namespace {

constexpr double kLookNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kLookInf = std::numeric_limits<double>::infinity();

// 64 × 64: every row a ramp of red against green and blue steps; the top rows half covered, the
// last four clear.
Image colourChart()
{
    return bgraImage(64, 64, [](int x, int y) {
        Rgba8 c {std::uint8_t(x * 4 + 2), std::uint8_t((y % 16) * 16 + 4), std::uint8_t((x / 8 + y / 8) * 18),
            255};
        if (y >= 60)
            return Rgba8 {0, 0, 0, 0};
        if (y >= 52) {
            const auto half = [](std::uint8_t v) { return std::uint8_t(v * 128 / 255); };
            return Rgba8 {half(c.r), half(c.g), half(c.b), 128};
        }
        return c;
    });
}

struct Step {
    std::string id;
    RenderContext::Params p;
};

// The engines applied in turn as the clip layer applies them; `apart` keeps each output in a
// buffer of its own, so that no two engines share a pass.
Image applyLook(const Image& in, const std::vector<Step>& look, bool apart)
{
    Image current = in;
    for (const Step& s : look) {
        const Image out = renderEngine(s.id, current, s.p).cropped(current.extent());
        current = apart ? out.materialized() : out;
    }
    return current;
}

struct LookCase {
    const char* name;
    std::vector<Step> look;
};

const std::vector<LookCase>& lookCases()
{
    static const std::vector<LookCase> cases {
        {"dressed", {{"splittone", {}}, {"curve", {}}, {"vibrance", {}}}},
        {"past white",
            {{"exposure", {{"ev", 2.5}}}, {"splittone", {{"amt", 1}, {"bal", 0.5}}},
                {"curve", {{"amt", 0.3}}}, {"vibrance", {{"a", 1}}}}},
        {"below black",
            {{"basic", {{"b", -0.5}, {"c", 2}, {"s", 2.5}}}, {"curve", {{"amt", -0.3}}},
                {"splittone", {{"sh", 0}, {"hi", 360}, {"bal", -0.5}}}, {"vibrance", {{"a", -1}}}}},
        {"grade",
            {{"lgg", {{"lift", 0.3}, {"gam", 0.4}, {"gain", 2}, {"lr", -0.2}, {"gb", 0.3}}}, {"fade", {}},
                {"photofx", {{"style", 2}}}, {"temp", {{"k", 2500}, {"tint", 100}}}}},
        {"turns",
            {{"hue", {{"deg", 90}}}, {"gamma", {{"g", 2.5}}}, {"lgg", {}}, {"splittone", {}},
                {"fade", {{"black", 0.35}, {"white", 0.6}}}}},
        {"mixed with its input",
            {{"tint", {{"amt", 0.5}}}, {"invert", {{"mix", 0.3}}}, {"splittone", {}},
                {"photofx", {{"style", 5}, {"mix", 0.5}}}, {"duotone", {{"mix", 0.4}}}}},
        {"stored far outside",
            {{"exposure", {{"ev", kLookNaN}}}, {"splittone", {{"amt", 1e30}, {"bal", -kLookInf}}},
                {"curve", {{"amt", -1e30}}}, {"vibrance", {{"a", kLookInf}}}, {"lgg", {{"gam", kLookNaN}}}}},
    };
    return cases;
}

// width × height of pseudo-random premultiplied colours: mostly opaque, some translucent, some clear.
Image scatteredPicture(int width, int height)
{
    return bgraImage(width, height, [](int x, int y) {
        std::uint32_t h = (std::uint32_t(x) * 73856093u) ^ (std::uint32_t(y) * 19349663u);
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        const std::uint32_t kind = h % 10;
        const std::uint8_t a = kind < 6 ? 255 : kind < 9 ? std::uint8_t(1 + (h >> 8) % 254) : 0;
        const auto part = [a](std::uint32_t v) { return std::uint8_t(v % (unsigned(a) + 1)); };
        return Rgba8 {part(h >> 4), part(h >> 12), part(h >> 20), a};
    });
}

// The same pixels, bit for bit, and the same bytes over r.
void expectSamePixels(const Image& a, const Image& b, const PixelRect& r)
{
    const std::vector<Pixel> pa = ImageRenderer().renderPixels(a, r), pb = ImageRenderer().renderPixels(b, r);
    ASSERT_EQ(pa.size(), pb.size());
    EXPECT_EQ(std::memcmp(pa.data(), pb.data(), pa.size() * sizeof(Pixel)), 0);
    const std::size_t row = std::size_t(r.width) * 4;
    std::vector<std::uint8_t> ba(row * std::size_t(r.height)), bb(ba.size());
    ASSERT_TRUE(ImageRenderer().render(a, r, ba.data(), int(row)));
    ASSERT_TRUE(ImageRenderer().render(b, r, bb.data(), int(row)));
    EXPECT_EQ(ba, bb);
}

} // namespace

TEST(ColourLook, OnePassGivesThePixelsOfTheEnginesOneAtATime)
{
    const Image chart = colourChart();
    const PixelRect r {0, 0, 64, 64};
    for (const LookCase& c : lookCases()) {
        SCOPED_TRACE(c.name);
        const Image fused = applyLook(chart, c.look, false);
        const Image apart = applyLook(chart, c.look, true);
        EXPECT_LE(maxDifference(fused, apart, r), 1e-6f);
    }
}

TEST(ColourLook, ADressedLookIsOnePass)
{
    const Image look = applyLook(rampPicture(), lookCases()[0].look, false);
    EXPECT_EQ(colourStageCount(look), 3u);
    // An effect mixed with its input joins the pass too.
    EXPECT_EQ(colourStageCount(applyLook(look, {{"tint", {{"amt", 0.5}}}}, false)), 4u);
    // A look applied over another picture's output starts a pass of its own.
    EXPECT_EQ(colourStageCount(applyLook(look.materialized(), lookCases()[0].look, false)), 3u);
}

TEST(ColourLook, AKernelOverAnotherExtentStartsAPassOfItsOwn)
{
    const Image chart = colourChart();
    const std::vector<ImageVector> args {ImageVector(0.2, 0.4, 0.9), ImageVector(0.9, 0.6, 0.2), 0.8, 0.1};
    const Image toned = K::splitTone()->apply(chart.extent(), {chart}, args);
    const ImageRect inner {8, 8, 32, 32};
    const Image twice = K::splitTone()->apply(inner, {toned}, args);
    EXPECT_EQ(colourStageCount(twice), 1u);
    const Image apart = K::splitTone()->apply(inner, {toned.materialized()}, args);
    EXPECT_LE(maxDifference(twice, apart, {0, 0, 64, 64}), 1e-6f);
    EXPECT_EQ(pixelAt(twice, 4, 4).a, 0.0f); // outside the inner extent: clear
}

TEST(ColourLook, ACurveKeepsAColourThatIsNotANumber)
{
    // An earlier filter can leave colours that are not numbers; the curve must give them back as
    // they are, not read its coefficients from outside its segments.
    const Image chart = colourChart();
    const Image broken
        = f("CIColorMatrix", chart, {{"inputBiasVector", ImageVector(kLookNaN, kLookInf, -kLookInf, 0)}});
    const Image curved = f("CIToneCurve", broken,
        {{"inputPoint0", ImageVector(0, 0)}, {"inputPoint1", ImageVector(0.25, 0.1)},
            {"inputPoint2", ImageVector(0.5, 0.5)}, {"inputPoint3", ImageVector(0.75, 0.9)},
            {"inputPoint4", ImageVector(1, 1)}});
    const Pixel p = pixelAt(curved, 10, 10);
    EXPECT_TRUE(std::isnan(p.r));
    EXPECT_EQ(p.a, 1.0f);
}

TEST(ColourLook, APassOverADecodedPictureReadsItsBytesAsTheRowsWouldBe)
{
    // A pass over an 8-bit picture reads its bytes straight into its blocks; over the same picture
    // held as working values (materialized) it reads rows of those. Both must give the same pixels:
    // an odd width leaves a short block and a vector tail in every row, and the tiles of the
    // rectangles below start at odd places. 333 × 800 is large enough for a colour table, which the
    // longest look reads where it holds the pixels.
    const Image picture = scatteredPicture(333, 800);
    const Image held = picture.materialized();
    const std::vector<LookCase> looks {
        {"grade", {{"basic", {{"b", 0.05}, {"c", 1.1}, {"s", 1.2}}}}},
        lookCases()[0],
        lookCases()[1],
        lookCases()[5],
        {"long enough for a colour table",
            {{"basic", {{"s", 1.2}}}, {"hue", {{"deg", 10}}}, {"fade", {}}, {"temp", {{"k", 5600}}},
                {"curve", {{"amt", 0.1}}}, {"exposure", {{"ev", 0.3}}}, {"tint", {{"amt", 0.3}}},
                {"basic", {{"b", 0.03}}}}},
    };
    const PixelRect rects[] = {{0, 0, 333, 800}, {5, 3, 300, 150}, {317, 790, 16, 10}};
    for (const LookCase& c : looks) {
        SCOPED_TRACE(c.name);
        const Image fromBytes = applyLook(picture, c.look, false);
        const Image fromValues = applyLook(held, c.look, false);
        ASSERT_EQ(colourStageCount(fromBytes), c.look.size());
        ASSERT_EQ(colourStageCount(fromValues), c.look.size());
        EXPECT_EQ(colourTableOf(fromBytes) != nullptr, c.look.size() >= kColourTableStages);
        for (const PixelRect& r : rects)
            expectSamePixels(fromBytes, fromValues, r);
    }
}

TEST(ColourLook, APassWiderThanItsPictureReadsTheClearBorder)
{
    // A pass whose extent reaches past the picture: tiles that cross the picture's edge take the
    // rows of working values (clear outside), those inside it its bytes; together the pixels of
    // the pass over the held picture.
    const Image picture = scatteredPicture(333, 200);
    const std::vector<ImageVector> args {ImageVector(0.2, 0.4, 0.9), ImageVector(0.9, 0.6, 0.2), 0.8, 0.1};
    const ImageRect wider {-8, -8, 349, 216};
    const Image fromBytes = K::splitTone()->apply(wider, {picture}, args);
    const Image fromValues = K::splitTone()->apply(wider, {picture.materialized()}, args);
    ASSERT_EQ(colourStageCount(fromBytes), 1u);
    for (const PixelRect& r :
        {PixelRect {-8, -8, 349, 216}, PixelRect {0, -8, 341, 216}, PixelRect {3, 60, 340, 70}})
        expectSamePixels(fromBytes, fromValues, r);
    EXPECT_EQ(pixelAt(fromBytes, -4, 100).a, 0.0f);
}

} // namespace tx::test
