// Engines that tear rows in the same pass that makes the picture torn: worn VHS tape (noise added
// onto the lined picture) and the bad signal (the channels split along the row). Each must draw
// what the kernels give when the picture is made first and the blocks kernel tears it after,
// clamped to its extent.
#include "effect_test_support.h"

#include <gtest/gtest.h>

namespace tx::test {

namespace {

// An odd width and enough block rows (6 px each) that some are torn at every wear tried; alpha
// varies so that the noise's alpha join is seen.
Image tapePicture(int w, int h, bool translucent)
{
    return bgraImage(w, h, [w, h, translucent](int x, int y) {
        const std::uint8_t a = translucent ? std::uint8_t(120 + (x * 7 + y * 3) % 136) : 255;
        return Rgba8 {std::uint8_t(std::min<int>(a, 20 + 200 * x / w)),
            std::uint8_t(std::min<int>(a, 30 + 180 * y / h)), std::uint8_t(std::min<int>(a, (x * y) % 200)),
            a};
    });
}

// Bleed, colour, scanlines and the noise's colour × 0.08 · wear added on, not yet cropped.
Image noisyTape(const Image& in, double wear, double t, RenderSize size)
{
    const Image b = f("CIColorControls", vhsBleed(in, wear),
        {{"inputSaturation", 1.15}, {"inputContrast", 0.92}, {"inputBrightness", 0.02}});
    const Image lined = K::scanlines()->apply(b.extent(), {b}, {3.0, 0.18 + 0.2 * wear});
    const Image noise = noiseFrame(t, size.width, size.height);
    const double k = 0.08 * wear;
    const Image n = f("CIColorMatrix", noise,
        {{"inputRVector", ImageVector(k, 0, 0, 0)}, {"inputGVector", ImageVector(0, k, 0, 0)},
            {"inputBVector", ImageVector(0, 0, k, 0)}, {"inputAVector", ImageVector(0, 0, 0, 1)}});
    return f("CIAdditionCompositing", n, {{"inputBackgroundImage", lined}});
}

TEST(VhsTear, WornTapeIsTheNoisyPictureTornByTheBlocksKernel)
{
    const RenderSize size {301, 240};
    const PixelRect area {0, 0, 301, 240};
    const Engine* e = Engines::find("vhs");
    ASSERT_NE(e, nullptr);
    struct Wear {
        double wear, t;
        bool translucent;
    };
    for (const Wear& w : {Wear {0.6, 0.37, false}, Wear {1.0, 2.0, true}, Wear {0.45, 11.5, true}}) {
        const Image in = tapePicture(301, 240, w.translucent);
        const Image noisy = noisyTape(in, w.wear, w.t, size);
        const double amt = 0.15 * w.wear;
        const Image want = K::blocks()
                               ->apply(noisy.extent(),
                                   [amt](int, const ImageRect& r) { return r.insetBy(-blockReach(amt), -2); },
                                   {noisy.clampedToExtent()}, {w.t, amt, 6.0})
                               .cropped(in.extent());
        const Image got = e->render(in, RenderContext(w.t, size, withDefaults({{"amt", w.wear}}, e->params)));
        EXPECT_LT(maxDifference(got, want, area), 2e-5) << w.wear;
        // Some rows are torn: the comparison is not with the untorn picture alone.
        EXPECT_GT(maxDifference(want, noisy.cropped(in.extent()), area), 0.01) << w.wear;
    }
}

// Times at which the picture does not roll (sin 3t stays under 0.92), so the split reads the
// input itself.
TEST(SignalTear, BadSignalIsTheSplitPictureTornByTheBlocksKernel)
{
    const RenderSize size {301, 240};
    const PixelRect area {0, 0, 301, 240};
    const Engine* e = Engines::find("signal");
    ASSERT_NE(e, nullptr);
    struct Signal {
        double amt, t;
        bool translucent;
    };
    for (const Signal& s : {Signal {0.5, 0.0, false}, Signal {1.0, 1.3, true}, Signal {0.83, 2.0, false}}) {
        const Image in = tapePicture(301, 240, s.translucent);
        const Image split
            = K::rgbSplit()->apply(in.extent(), [](int, const ImageRect& r) { return r.insetBy(-30, -30); },
                {in.clampedToExtent()}, {6 * s.amt, 0.0});
        const double amt = 0.5 * s.amt;
        const Image want = K::blocks()->apply(split.extent(),
            [amt](int, const ImageRect& r) { return r.insetBy(-blockReach(amt), -2); },
            {split.clampedToExtent()}, {s.t, amt, 14.0});
        const Image got = e->render(in, RenderContext(s.t, size, withDefaults({{"amt", s.amt}}, e->params)));
        EXPECT_LT(maxDifference(got, want, area), 2e-5) << s.amt;
        EXPECT_GT(maxDifference(want, split, area), 0.01) << s.amt;
    }
}

} // namespace

} // namespace tx::test
