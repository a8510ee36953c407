// A colour chain at the top of a render is drawn straight into the render's bytes, from its input's
// tiles or from a decoded picture's bytes, and a letterboxed one over a colour with that colour's
// bytes around it: the bytes must be those of the render's working values converted as every
// render converts them (clamped, colour held to alpha, rounded).
#include "image_test_support.h"
#include "platform/image/colour_chain.h"
#include "platform/image/pixel_convert.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tx {

namespace {

// A picture whose bytes run through every value, translucent where asked.
Image chainBytesSource(int width, int height, bool translucent)
{
    return test::bgraImage(width, height, [&](int x, int y) {
        const std::uint8_t a = translucent ? std::uint8_t(255 - (x * 7 + y * 3) % 200) : 255;
        const auto part = [&](int k) { return std::uint8_t((x * 37 + y * 11 + k * 101) % 256 * a / 255); };
        return test::Rgba8 {part(0), part(1), part(2), a};
    });
}

// Stages that leave 0…1 on both sides, put colour above alpha, make values that are not numbers
// and (unless it keeps alpha) raise alpha past 1, so that every clamp of the conversion is met.
Image chainBytesLook(const Image& in, bool keepsAlpha)
{
    Image out = colourStaged(in, in.extent(), [keepsAlpha](ColourPlanes& p, int m) {
        for (int j = 0; j < m; ++j) {
            p.c[0][j] = p.c[0][j] * 1.7f - 0.2f;
            p.c[1][j] = j % 13 == 5 ? std::numeric_limits<float>::quiet_NaN() : p.c[1][j] * 0.9f + 0.05f;
            p.c[2][j] = 1.0f - p.c[2][j];
            p.c[3][j] = j % 17 == 3 && !keepsAlpha ? 1.2f : p.c[3][j];
        }
    });
    // One that depends on the place: a gain falling off across the picture.
    return colourStagedAt(out, out.extent(), [](ColourPlanes& p, int m, int x, int y) {
        for (int j = 0; j < m; ++j) {
            const float k = 1.0f - 0.004f * float(x + j) - 0.003f * float(y);
            for (int c = 0; c < 3; ++c)
                p.c[c][j] *= k;
        }
    });
}

// What the chain is laid over: nothing (it is the render's top), an opaque colour (a clip over the
// project's background), a translucent one, a colour cut to the rectangle rendered or to less of
// it, or a picture.
enum class ChainBelow { none, colour, translucentColour, colourToRect, colourToPart, picture };

struct ChainBytesCase {
    const char* name;
    bool translucent;
    bool scaled; // the chain over a scaled picture, not over its bytes
    bool keepsAlpha; // the look leaves alpha as it is
    ChainBelow below;
    PixelRect rect;
};

const ChainBytesCase kChainBytesCases[] = {
    {"over an opaque picture's bytes, whole", false, false, false, ChainBelow::none, {0, 0, 77, 40}},
    {"over a translucent picture's bytes, whole", true, false, false, ChainBelow::none, {0, 0, 77, 40}},
    {"over a picture's bytes, a part of odd width", false, false, false, ChainBelow::none, {3, 5, 61, 29}},
    {"over a scaled picture", false, true, false, ChainBelow::none, {0, 0, 115, 60}},
    {"over a scaled translucent picture, a part", true, true, false, ChainBelow::none, {9, 4, 83, 37}},
    {"beyond the chain's picture", false, false, false, ChainBelow::none, {-4, -3, 85, 47}},
    {"opaque, laid over a colour", false, false, true, ChainBelow::colour, {0, 0, 77, 40}},
    {"opaque and scaled, laid over a colour", false, true, true, ChainBelow::colour, {2, 1, 111, 57}},
    {"raising alpha past 1, laid over a colour", false, false, false, ChainBelow::colour, {0, 0, 77, 40}},
    {"letterboxed, laid over a colour", false, false, true, ChainBelow::colour, {-9, -5, 95, 52}},
    {"letterboxed and scaled, laid over a colour", true, true, true, ChainBelow::colour, {-7, -6, 130, 75}},
    {"letterboxed and translucent, laid over a translucent colour", true, false, true,
        ChainBelow::translucentColour, {-3, 0, 83, 40}},
    {"letterboxed, laid over a colour cut to the frame", false, true, true, ChainBelow::colourToRect,
        {-12, -2, 140, 66}},
    {"letterboxed, laid over a colour that covers part of the frame", false, false, true,
        ChainBelow::colourToPart, {-9, -5, 95, 52}},
    {"beside its chain, laid over a colour", false, false, true, ChainBelow::colour, {80, 2, 30, 20}},
    {"translucent, laid over a picture", true, false, true, ChainBelow::picture, {0, 0, 77, 40}},
    {"translucent and scaled, laid over a picture", true, true, true, ChainBelow::picture, {5, 3, 70, 33}},
};

} // namespace

TEST(ColourChainBytes, AreTheChainsValuesConvertedAsEveryRenderConvertsThem)
{
    for (const ChainBytesCase& c : kChainBytesCases) {
        Image in = chainBytesSource(77, 40, c.translucent);
        if (c.scaled)
            in = in.transformed(AffineTransform::scale(1.5, 1.5));
        Image look = chainBytesLook(in, c.keepsAlpha);
        ASSERT_EQ(colourStageCount(look), 2u) << c.name;
        const ImageRect rect {
            double(c.rect.x), double(c.rect.y), double(c.rect.width), double(c.rect.height)};
        if (c.below == ChainBelow::colour)
            look = look.compositedOver(Image::color({0.2, 0.4, 0.6, 1}));
        else if (c.below == ChainBelow::translucentColour)
            look = look.compositedOver(Image::color({0.9, 0.3, 0.1, 0.45}));
        else if (c.below == ChainBelow::colourToRect)
            look = look.compositedOver(Image::color({0.2, 0.4, 0.6, 1}).cropped(rect));
        else if (c.below == ChainBelow::colourToPart)
            look = look.compositedOver(Image::color({0.2, 0.4, 0.6, 1}).cropped(rect.insetBy(2, 1)));
        else if (c.below == ChainBelow::picture)
            look = look.compositedOver(chainBytesSource(120, 64, false)
                                           .transformed(AffineTransform::scale(-1, 1).translatedBy(120, 0)));
        // The reference: the chain's working values, the top row first, converted row by row.
        const std::vector<Pixel> values = ImageRenderer().renderPixels(look, c.rect);
        std::vector<std::uint8_t> want(values.size() * 4);
        floatsToBgra(&values[0].r, want.data(), int(values.size()));
        std::vector<std::uint8_t> got(want.size(), 0x5a);
        ASSERT_TRUE(ImageRenderer().render(look, c.rect, got.data(), c.rect.width * 4)) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(int(got[i]), int(want[i])) << c.name << " at byte " << i;
    }
}

} // namespace tx
