// Colour looks read through a colour table: over a picture large enough, a look long enough to repay
// a table that is a function of the colour alone is baked into a 3D table from its first frame and
// must give, within 1/255, the pixels of its engines applied one at a time, the same on every
// frame; a look the table cannot hold, a shorter one, and every pixel the table does not hold, are
// evaluated directly.
#include "effect_test_support.h"

#include "platform/image/colour_chain.h"
#include "platform/image/colour_table.h"

#include <cstring>
#include <limits>

namespace tx::test {

namespace {

// 640 × 480 (above kColourTablePixels): smooth ramps, a hard edge, noise, and greys along the
// bottom; the top rows half covered and the last clear when `covered` is false.
Image largeChart(bool covered = true)
{
    return bgraImage(640, 480, [covered](int x, int y) {
        const std::uint32_t h = std::uint32_t(x) * 2654435761u ^ std::uint32_t(y) * 40503u;
        Rgba8 c {std::uint8_t(x * 255 / 639), std::uint8_t(y * 255 / 479),
            std::uint8_t(x > y ? (h >> 13) & 255 : 255 - x * 255 / 639), 255};
        if (y < 16)
            c = {std::uint8_t(x * 255 / 639), std::uint8_t(x * 255 / 639), std::uint8_t(x * 255 / 639), 255};
        if (!covered && y >= 470)
            return Rgba8 {0, 0, 0, 0};
        if (!covered && y >= 440) {
            const auto half = [](std::uint8_t v) { return std::uint8_t(v * 128 / 255); };
            return Rgba8 {half(c.r), half(c.g), half(c.b), 128};
        }
        return c;
    });
}

struct TableStep {
    std::string id;
    RenderContext::Params p;
};

Image applyTableLook(const Image& in, const std::vector<TableStep>& look)
{
    Image current = in;
    for (const TableStep& s : look)
        current = renderEngine(s.id, current, s.p, 0, {640, 480}).cropped(current.extent());
    return current;
}

// The look evaluated directly: applied to each 64 × 48 piece of the picture on its own (every piece
// far below what a table repays), the pieces' pixels in the picture's frame.
std::vector<Pixel> directLook(const Image& in, const std::vector<TableStep>& look)
{
    std::vector<Pixel> px(640 * 480);
    for (int y0 = 0; y0 < 480; y0 += 48)
        for (int x0 = 0; x0 < 640; x0 += 64) {
            const ImageRect piece {double(x0), double(y0), 64, 48};
            const PixelGrid g = renderGrid(applyTableLook(in.cropped(piece), look), {x0, y0, 64, 48});
            for (int y = y0; y < y0 + 48; ++y)
                for (int x = x0; x < x0 + 64; ++x)
                    px[std::size_t(479 - y) * 640 + std::size_t(x)] = g.at(x, y);
        }
    return px;
}

float differenceFromDirect(const Image& fused, const Image& in, const std::vector<TableStep>& look)
{
    const PixelGrid a = renderGrid(fused, {0, 0, 640, 480});
    const std::vector<Pixel> b = directLook(in, look);
    float worst = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const Pixel& p = a.px[i];
        const Pixel& q = b[i];
        if (std::isnan(p.r) != std::isnan(q.r))
            return INFINITY;
        if (std::isnan(p.r))
            continue;
        worst = std::max(
            {worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
    }
    return worst;
}

const PixelRect kLargeFrame {0, 0, 640, 480};

// The look lengthened to `stages` stages (the fewest a table repays unless given) with mild grading
// stages that a table holds.
std::vector<TableStep> lengthened(std::vector<TableStep> look, std::size_t stages = kColourTableStages)
{
    static const TableStep mild[] = {{"curve", {{"amt", 0.05}}}, {"exposure", {{"ev", 0.1}}},
        {"basic", {{"b", 0.01}}}, {"temp", {{"k", 6300}}}, {"hue", {{"deg", 5}}}, {"fade", {{"black", 0.02}}},
        {"basic", {{"s", 1.05}}}, {"curve", {{"amt", 0.03}}}};
    for (std::size_t i = 0; look.size() < stages; ++i)
        look.push_back(mild[i % std::size(mild)]);
    return look;
}

} // namespace

TEST(ColourTable, ALookIsBakedAndGivesItsEnginesPixelsWithinAStep)
{
    struct Case {
        const char* name;
        std::vector<TableStep> look;
    };
    const std::vector<Case> cases {
        {"warm film",
            lengthened(
                {{"basic", {{"b", 0.02}}}, {"temp", {{"k", 6000}}}, {"fade", {}}, {"lgg", {{"gain", 0.9}}}})},
        {"grade",
            {{"basic", {{"b", 0.05}, {"c", 1.1}, {"s", 1.2}}}, {"temp", {{"k", 4000}}}, {"fade", {}},
                {"hue", {{"deg", 20}}}, {"curve", {{"amt", 0.1}}}, {"exposure", {{"ev", -0.3}}},
                {"photofx", {{"style", 0}}}, {"basic", {{"c", 1.05}}}, {"temp", {{"k", 7000}, {"tint", 5}}},
                {"curve", {{"amt", 0.04}}}, {"fade", {{"black", 0.04}, {"white", 0.96}}},
                {"hue", {{"deg", -8}}}}},
        {"mixed with its input",
            lengthened({{"tint", {{"amt", 0.5}}}, {"basic", {{"s", 1.2}}}, {"fade", {}},
                {"hue", {{"deg", 30}}}, {"invert", {{"mix", 0.2}}}, {"duotone", {{"mix", 0.3}}}})},
    };
    for (const bool covered : {true, false}) {
        const Image chart = largeChart(covered);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (covered ? "" : ", partly covered"));
            const Image fused = applyTableLook(chart, c.look);
            EXPECT_EQ(colourStageCount(fused), c.look.size());
            ASSERT_NE(colourTableOf(fused), nullptr);
            EXPECT_LE(differenceFromDirect(fused, chart, c.look), 1.0f / 255);
        }
    }
}

TEST(ColourTable, TheSameLookBuiltAgainReadsTheTableAlreadyBaked)
{
    const auto look = [](double amount) {
        return lengthened(
            {{"basic", {{"s", amount}}}, {"hue", {{"deg", 10}}}, {"fade", {}}, {"temp", {{"k", 5000}}}});
    };
    const Image chart = largeChart();
    ColourTableShelf::shared().clear();
    // A look's first frame bakes its table, the next ones find it.
    const auto first = colourTableOf(applyTableLook(chart, look(1.21)));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(colourTableOf(applyTableLook(chart, look(1.21))), first);
    EXPECT_EQ(ColourTableShelf::shared().size(), 1u);
    // Another amount is another table.
    const auto other = colourTableOf(applyTableLook(chart, look(1.22)));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    // A look whose amount changes every frame (keyframed) is baked on each; the shelf keeps the
    // latest looks only.
    for (int frame = 0; frame < int(ColourTableShelf::kKept) + 8; ++frame)
        EXPECT_NE(colourTableOf(applyTableLook(chart, look(1.3 + 0.01 * frame))), nullptr);
    EXPECT_EQ(ColourTableShelf::shared().size(), ColourTableShelf::kKept);
    EXPECT_NE(colourTableOf(applyTableLook(chart, look(1.21))), first); // forgotten: baked anew
}

// What a look gives depends on the look alone: its first frame, with no table kept, and every frame
// after it, with the table kept, are the same pixels, and so are those of a table baked anew.
TEST(ColourTable, ALooksPixelsDoNotDependOnWhatWasRenderedBefore)
{
    const std::vector<TableStep> look = lengthened(
        {{"basic", {{"b", 0.02}}}, {"temp", {{"k", 6000}}}, {"fade", {}}, {"lgg", {{"gain", 0.9}}}});
    for (const bool covered : {true, false}) {
        const Image chart = largeChart(covered);
        ColourTableShelf::shared().clear();
        const PixelGrid cold = renderGrid(applyTableLook(chart, look), kLargeFrame);
        const PixelGrid warm = renderGrid(applyTableLook(chart, look), kLargeFrame);
        ColourTableShelf::shared().clear();
        const PixelGrid again = renderGrid(applyTableLook(chart, look), kLargeFrame);
        ASSERT_EQ(cold.px.size(), warm.px.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < cold.px.size(); ++i) {
            const Pixel &a = cold.px[i], &b = warm.px[i], &c = again.px[i];
            differing += std::memcmp(&a, &b, sizeof a) != 0 || std::memcmp(&a, &c, sizeof a) != 0;
        }
        EXPECT_EQ(differing, 0u) << (covered ? "opaque" : "partly covered");
    }
}

TEST(ColourTable, WhatTheTableCannotHoldIsEvaluatedDirectly)
{
    const Image chart = largeChart(false);
    struct Case {
        const char* name;
        std::vector<TableStep> look;
    };
    const std::vector<Case> cases {
        {"a step between colours",
            lengthened({{"splittone", {}}, {"vibrance", {}}, {"fade", {}}, {"poster", {{"lv", 3}}}})},
        {"too steep for the grid",
            lengthened({{"splittone", {{"amt", 1}}}, {"curve", {{"amt", 0.3}}}, {"vibrance", {{"a", 1}}},
                {"fade", {}}})},
        {"too short to repay a table", lengthened({}, kColourTableStages - 1)},
        {"a stage that depends on the place",
            lengthened({{"basic", {{"s", 1.2}}}, {"fade", {}}, {"temp", {{"k", 5000}}},
                {"vignette", {{"i", 1.5}}}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image fused = applyTableLook(chart, c.look);
        EXPECT_EQ(colourStageCount(fused), c.look.size()); // one pass all the same
        EXPECT_EQ(colourTableOf(fused), nullptr);
        EXPECT_LE(differenceFromDirect(fused, chart, c.look), 1e-6f);
    }
    {
        SCOPED_TRACE("one stage more than too short");
        EXPECT_NE(colourTableOf(applyTableLook(chart, lengthened({}, kColourTableStages))), nullptr);
    }
    // Held stages, one short of a table's length, and one more that a table cannot take.
    const std::vector<TableStep> held = lengthened({}, kColourTableStages - 1);
    {
        SCOPED_TRACE("a stage with no key");
        const Image keyed = applyTableLook(chart, held);
        const Image unkeyed = colourStaged(keyed, keyed.extent(), [](ColourPlanes& p, int m) {
            for (int j = 0; j < m; ++j)
                p.c[0][j] *= 0.5f;
        });
        EXPECT_EQ(colourStageCount(unkeyed), kColourTableStages);
        EXPECT_EQ(colourTableOf(unkeyed), nullptr);
    }
    {
        SCOPED_TRACE("a chain that changes alpha");
        const auto fused = [&chart, &held] {
            return f(
                "CIColorMatrix", applyTableLook(chart, held), {{"inputAVector", ImageVector(0, 0, 0, 0.5)}});
        };
        EXPECT_EQ(colourStageCount(fused()), kColourTableStages);
        for (int frame = 0; frame < 3; ++frame)
            EXPECT_EQ(colourTableOf(fused()), nullptr);
    }
    {
        SCOPED_TRACE("a picture below the size a table repays");
        const Image fused = applyTableLook(rampPicture(), lengthened({}));
        EXPECT_EQ(colourStageCount(fused), kColourTableStages);
        EXPECT_EQ(colourTableOf(fused), nullptr);
    }
}

TEST(ColourTable, PixelsOutsideWhatItHoldsAreEvaluatedDirectly)
{
    // An earlier pass leaves colours past 0…1 and not a number, and half-covered pixels; the look
    // after it is baked, but those pixels must come out as the engines give them.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Image chart = largeChart(false);
    const Image pushed
        = f("CIColorMatrix", chart, {{"inputBiasVector", ImageVector(0.4, -0.3, 0, 0)}}).materialized();
    const Image broken
        = f("CIColorMatrix", chart, {{"inputBiasVector", ImageVector(nan, 0, 0, 0)}}).materialized();
    // Stages straight in the colour, which the table reads as the stages give them (to the float's
    // rounding): a pixel that differs is one read through the table that it does not hold.
    const std::vector<TableStep> look {{"basic", {{"c", 1.1}}}, {"hue", {{"deg", 10}}}, {"fade", {}},
        {"temp", {{"k", 5000}}}, {"exposure", {{"ev", 0.1}}}, {"basic", {{"b", 0.01}}},
        {"temp", {{"k", 6300}}}, {"hue", {{"deg", 5}}}};
    for (const auto& [name, in] : {std::pair {"pushed", pushed}, std::pair {"not a number", broken}}) {
        SCOPED_TRACE(name);
        const Image fused = applyTableLook(in, look);
        ASSERT_NE(colourTableOf(fused), nullptr);
        EXPECT_LE(differenceFromDirect(fused, in, look), 1e-6f);
    }
}

TEST(ColourTable, TheTableMatchesItsChainOverTheTestChart)
{
    const ColourTable::Chain gamma = [](ColourPlanes& p, int m) {
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < m; ++j)
                p.c[c][j] = std::sqrt(p.c[c][j]);
    };
    EXPECT_EQ(ColourTable::bake(gamma), nullptr); // too steep at black for the grid
    const ColourTable::Chain warm = [](ColourPlanes& p, int m) {
        for (int j = 0; j < m; ++j) {
            const float l = 0.2126f * p.c[0][j] + 0.7152f * p.c[1][j] + 0.0722f * p.c[2][j];
            p.c[0][j] = l + (p.c[0][j] - l) * 1.3f + 0.02f;
            p.c[2][j] = p.c[2][j] * p.c[2][j] * 0.9f;
        }
    };
    const auto table = ColourTable::bake(warm);
    ASSERT_NE(table, nullptr);
    EXPECT_LE(table->chartError(warm), ColourTable::kChartTolerance);
    // Corners and greys of the chart are on the grid's diagonal: read almost exactly.
    ColourPlanes p;
    for (int j = 0; j < 8; ++j) {
        for (int c = 0; c < 3; ++c)
            p.c[c][j] = float((j >> c) & 1);
        p.c[3][j] = 1;
    }
    ColourPlanes q = p;
    table->apply(p, 8);
    warm(q, 8);
    for (int j = 0; j < 8; ++j)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p.c[c][j], q.c[c][j], 1e-6f);
}

} // namespace tx::test
