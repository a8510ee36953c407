// A picture fitted into a frame (scaled, letterboxed, stood upright by its orientation) is placed
// by the separable placing pass: the same picture as the general sampler gives, with the same
// edges, the same turn and the same place; enlarged, the same values; reduced, without aliasing.
#include "image_test_support.h"

#include "platform/image/filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tx::test {

namespace {

// A picture with detail on both axes and a marked corner: a red square near its stored top left,
// the only place where red outweighs green.
Image storedPicture(int width, int height)
{
    return bgraImage(width, height, [=](int x, int y) {
        const bool mark = x < width / 5 && y >= height - height / 5;
        const double u = double(x) / width, v = double(y) / height;
        return Rgba8 {std::uint8_t(mark ? 250 : 40 + 100 * u), std::uint8_t(mark ? 20 : 150 + 90 * v),
            std::uint8_t(128 + 90 * std::sin(6 * u + 4 * v)), 255};
    });
}

// As a clip's frame is fitted: stood upright, repeated beyond its edges, scaled to fit the frame
// and centred, cut to the rectangle it fills. `nudge` turns the fit by a hair, which sends it
// through the general sampler instead of the placing pass.
Image fittedInto(const Image& picture, int orientation, int frameW, int frameH, bool nudge)
{
    const Image upright = picture.oriented(orientation);
    const ImageRect e = upright.extent();
    const double k = std::min(frameW / e.width, frameH / e.height);
    const double w = e.width * k, h = e.height * k;
    AffineTransform t = AffineTransform::translation(-e.x, -e.y).scaledBy(k, k);
    if (nudge)
        t = t.rotatedBy(1e-10);
    t = t.translatedBy((frameW - w) / 2, (frameH - h) / 2);
    return upright.clampedToExtent().transformed(t).cropped({(frameW - w) / 2, (frameH - h) / 2, w, h});
}

// Peak signal-to-noise ratio of the colour channels, in dB (values 0 … 1); infinite when equal.
double psnr(const PixelGrid& a, const PixelGrid& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.px.size(); ++i)
        for (const auto d : {a.px[i].r - b.px[i].r, a.px[i].g - b.px[i].g, a.px[i].b - b.px[i].b})
            sum += double(d) * d;
    const double mse = sum / double(3 * a.px.size());
    return mse > 0 ? 10 * std::log10(1 / mse) : INFINITY;
}

// Covered pixels (any alpha) that differ between the two grids.
int edgeMismatches(const PixelGrid& a, const PixelGrid& b)
{
    int n = 0;
    for (std::size_t i = 0; i < a.px.size(); ++i)
        n += (a.px[i].a > 0) != (b.px[i].a > 0);
    return n;
}

// The centre of the red mark, each pixel weighed by how far its red outweighs its green, in frame
// pixels: where it lands, whatever the filter softening its edges.
ImagePoint markCentre(const PixelGrid& g)
{
    double sx = 0, sy = 0, n = 0;
    for (int y = g.rect.y; y < g.rect.maxY(); ++y)
        for (int x = g.rect.x; x < g.rect.maxX(); ++x) {
            const Pixel& p = g.at(x, y);
            const double w = std::max(0.0f, p.r - p.g);
            sx += w * (x + 0.5);
            sy += w * (y + 0.5);
            n += w;
        }
    return n > 0 ? ImagePoint {sx / n, sy / n} : ImagePoint {-1, -1};
}

struct Fit {
    const char* name;
    int width, height; // stored
    int orientation;
    int frameW, frameH;
    double leastPsnr; // against the general sampler
};

class PlacedFit : public testing::TestWithParam<Fit> { };

TEST_P(PlacedFit, MatchesTheGeneralSampler)
{
    const Fit& f = GetParam();
    const Image picture = storedPicture(f.width, f.height);
    const PixelRect frame {0, 0, f.frameW, f.frameH};
    const PixelGrid general = renderGrid(fittedInto(picture, f.orientation, f.frameW, f.frameH, true), frame);
    const PixelGrid placed = renderGrid(fittedInto(picture, f.orientation, f.frameW, f.frameH, false), frame);
    // Worked out from computed pixels rather than bytes, the pass gives the same.
    const Image computed = picture.applyingFilter("CIColorMatrix", FilterParams {});
    const PixelGrid fromValues
        = renderGrid(fittedInto(computed, f.orientation, f.frameW, f.frameH, false), frame);

    EXPECT_EQ(edgeMismatches(general, placed), 0) << f.name;
    EXPECT_GE(psnr(general, placed), f.leastPsnr) << f.name;
    EXPECT_LT(worstDifference(placed, fromValues), 1e-5f) << f.name;
    const ImagePoint a = markCentre(general), b = markCentre(placed);
    EXPECT_GE(a.x, 0) << f.name;
    EXPECT_NEAR(a.x, b.x, 0.25) << f.name;
    EXPECT_NEAR(a.y, b.y, 0.25) << f.name;
}

INSTANTIATE_TEST_SUITE_P(All, PlacedFit,
    testing::Values(
        // Enlarged: bilinear like the general sampler, so the same values.
        Fit {"Enlarged", 64, 36, 1, 96, 54, 80}, Fit {"EnlargedOddSizes", 37, 23, 1, 101, 57, 80},
        Fit {"Pillarboxed", 40, 40, 1, 96, 54, 80},
        // Reduced: a tent, close to the general sampler on a smooth picture.
        Fit {"Halved", 192, 108, 1, 96, 54, 40}, Fit {"ReducedOddSizes", 211, 97, 1, 64, 41, 38},
        Fit {"Letterboxed", 200, 60, 1, 96, 54, 40},
        // Stood upright: a phone's picture, turned either way or mirrored, into a wide frame.
        Fit {"TurnedRight", 96, 54, 6, 96, 54, 38}, Fit {"TurnedLeft", 96, 54, 8, 96, 54, 38},
        Fit {"TurnedHalfWay", 64, 36, 3, 96, 54, 80}, Fit {"MirroredDiagonal", 77, 43, 5, 96, 54, 38},
        Fit {"MirroredOtherDiagonal", 43, 77, 7, 60, 90, 38}, Fit {"TurnedEnlarged", 30, 20, 6, 96, 54, 80},
        // Stood upright at its own size, on whole pixels (a phone's picture decoded to fit the
        // frame): its pixels as they are.
        Fit {"TurnedRightAtItsSize", 36, 64, 6, 96, 36, 80},
        Fit {"TurnedLeftAtItsSize", 36, 64, 8, 96, 36, 80},
        Fit {"MirroredDiagonalAtItsSize", 35, 61, 5, 97, 35, 80},
        Fit {"MirroredOtherDiagonalAtItsSize", 35, 61, 7, 97, 35, 80}),
    [](const testing::TestParamInfo<Fit>& i) { return std::string(i.param.name); });

// Stripes a pixel wide, reduced by more than three: the tent averages them to grey where the
// general sampler's bilinear taps pick stripes (aliasing).
TEST(PlacedFit, AReductionDoesNotAlias)
{
    const Image stripes = bgraImage(330, 40, [](int x, int) {
        const std::uint8_t v = x % 2 ? 255 : 0;
        return Rgba8 {v, v, v, 255};
    });
    const auto farthestFromGrey = [&](const AffineTransform& t) {
        const PixelGrid g
            = renderGrid(stripes.clampedToExtent().transformed(t).cropped({0, 0, 99, 40}), {0, 0, 99, 40});
        float worst = 0;
        for (const Pixel& p : g.px)
            worst = std::max(worst, std::abs(p.g - 0.5f));
        return worst;
    };
    EXPECT_LT(farthestFromGrey(AffineTransform::scale(0.3, 1)), 0.1f);
    EXPECT_GT(farthestFromGrey(AffineTransform::scale(0.3, 1).rotatedBy(1e-10)), 0.3f);
}

// A flat picture stays exactly flat however it is reduced or turned.
TEST(PlacedFit, AFlatPictureStaysFlat)
{
    const Image flat = bgraImage(123, 67, [](int, int) { return Rgba8 {200, 100, 50, 255}; });
    for (const int orientation : {1, 6, 7}) {
        const PixelGrid g = renderGrid(fittedInto(flat, orientation, 40, 23, false), {0, 0, 40, 23});
        for (const Pixel& p : g.px)
            if (p.a > 0) {
                EXPECT_NEAR(p.r, 200 / 255.0f, 1e-6f) << orientation;
                EXPECT_NEAR(p.b, 50 / 255.0f, 1e-6f) << orientation;
            }
    }
}

// A picture reduced without repeating its edges (a squeeze, a picture-in-picture) keeps every
// output pixel it wholly covers opaque, up to its edge, and a pixel it half covers half opaque;
// nothing beyond it is drawn.
TEST(PlacedFit, AReducedPictureIsOpaqueUpToItsEdges)
{
    const Image white = bgraImage(160, 90, [](int, int) { return Rgba8 {255, 255, 255, 255}; });
    struct Case {
        double scale, dx;
        int inside0, inside1; // output columns wholly covered
        int half; // a column half covered, or -1
    };
    for (const Case c :
        {Case {0.5, 20, 20, 100, -1}, Case {0.25, 7, 7, 47, -1}, Case {0.5, 20.5, 21, 100, 20}}) {
        const PixelRect rect {0, 0, 120, 90};
        const PixelGrid g
            = renderGrid(white.transformed(AffineTransform::scale(c.scale, 1).translatedBy(c.dx, 0)), rect);
        for (int x = 0; x < rect.width; ++x) {
            const float a = g.at(x, 40).a;
            if (x >= c.inside0 && x < c.inside1) {
                EXPECT_NEAR(a, 1, 1e-5f) << c.scale << " at " << x;
            } else if (x == c.half) {
                EXPECT_NEAR(a, 0.5f, 1e-5f) << c.scale << " at " << x;
            } else if (x < c.inside0 - 1 || x > c.inside1) {
                EXPECT_EQ(a, 0) << c.scale << " at " << x;
            }
        }
    }
}

} // namespace

} // namespace tx::test
