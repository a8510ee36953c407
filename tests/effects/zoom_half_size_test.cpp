// The zoom transition draws its widely blurred middle on a grid of about half the frame's pixels
// across and up, and from sigma 16 on of about a quarter:
// against the full-size recipe (the outgoing picture enlarged and the incoming one shrunk about the
// frame centre, edges repeated, mixed, blurred with the full sigma), on pictures with fine checks
// and hard edges, at a 720p frame and an odd-sized one, edges and corners included.
#include "effect_test_support.h"

#include "effects/transitions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tx::test {

namespace {

// Colour ramps under checks of `cell` pixels: 3 is what a coarse sampling would alias most.
Image zoomTestPicture(int w, int h, int variant, int cell)
{
    return bgraImage(w, h, [w, h, variant, cell](int x, int y) {
        const bool check = ((x / cell + y / cell + variant) % 2) != 0;
        return Rgba8 {std::uint8_t(30 + 200 * x / w), std::uint8_t(check ? 235 : 15),
            std::uint8_t(((x / 40 + y / 40 + variant) % 2) ? 220 : 40), 255};
    });
}

// The zoom's recipe as it reads at full size.
Image zoomAtFullSize(const Image& from, const Image& to, double p, RenderSize s)
{
    const double k = p * p * (3 - 2 * p), sigma = 25 * std::sin(std::numbers::pi * p);
    const ImageRect frame {0, 0, s.width, s.height};
    const auto scaled = [&](const Image& pic, double scale) {
        const AffineTransform t = AffineTransform::translation(-s.width / 2, -s.height / 2)
                                      .scaledBy(scale, scale)
                                      .translatedBy(s.width / 2, s.height / 2);
        return pic.clampedToExtent().transformed(t).cropped(frame);
    };
    const Image mixed = tf("CIDissolveTransition", scaled(from, 1 + 2.5 * k), scaled(to, 0.4 + 0.6 * k), k);
    if (sigma < 0.3)
        return mixed;
    return mixed.clampedToExtent().applyingGaussianBlur(sigma).cropped(frame);
}

} // namespace

TEST(ZoomTransition, HalfSizeMiddleFollowsTheFullSizeRecipe)
{
    const TransitionEngine* zoom = Transitions::find("zoom");
    ASSERT_NE(zoom, nullptr);
    // Checks of 3 pixels alias most on the coarser grid (the incoming picture shrinks them to barely
    // more than a pixel); of 16, more like a picture's detail. The frame's outermost rows and
    // columns, which the blur repeats beyond the frame, are sampled once every two pixels on the
    // grid, once every four on the coarser one: pixels within the blur's reach of a corner differ
    // the most, the rest far less.
    const struct {
        int cell;
        double max;
    } cases[] {{3, 0.1}, {16, 0.07}};
    for (const auto& c : cases)
        for (const RenderSize s : {RenderSize {1280, 720}, RenderSize {641, 361}}) {
            const int w = int(s.width), h = int(s.height);
            const Image from = zoomTestPicture(w, h, 0, c.cell), to = zoomTestPicture(w, h, 1, c.cell);
            // p 0.11 is just past sigma 8, where the half-size grid starts, 0.25 just past sigma 16.
            for (const double p : {0.11, 0.25, 0.3, 0.5, 0.8}) {
                const Image got = zoom->render(from, to, p, s, {}).cropped({0, 0, s.width, s.height});
                const Image want = zoomAtFullSize(from, to, p, s);
                const GridDifference all = gridDifference(got, want, {0, 0, w, h});
                EXPECT_LT(all.mean, 1.5e-3) << c.cell << " px checks, " << w << " wide, at " << p;
                EXPECT_LT(all.max, c.max) << c.cell << " px checks, " << w << " wide, at " << p;
                const GridDifference inside = gridDifference(got, want, {24, 24, w - 48, h - 48});
                EXPECT_LT(inside.max, 0.01) << c.cell << " px checks, " << w << " wide, at " << p;
            }
        }
}

TEST(ZoomTransition, NarrowBlurStaysAtFullSize)
{
    // Below sigma 8 (the ends of the transition) the recipe is the full-size one, pixel for pixel.
    const RenderSize s {320, 180};
    const Image from = zoomTestPicture(320, 180, 0, 3), to = zoomTestPicture(320, 180, 1, 3);
    const TransitionEngine* zoom = Transitions::find("zoom");
    ASSERT_NE(zoom, nullptr);
    for (const double p : {0.0, 0.05, 0.1, 0.95}) {
        const Image got = zoom->render(from, to, p, s, {}).cropped({0, 0, 320, 180});
        EXPECT_LT(maxDifference(got, zoomAtFullSize(from, to, p, s), {0, 0, 320, 180}), 1e-5) << p;
    }
}

} // namespace tx::test
