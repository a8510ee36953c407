// Helpers for the effect tests: a small synthetic frame, rendering an engine, comparing pictures.
#pragma once

#include "effects/effect_filters.h"
#include "effects/engines.h"
#include "effects/kernels.h"
#include "effects/retouch_kernels.h"
#include "platform/image/filter_table.h"
#include "platform/image/image_test_support.h"
#include "support/scoped_switch.h"

#include <cmath>
#include <gtest/gtest.h>

namespace tx::test {

// The effect tests run with strict filter names (filter_names_test.cpp); a test of the lenient
// fallback itself holds one of these while it runs, and the mode it found comes back after.
inline ScopedSwitch lenientFilterNames()
{
    return ScopedSwitch(
        [] { setStrictFilterNames(false); }, [strict = strictFilters()] { setStrictFilterNames(strict); });
}

// The effect kernels hidden while the switch lives, as on a system that cannot make them.
inline ScopedSwitch kernelsAbsent()
{
    return ScopedSwitch([] { K::setAbsentForTesting(true); }, [] { K::setAbsentForTesting(false); });
}

// The retouch kernels hidden while the switch lives.
inline ScopedSwitch retouchKernelsAbsent()
{
    return ScopedSwitch([] { KA::setAbsentForTesting(true); }, [] { KA::setAbsentForTesting(false); });
}

// The retouch smoothing at full resolution while the switch lives, rather than on its half-size
// copy.
inline ScopedSwitch retouchAtFullResolution()
{
    return ScopedSwitch(
        [] { KA::setFullResolutionForTesting(true); }, [] { KA::setFullResolutionForTesting(false); });
}

// The frame of rampPicture(): what the engine tests render and compare over.
inline const PixelRect kFrame {0, 0, 64, 36};

// A 64 × 36 opaque picture with smooth colour ramps and a hard diagonal edge.
inline Image rampPicture(int w = 64, int h = 36)
{
    return bgraImage(w, h, [w, h](int x, int y) {
        return Rgba8 {std::uint8_t(40 + 180 * x / w), std::uint8_t(30 + 200 * y / h),
            std::uint8_t(x > y ? 200 : 60), 255};
    });
}

inline Image renderEngine(std::string_view id, const Image& in, RenderContext::Params p = {}, double t = 0,
    RenderSize size = {64, 36})
{
    const Engine* e = Engines::find(id);
    EXPECT_NE(e, nullptr) << id;
    return e ? e->render(in, RenderContext(t, size, std::move(p))) : in;
}

// The largest difference of any channel between two pictures over r.
inline float maxDifference(const Image& a, const Image& b, const PixelRect& r)
{
    const PixelGrid ga = renderGrid(a, r), gb = renderGrid(b, r);
    float worst = 0;
    for (std::size_t i = 0; i < ga.px.size(); ++i) {
        const Pixel& p = ga.px[i];
        const Pixel& q = gb.px[i];
        worst = std::max(
            {worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
    }
    return worst;
}

// The mean and the largest difference of any channel between two pictures over r.
struct GridDifference {
    double mean = 0, max = 0;
};

inline GridDifference gridDifference(const Image& a, const Image& b, const PixelRect& r)
{
    const PixelGrid ga = renderGrid(a, r), gb = renderGrid(b, r);
    GridDifference d;
    for (std::size_t i = 0; i < ga.px.size(); ++i)
        for (float Pixel::*c : {&Pixel::r, &Pixel::g, &Pixel::b, &Pixel::a}) {
            const double e = std::abs(double(ga.px[i].*c) - double(gb.px[i].*c));
            d.mean += e;
            d.max = std::max(d.max, e);
        }
    d.mean /= 4.0 * double(ga.px.size());
    return d;
}

} // namespace tx::test
