// The spin transition draws its widely blurred middle on a grid of about half the frame's pixels:
// against the full-size recipe (both pictures turned and scaled about the frame centre, mixed,
// blurred with the full sigma), on pictures with fine checks and hard edges, at a 720p frame and an
// odd-sized one, edges and corners included (the blur repeats the frame's edge pixels).
#include "effect_test_support.h"

#include "effects/transitions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tx::test {

namespace {

// Colour ramps under checks of `cell` pixels: 3 is what a coarse sampling would alias most.
Image spinTestPicture(int w, int h, int variant, int cell = 3)
{
    return bgraImage(w, h, [w, h, variant, cell](int x, int y) {
        const bool check = ((x / cell + y / cell + variant) % 2) != 0;
        return Rgba8 {std::uint8_t(30 + 200 * x / w), std::uint8_t(check ? 235 : 15),
            std::uint8_t(((x / 40 + y / 40 + variant) % 2) ? 220 : 40), 255};
    });
}

// The spin's recipe as it reads at full size.
Image spinAtFullSize(const Image& from, const Image& to, double p, double dir, RenderSize s)
{
    const double pi = std::numbers::pi;
    const double k = p * p * (3 - 2 * p), sigma = 18 * std::sin(pi * p);
    const auto turned = [&](const Image& pic, double theta, double scale) {
        const AffineTransform t = AffineTransform::translation(-s.width / 2, -s.height / 2)
                                      .rotatedBy(theta)
                                      .scaledBy(scale, scale)
                                      .translatedBy(s.width / 2, s.height / 2);
        return pic.clampedToExtent().transformed(t).cropped({0, 0, s.width, s.height});
    };
    const Image mixed = tf("CIDissolveTransition", turned(from, k * dir * pi, 1 + 0.6 * p),
        turned(to, -(1 - k) * dir * pi, 1.6 - 0.6 * p), k);
    return mixed.clampedToExtent().applyingGaussianBlur(sigma).cropped({0, 0, s.width, s.height});
}

} // namespace

TEST(SpinTransition, HalfSizeMiddleFollowsTheFullSizeRecipe)
{
    const TransitionEngine* spin = Transitions::find("spin");
    ASSERT_NE(spin, nullptr);
    // Checks of 3 pixels alias most on the coarser grid; of 16, more like a picture's detail.
    const struct {
        int cell;
        double max;
    } cases[] {{3, 0.04}, {16, 0.02}};
    for (const auto& c : cases)
        for (const RenderSize s : {RenderSize {1280, 720}, RenderSize {641, 361}}) {
            const int w = int(s.width), h = int(s.height);
            const Image from = spinTestPicture(w, h, 0, c.cell), to = spinTestPicture(w, h, 1, c.cell);
            // p 0.15 is just past sigma 8, where the grid starts.
            for (const double p : {0.15, 0.3, 0.5, 0.8})
                for (const double dir : {1.0, -1.0}) {
                    const Image got
                        = spin->render(from, to, p, s, {{"dir", dir}}).cropped({0, 0, s.width, s.height});
                    const GridDifference d
                        = gridDifference(got, spinAtFullSize(from, to, p, dir, s), {0, 0, w, h});
                    EXPECT_LT(d.mean, 2.5e-3) << c.cell << " px checks, " << w << " wide, at " << p;
                    EXPECT_LT(d.max, c.max) << c.cell << " px checks, " << w << " wide, at " << p;
                }
        }
}

TEST(SpinTransition, NarrowBlurStaysAtFullSize)
{
    // Below sigma 8 (the ends of the transition) the recipe is the full-size one, pixel for pixel.
    const RenderSize s {320, 180};
    const Image from = spinTestPicture(320, 180, 0), to = spinTestPicture(320, 180, 1);
    const TransitionEngine* spin = Transitions::find("spin");
    ASSERT_NE(spin, nullptr);
    for (const double p : {0.05, 0.12, 0.9}) {
        const Image got = spin->render(from, to, p, s, {}).cropped({0, 0, 320, 180});
        EXPECT_LT(maxDifference(got, spinAtFullSize(from, to, p, 1, s), {0, 0, 320, 180}), 1e-5) << p;
    }
}

} // namespace tx::test
