// The heat haze's noise is made at a quarter of the size and scaled up: the shift it gives a
// picture must keep the spread and the smoothness of the full-size noise blurred with σ = 6, and
// the frame's edge must shift no more on average than its middle.
#include "effect_test_support.h"

#include <vector>

namespace tx::test {

namespace {

constexpr int kHazeW = 640, kHazeH = 360;
constexpr double kHazeStrength = 40;

// A picture whose red is x / width at every pixel centre, so a shift along x of d pixels changes
// red by d / width.
Image hazeRamp()
{
    return f("CILinearGradient", Image(),
        {{"inputPoint0", ImageVector(0, 0)}, {"inputPoint1", ImageVector(kHazeW, 0)},
            {"inputColor0", ImageColor {0, 0, 0, 1}}, {"inputColor1", ImageColor {1, 1, 1, 1}}})
        .cropped({0, 0, double(kHazeW), double(kHazeH)});
}

// The shift along x (pixels) of every pixel of `out` against the ramp, rows top down.
std::vector<double> xShifts(const Image& out)
{
    const PixelRect frame {0, 0, kHazeW, kHazeH};
    const PixelGrid a = renderGrid(out, frame), b = renderGrid(hazeRamp(), frame);
    std::vector<double> d(a.px.size());
    for (std::size_t i = 0; i < d.size(); ++i)
        d[i] = (double(a.px[i].r) - double(b.px[i].r)) * kHazeW;
    return d;
}

struct ShiftStats {
    double spread = 0; // standard deviation
    double likeness6 = 0; // correlation of shifts six pixels apart along x
};

// Over the pixels at least `margin` from every edge.
ShiftStats shiftStats(const std::vector<double>& d, int margin)
{
    const auto at = [&](int x, int y) { return d[std::size_t(y) * kHazeW + std::size_t(x)]; };
    double sum = 0, sum2 = 0, cross = 0;
    int n = 0;
    for (int y = margin; y < kHazeH - margin; ++y)
        for (int x = margin; x < kHazeW - margin; ++x) {
            sum += at(x, y);
            sum2 += at(x, y) * at(x, y);
            cross += at(x, y) * at(x + 6 < kHazeW ? x + 6 : x, y);
            ++n;
        }
    const double mean = sum / n, var = sum2 / n - mean * mean;
    return {std::sqrt(var), (cross / n - mean * mean) / var};
}

// The haze as it was made before: full-size noise blurred with σ = 6, the full strength.
Image fullSizeHaze(const Image& in, double q)
{
    const Image soft = f("CIGaussianBlur", noiseFrame(q, kHazeW, kHazeH), {{"inputRadius", 6}});
    return f("CIDisplacementDistortion", in.clampedToExtent(),
        {{"inputDisplacementImage", soft}, {"inputScale", kHazeStrength}})
        .cropped(in.extent());
}

} // namespace

TEST(HeatHaze, QuarterSizeNoiseShiftsLikeTheFullSizeNoise)
{
    const Image ramp = hazeRamp();
    const ShiftStats reference = shiftStats(xShifts(fullSizeHaze(ramp, 0)), 24);
    ASSERT_GT(reference.spread, 0.2); // the test sees a shift at all
    for (const double t : {0.0, 0.5, 1.25}) {
        const Image out = renderEngine(
            "ripple", ramp, {{"s", kHazeStrength}, {"speed", 1.0}}, t, {double(kHazeW), double(kHazeH)});
        const ShiftStats s = shiftStats(xShifts(out), 24);
        EXPECT_NEAR(s.spread / reference.spread, 1, 0.2) << "at " << t;
        EXPECT_NEAR(s.likeness6, reference.likeness6, 0.1) << "at " << t;
    }
}

TEST(HeatHaze, TheFrameEdgeDriftsNoMoreThanItsMiddle)
{
    const Image ramp = hazeRamp();
    const Image out
        = renderEngine("ripple", ramp, {{"s", kHazeStrength}}, 0, {double(kHazeW), double(kHazeH)});
    const std::vector<double> d = xShifts(out);
    const double spread = shiftStats(d, 24).spread;
    // The right edge's columns, where a shift to the left reads inside the picture.
    double sum = 0;
    int n = 0;
    for (int y = 0; y < kHazeH; ++y)
        for (int x = kHazeW - 6; x < kHazeW - 1; ++x) {
            sum += d[std::size_t(y) * kHazeW + std::size_t(x)];
            ++n;
        }
    EXPECT_LT(std::abs(sum / n), 0.5 * spread);
}

} // namespace tx::test
