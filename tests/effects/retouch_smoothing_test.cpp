// The skin smoothing taken on a half-size copy against the full-resolution kernel it stands in for,
// on a generated face: shaded skin with fine grain, a hard shadow edge across the cheek, dark
// blemish dots, and eyes, brows and lips that the mask cuts out.
#include "effect_test_support.h"
#include "effects/retouch.h"
#include "effects/retouch_kernels.h"

#include <cstdint>

namespace tx::test {

namespace {

constexpr int kW = 420, kH = 460;

// Repeatable grain in [−1, 1] for pixel (x, y).
float grain(int x, int y)
{
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float(h ^ (h >> 16)) / 2147483648.0f - 1;
}

std::uint8_t byte(double v)
{
    return std::uint8_t(std::clamp(v, 0.0, 1.0) * 255 + 0.5);
}

// A face 320 px wide (y up): skin lit from the upper left with blotches 16 px across and a little
// grain, a shadow left of x = 150, four dark dots.
Image facePicture()
{
    return bgraImage(kW, kH, [](int x, int y) {
        const double dx = (x - 210) / 160.0, dy = (y - 230) / 210.0;
        if (dx * dx + dy * dy >= 1)
            return Rgba8 {
                byte(0.12 + x / 1400.0), byte(0.16 + y / 1600.0), byte(0.3 + (x + y) / 4000.0), 255};
        double shade = 0.92 - 0.08 * dx + 0.06 * dy - 0.1 * (dx * dx + dy * dy);
        if (x < 150)
            shade *= 0.78;
        shade += 0.035 * std::sin(x * 0.39 + 0.3 * y) * std::sin(y * 0.41 - 0.2 * x);
        double r = 0.9 * shade, g = 0.66 * shade, b = 0.54 * shade;
        for (const auto& [cx, cy] : {std::pair {180, 200}, {250, 170}, {232, 262}, {160, 300}})
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 6) {
                r *= 0.82;
                g *= 0.7;
                b *= 0.72;
            }
        const double n = 0.006 * grain(x, y);
        return Rgba8 {byte(r + n), byte(g + n), byte(b + n), 255};
    });
}

// The face as a decoded video frame comes: bytes said to be opaque, which lets the half-size passes
// know so without looking.
Image faceFrame()
{
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t(kW) * kH * 4);
    ImageRenderer().render(facePicture(), {0, 0, kW, kH}, bytes->data(), kW * 4);
    return Image::fromBgra(
        std::shared_ptr<const void>(bytes, bytes->data()), bytes->data(), kW, kH, kW * 4, true);
}

// The face with its rows from 250 up at 0.6 alpha: bands below them opaque, those above and across
// not.
Image partlyTransparentFace()
{
    const PixelGrid opaque = renderGrid(facePicture(), {0, 0, kW, kH});
    return bgraImage(kW, kH, [&opaque](int x, int y) {
        const Pixel& p = opaque.at(x, y);
        const double a = y < 250 ? 1.0 : 0.6;
        return Rgba8 {byte(p.r * a), byte(p.g * a), byte(p.b * a), byte(a)};
    });
}

Points oval(double cx, double cy, double rx, double ry, int n)
{
    Points p;
    for (int i = 0; i < n; ++i)
        p.push_back({cx + rx * std::cos(2 * M_PI * i / n), cy + ry * std::sin(2 * M_PI * i / n)});
    return p;
}

RTFace faceOnPicture()
{
    RTFace f;
    f.box = {50, 20, 320, 420};
    for (int i = 0; i <= 16; ++i) {
        const double a = M_PI + i * M_PI / 16;
        f.contour.push_back({210 + 160 * std::cos(a), 260 + 230 * std::sin(a)});
    }
    f.leftEye = oval(150, 300, 30, 12, 8);
    f.rightEye = oval(270, 300, 30, 12, 8);
    f.leftBrow = {{115, 335}, {185, 345}};
    f.rightBrow = {{235, 345}, {305, 335}};
    f.outerLips = oval(210, 110, 60, 22, 12);
    f.innerLips = oval(210, 110, 42, 8, 8);
    return f;
}

struct Difference {
    float largest = 0; // of any channel
    double mean = 0; // over every channel of every pixel
    double share = 0; // of pixels with a channel more than 1/255 apart
};
Difference compare(const Image& a, const Image& b, const PixelRect& r)
{
    const PixelGrid ga = renderGrid(a, r), gb = renderGrid(b, r);
    Difference d;
    double sum = 0;
    std::size_t apart = 0;
    for (std::size_t i = 0; i < ga.px.size(); ++i) {
        const Pixel& p = ga.px[i];
        const Pixel& q = gb.px[i];
        const float e[]
            = {std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)};
        const float worst = *std::max_element(std::begin(e), std::end(e));
        d.largest = std::max(d.largest, worst);
        sum += e[0] + e[1] + e[2] + e[3];
        apart += worst > 1.0f / 255;
    }
    d.mean = sum / (4.0 * double(ga.px.size()));
    d.share = double(apart) / double(ga.px.size());
    return d;
}

Image skinAtFullResolution(
    const Image& in, const std::vector<RTFace>& faces, double amt, double tex, double blem)
{
    const auto full = test::retouchAtFullResolution();
    return Retouch::skin(in, faces, amt, tex, blem);
}

// The tolerance: no channel of any pixel more than 3/255 from the full kernel's result, a mean
// difference below 0.1/255, and under 1 % of the pixels more than 1/255 apart.
TEST(RetouchSmoothing, HalfSizeSmoothingStaysWithinToleranceOfTheFullKernel)
{
    const Image in = facePicture();
    const std::vector<RTFace> faces {faceOnPicture()};
    struct Case {
        double amt, tex, blem; // radius (0.03 amt + 0.012) × the face's 320 px: 6.2 … 13.4 px
    };
    for (const Case& c : {Case {0.5, 0.5, 0.4}, Case {1.0, 0.3, 0.9}, Case {0.25, 0.8, 1.0}}) {
        SCOPED_TRACE(testing::Message() << "amt " << c.amt << " tex " << c.tex << " blem " << c.blem);
        const Image reference = skinAtFullResolution(in, faces, c.amt, c.tex, c.blem);
        const Image half = Retouch::skin(in, faces, c.amt, c.tex, c.blem);
        const PixelRect all {0, 0, kW, kH};
        EXPECT_GT(compare(reference, in, all).largest, 4.0f / 255); // the smoothing shows
        const Difference d = compare(half, reference, all);
        EXPECT_GT(d.largest, 0.0f); // the half-size copy was used
        EXPECT_LE(d.largest, 3.0f / 255);
        EXPECT_LT(d.mean, 0.1 / 255);
        EXPECT_LT(d.share, 0.01);
    }
}

// The same face framed well inside a larger picture, so that nothing the smoothing reads lies beyond
// the picture (the blemish pass is then taken as the smoothing reads each pixel): the same tolerance.
TEST(RetouchSmoothing, AFaceWellInsideThePictureStaysWithinToleranceOfTheFullKernel)
{
    constexpr int kMargin = 70;
    const PixelGrid face = renderGrid(facePicture(), {0, 0, kW, kH});
    const Image in = bgraImage(kW + 2 * kMargin, kH + 2 * kMargin, [&face](int x, int y) {
        const int fx = std::clamp(x - kMargin, 0, kW - 1), fy = std::clamp(y - kMargin, 0, kH - 1);
        const Pixel& p = face.at(fx, fy);
        return Rgba8 {byte(p.r), byte(p.g), byte(p.b), 255};
    });
    RTFace f = faceOnPicture();
    for (Points* points :
        {&f.contour, &f.leftEye, &f.rightEye, &f.leftBrow, &f.rightBrow, &f.outerLips, &f.innerLips})
        for (ImagePoint& p : *points)
            p = {p.x + kMargin, p.y + kMargin};
    f.box = {f.box.x + kMargin, f.box.y + kMargin, f.box.width, f.box.height};
    const std::vector<RTFace> faces {f};
    const PixelRect all {0, 0, kW + 2 * kMargin, kH + 2 * kMargin};
    for (const double blem : {0.4, 1.0}) {
        SCOPED_TRACE(blem);
        const Image reference = skinAtFullResolution(in, faces, 0.5, 0.5, blem);
        const Image half = Retouch::skin(in, faces, 0.5, 0.5, blem);
        EXPECT_GT(compare(reference, in, all).largest, 4.0f / 255);
        const Difference d = compare(half, reference, all);
        EXPECT_GT(d.largest, 0.0f);
        EXPECT_LE(d.largest, 3.0f / 255);
        EXPECT_LT(d.mean, 0.1 / 255);
        EXPECT_LT(d.share, 0.01);
    }
}

// The kernel alone, mask and all: closed pixels keep the input exactly (beside the open span and in
// a hole within it, whose edge cuts runs of eight), open ones stay near the full kernel, and a
// render of a part (odd corners, so not on the half-size copy's 2 × 2 blocks) gives the same pixels
// as the whole.
TEST(RetouchSmoothing, HalfSizeKernelKeepsClosedPixelsAndGivesTheSamePixelsForAnyPart)
{
    const Image in = facePicture().clampedToExtent();
    const ImageRect r {40, 30, 340, 400};
    const Image mask = Image::color({0, 0, 0, 1})
                           .cropped({150, 120, 41, 30})
                           .compositedOver(Image::color({1, 1, 1, 1}).cropped({60, 50, 300, 200}))
                           .compositedOver(Image::color({0, 0, 0, 1}))
                           .cropped(r);
    const double radius = 9.5, sigR = 0.09;
    const Image half = KA::smoothed(in, mask, r, radius, sigR);
    const Image full = [&] {
        const auto fullResolution = test::retouchAtFullResolution();
        return KA::smoothed(in, mask, r, radius, sigR);
    }();
    ASSERT_FALSE(half.isNull());
    const PixelRect whole {40, 30, 340, 400};
    const Difference d = compare(half, full, whole);
    EXPECT_LT(d.largest, 4.0f / 255);
    EXPECT_LT(d.mean, 0.1 / 255);

    const PixelGrid g = renderGrid(half, whole), source = renderGrid(in, whole);
    for (const auto& [x, y] : {std::pair {45, 40}, {59, 100}, {360, 260}, {200, 251}, {200, 420}, {150, 135},
             {151, 135}, {190, 149}}) {
        EXPECT_EQ(g.at(x, y).r, source.at(x, y).r) << x << "," << y;
        EXPECT_EQ(g.at(x, y).b, source.at(x, y).b) << x << "," << y;
    }
    for (const PixelRect& part : {PixelRect {101, 77, 91, 63}, PixelRect {59, 49, 3, 201}}) {
        const PixelGrid p = renderGrid(half, part);
        for (int y = part.y; y < part.maxY(); ++y)
            for (int x = part.x; x < part.maxX(); ++x) {
                ASSERT_EQ(p.at(x, y).r, g.at(x, y).r) << x << "," << y;
                ASSERT_EQ(p.at(x, y).g, g.at(x, y).g) << x << "," << y;
                ASSERT_EQ(p.at(x, y).b, g.at(x, y).b) << x << "," << y;
            }
    }
}

// The smoothing that blends as it goes against the same smoothing blended afterwards by the skin
// blend, with the fine blur taken beforehand: the same pixels up to rounding, whether the fine blur
// is taken band by band within the smoothing (narrow sigmas; the colour alone over opaque bands,
// all four channels over bands that are not) or is read as made beforehand (a sigma the image layer
// blurs on a coarser grid).
TEST(RetouchSmoothing, BlendingAsItSmoothsMatchesSmoothingThenBlending)
{
    const Image partly = partlyTransparentFace();
    const ImageRect r {43, 31, 331, 397};
    const Image mask = Image::color({1, 1, 1, 1})
                           .cropped({60, 50, 300, 300})
                           .compositedOver(Image::color({0, 0, 0, 1}))
                           .cropped(r);
    const double radius = 9.5, sigR = 0.09, amt = 0.65, tex = 0.625;
    const int reach = KA::smoothingReach(radius);
    const ImageRect wide = r.insetBy(-reach, -reach);
    for (const Image& picture : {facePicture(), partly}) {
        const Image in = picture.clampedToExtent();
        const Image busy = KA::textureMapHalfSize(in, wide, 2.9, 3.8);
        for (const double sigmaFine : {0.7, 1.14, 4.2}) {
            SCOPED_TRACE(testing::Message() << (picture.sameRecipe(partly) ? "partly transparent" : "opaque")
                                            << ", fine sigma " << sigmaFine);
            const Image once = KA::smoothedAndBlended(in, mask, busy, r, radius, sigR, amt, tex, sigmaFine);
            ASSERT_FALSE(once.isNull());
            const Image twice = KA::skinBlend()->apply(r,
                {in.cropped(r), KA::smoothed(in, mask, r, radius, sigR).cropped(r),
                    KA::gaussianOver(in, wide, sigmaFine), busy, mask},
                {amt, tex});
            const PixelRect all {43, 31, 331, 397};
            EXPECT_GT(compare(once, in, all).largest, 2.0f / 255); // the blend shows
            EXPECT_LT(compare(once, twice, all).largest, 1e-5f);
        }
    }
}

// The smoothing that takes each pixel through the blemish pass as it reads it against the same
// smoothing of the picture cleaned beforehand (blemishPair() over the region it reads): the same
// pixels up to rounding, on the face as a frame known opaque and partly transparent (its fine blur
// then taken of the cleaned pixels premultiplied), with the map and its blur made over the output
// and one run beyond it (the mask is 0 beyond), over a region with odd corners. The pass shows: the
// result differs from the smoothing without it. A fine blur the smoothing does not take band by band
// would be the uncleaned picture's: no result then.
TEST(RetouchSmoothing, CleaningAsItSmoothsMatchesTheBlemishPassBeforehand)
{
    const Image partly = partlyTransparentFace();
    const ImageRect r {67, 53, 289, 341};
    const double radius = 9.5, sigR = 0.09, amt = 0.65, tex = 0.625, blem = 0.9, fw = 320;
    const int reach = KA::smoothingReach(radius);
    const ImageRect wide = r.insetBy(-reach, -reach);
    const Image mask = Image::color({0.85, 0.85, 0.85, 1})
                           .cropped({80, 61, 263, 322})
                           .compositedOver(Image::color({0, 0, 0, 1}))
                           .cropped(wide);
    const PixelRect all {67, 53, 289, 341};
    struct Case {
        const char* what;
        Image picture;
    };
    for (const Case& c :
        {Case {"frame", faceFrame().clampedToExtent()}, Case {"partly transparent", partly}}) {
        SCOPED_TRACE(c.what);
        const Image in = c.picture.clampedToExtent();
        const Image pair = KA::textureMapAndBlur(
            in, r.insetBy(-KA::blendReach(), -KA::blendReach()), 0.009 * fw, 0.012 * fw, 0.012 * fw);
        const Image once = KA::smoothedAndBlended(in, mask, pair, r, radius, sigR, amt, tex, 1.14, blem);
        ASSERT_FALSE(once.isNull());
        const Image cleaned = KA::blemishPair()->apply(wide, {in, pair, mask}, {blem}).materialized();
        const Image twice = KA::smoothedAndBlended(cleaned, mask, pair, r, radius, sigR, amt, tex, 1.14);
        EXPECT_GT(
            maxDifference(once, KA::smoothedAndBlended(in, mask, pair, r, radius, sigR, amt, tex, 1.14), all),
            1.0f / 255);
        EXPECT_LT(maxDifference(once, twice, all), 1e-5f);
        EXPECT_TRUE(KA::smoothedAndBlended(in, mask, pair, r, radius, sigR, amt, tex, 4.2, blem).isNull());
    }
}

// The texture map taken on half-size copies against the exact one, on the shaded and grainy face:
// the map's red (what the blend and the blemish pass read, whose ramps span 0.011 … 0.026) within
// 2.5e-3 everywhere and 2e-4 on average, for faces of 320, 380 and 600 px. A picture that is not
// opaque over what the map reads, or a fine sigma below 2.5, takes the exact passes.
TEST(RetouchSmoothing, HalfSizeTextureMapStaysNearTheExactOne)
{
    const Image face = facePicture().clampedToExtent();
    const PixelRect r {31, 17, 351, 423}; // odd corners: not on the 2 × 2 blocks
    const ImageRect rect {31, 17, 351, 423};
    for (const double fw : {320.0, 380.0, 600.0}) {
        SCOPED_TRACE(fw);
        const double fine = 0.009 * fw, wide = 0.012 * fw;
        const PixelGrid half = renderGrid(KA::textureMapHalfSize(face, rect, fine, wide), r);
        const PixelGrid exact = renderGrid(KA::textureMap(face, rect, fine, wide), r);
        float largest = 0, peak = 0;
        double sum = 0;
        for (std::size_t i = 0; i < half.px.size(); ++i) {
            const float e = std::abs(half.px[i].r - exact.px[i].r);
            largest = std::max(largest, e);
            sum += e;
            peak = std::max(peak, exact.px[i].r);
        }
        EXPECT_GT(peak, 0.02f); // texture to find: the grain, the dots and the shadow edge
        EXPECT_GT(largest, 0.0f); // the half-size copies were used
        EXPECT_LT(largest, 2.5e-3f);
        EXPECT_LT(sum / double(half.px.size()), 2e-4);
        // A part of the map gives the same pixels as the whole.
        const PixelRect part {100, 151, 37, 29};
        const PixelGrid p = renderGrid(KA::textureMapHalfSize(face, rect, fine, wide), part);
        for (int y = part.y; y < part.maxY(); ++y)
            for (int x = part.x; x < part.maxX(); ++x)
                ASSERT_FLOAT_EQ(p.at(x, y).r, half.at(x, y).r) << x << "," << y;
    }
    struct Exact {
        const char* what;
        Image picture;
        double fine;
    };
    for (const Exact& c : {Exact {"not extended", facePicture(), 3.4}, Exact {"narrow", face, 2.2}}) {
        SCOPED_TRACE(c.what);
        const Image half = KA::textureMapHalfSize(c.picture, rect, c.fine, 4.5);
        const Image exact = KA::textureMap(c.picture, rect, c.fine, 4.5);
        EXPECT_EQ(maxDifference(half, exact, r), 0.0f);
    }
}

// The blemish pass's blur taken on a half-size copy against the image layer's Gaussian, on the face:
// no channel more than 1.5/255 apart, 0.15/255 on average, for faces of 320, 380 and 600 px. A
// picture that is not opaque is blurred exactly, and a narrow sigma is the image layer's blur.
TEST(RetouchSmoothing, HalfSizeBlurStaysNearTheGaussian)
{
    const Image face = facePicture().clampedToExtent();
    const PixelRect r {31, 17, 351, 423};
    const ImageRect rect {31, 17, 351, 423};
    for (const double fw : {320.0, 380.0, 600.0}) {
        SCOPED_TRACE(fw);
        const double sigma = 0.012 * fw;
        const Image half = KA::gaussianOverHalfSize(face, rect, sigma);
        const Difference d = compare(half, KA::gaussianOver(face, rect, sigma), r);
        EXPECT_GT(d.largest, 0.0f); // the half-size copy was used
        EXPECT_LT(d.largest, 1.5f / 255);
        EXPECT_LT(d.mean, 0.15 / 255);
        const PixelRect part {100, 151, 37, 29};
        EXPECT_EQ(maxDifference(KA::gaussianOverHalfSize(face, rect, sigma), half, part), 0.0f);
    }
    const Image seeThrough = bgraImage(120, 90, [](int x, int y) {
        return Rgba8 {std::uint8_t(x * 2), std::uint8_t(y * 2), 90, std::uint8_t(x < 60 ? 255 : 128 + y)};
    });
    const ImageRect inside {20, 10, 80, 70};
    EXPECT_LT(maxDifference(KA::gaussianOverHalfSize(seeThrough.clampedToExtent(), inside, 3.8),
                  seeThrough.clampedToExtent().applyingGaussianBlur(3.8).cropped(inside), {20, 10, 80, 70}),
        2e-3);
    EXPECT_EQ(
        maxDifference(KA::gaussianOverHalfSize(face, rect, 3.0), KA::gaussianOver(face, rect, 3.0), r), 0.0f);
}

// The texture map and the blemish pass's blur made side by side in one picture give what each gives
// alone (the blur's colour unpremultiplied), and the blemish pass reading that picture gives the
// pixels it gives reading the two apart: on the face as a frame known opaque, extended, where one
// half-size copy serves both, and on pictures not known opaque (extended or not), where each is
// taken alone and laid beside the other; over a region with odd corners.
TEST(RetouchSmoothing, TextureMapAndBlurSideBySideGiveWhatEachGivesAlone)
{
    const PixelRect r {31, 17, 351, 423};
    const ImageRect rect {31, 17, 351, 423};
    const Image mask = Image::color({0.8, 0.8, 0.8, 1})
                           .cropped({60, 50, 300, 300})
                           .compositedOver(Image::color({0, 0, 0, 1}))
                           .cropped(rect);
    struct Case {
        const char* what;
        Image picture;
    };
    for (const Case& c : {Case {"frame", faceFrame().clampedToExtent()},
             Case {"extended", facePicture().clampedToExtent()}, Case {"not extended", facePicture()}})
        for (const double fw : {320.0, 380.0}) {
            SCOPED_TRACE(testing::Message() << c.what << ", face " << fw);
            const double fine = 0.009 * fw, wide = 0.012 * fw, blur = 0.012 * fw;
            const Image map = KA::textureMapHalfSize(c.picture, rect, fine, wide);
            const Image around = KA::gaussianOverHalfSize(c.picture, rect, blur);
            const Image pair = KA::textureMapAndBlur(c.picture, rect, fine, wide, blur);
            const PixelGrid p = renderGrid(pair, r), m = renderGrid(map, r), b = renderGrid(around, r);
            for (int y = r.y; y < r.maxY(); ++y)
                for (int x = r.x; x < r.maxX(); ++x) {
                    const Pixel &q = p.at(x, y), &a = b.at(x, y);
                    const float inv = a.a > 0 ? 1 / a.a : 1.0f;
                    ASSERT_EQ(q.r, m.at(x, y).r) << x << "," << y;
                    ASSERT_FLOAT_EQ(q.g, a.r * inv) << x << "," << y;
                    ASSERT_FLOAT_EQ(q.b, a.g * inv) << x << "," << y;
                    ASSERT_FLOAT_EQ(q.a, a.b * inv) << x << "," << y;
                }
            const Image cleaned = KA::blemishPair()->apply(rect, {c.picture, pair, mask}, {0.9});
            const Image reference = KA::blemish()->apply(rect, {c.picture, around, map, mask}, {0.9});
            EXPECT_GT(maxDifference(reference, c.picture, r), 1.0f / 255); // the pass shows
            EXPECT_LT(maxDifference(cleaned, reference, r), 1e-6f);
        }
}

// The same face partly transparent (a picture-in-picture layer, say): the half-size blurs fall
// back to the exact ones, and the smoothing blended as it goes stays within the tolerance above of
// the full kernel blended afterwards.
TEST(RetouchSmoothing, PartlyTransparentFaceStaysNearTheFullKernel)
{
    const PixelGrid opaque = renderGrid(facePicture(), {0, 0, kW, kH});
    const Image in = bgraImage(kW, kH, [&opaque](int x, int y) {
        const Pixel& p = opaque.at(x, y);
        const double a = x < 210 ? 1.0 : 0.6;
        return Rgba8 {byte(p.r * a), byte(p.g * a), byte(p.b * a), byte(a)};
    });
    const std::vector<RTFace> faces {faceOnPicture()};
    const Image reference = skinAtFullResolution(in, faces, 0.5, 0.5, 0.4);
    const Image half = Retouch::skin(in, faces, 0.5, 0.5, 0.4);
    const PixelRect all {0, 0, kW, kH};
    EXPECT_GT(compare(reference, in, all).largest, 4.0f / 255);
    const Difference d = compare(half, reference, all);
    EXPECT_LE(d.largest, 3.0f / 255);
    EXPECT_LT(d.mean, 0.1 / 255);
    EXPECT_LT(d.share, 0.01);
}

// The skin smoothing of a picture at 0.6 alpha (a clip with opacity, a PNG) keeps that alpha, on the
// half-size path and the full kernel alike, with and without the blemish pass; an opaque picture
// stays opaque.
TEST(RetouchSmoothing, KeepsThePicturesAlpha)
{
    const PixelGrid opaque = renderGrid(facePicture(), {0, 0, kW, kH});
    const Image seeThrough = bgraImage(kW, kH, [&opaque](int x, int y) {
        const Pixel& p = opaque.at(x, y);
        return Rgba8 {byte(p.r * 0.6), byte(p.g * 0.6), byte(p.b * 0.6), byte(0.6)};
    });
    const std::vector<RTFace> faces {faceOnPicture()};
    const PixelRect all {0, 0, kW, kH};
    struct Case {
        const char* what;
        double blem;
        bool full;
    };
    for (const Image& in : {seeThrough, facePicture()})
        for (const Case& c : {Case {"half size", 0.4, false}, Case {"full kernel", 0.4, true},
                 Case {"no blemish pass", 0, false}}) {
            SCOPED_TRACE(
                testing::Message() << c.what << (in.sameRecipe(seeThrough) ? ", 0.6 alpha" : ", opaque"));
            const Image out = c.full ? skinAtFullResolution(in, faces, 0.8, 0.5, c.blem)
                                     : Retouch::skin(in, faces, 0.8, 0.5, c.blem);
            const PixelGrid g = renderGrid(out, all), source = renderGrid(in, all);
            float alphaOff = 0, colourOff = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const Pixel &p = g.at(x, y), &q = source.at(x, y);
                    alphaOff = std::max(alphaOff, std::abs(p.a - q.a));
                    const float d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
                    colourOff = std::max(colourOff, d);
                }
            EXPECT_LE(alphaOff, 1.0f / 255);
            EXPECT_GT(colourOff, 2.0f / 255); // the smoothing shows
        }
}

// Below six pixels of radius the half-size copy's blocks would be wide against the taps' spacing:
// the full kernel is used, pixel for pixel.
TEST(RetouchSmoothing, NarrowRadiiUseTheFullKernel)
{
    const Image in = facePicture().clampedToExtent();
    const ImageRect r {100, 100, 120, 90};
    const Image mask = Image::color({1, 1, 1, 1}).cropped(r);
    const Image sm = KA::smoothed(in, mask, r, 5.5, 0.09);
    const Image full = KA::bilateral()->apply(r,
        [](int i, const ImageRect& d) { return i == 0 ? d.insetBy(-7.5, -7.5) : d; }, {in, mask},
        {5.5, 0.09});
    EXPECT_EQ(compare(sm, full, {100, 100, 120, 90}).largest, 0.0f);
}

// A pixel that stands apart from the half-size blocks around it (here the columns or rows each side
// of a hard edge) takes the full taps, and so the full kernel's colour, whatever its neighbours
// take: at radii whose rows of taps span three and four vectors of eight floats and at one too wide
// for the AVX2 build's vectors, over a region with odd corners. Along a vertical edge that a block
// straddles, the pixels apart fill most of a run of eight and go side by side; along one between
// blocks, the two pixels apart lie in two runs and go one by one; along a horizontal edge whole runs
// go side by side, the first and last of a row reaching past the region.
TEST(RetouchSmoothing, PixelsApartFromTheirBlocksTakeTheFullKernel)
{
    struct Case {
        const char* what;
        bool across; // the edge runs along a row
        int edge; // the first column (row) past it
    };
    for (const Case& c : {Case {"vertical edge across a block", false, 151},
             Case {"vertical edge between blocks", false, 152}, Case {"horizontal edge", true, 151}}) {
        SCOPED_TRACE(c.what);
        const Image in = bgraImage(kW, kH, [&c](int x, int y) {
            const double grain = 0.03 * std::sin(x * 0.7) * std::sin(y * 0.5);
            return (c.across ? y : x) < c.edge
                ? Rgba8 {byte(0.2 + grain), byte(0.25 + grain), byte(0.3), 255}
                : Rgba8 {byte(0.8 + grain), byte(0.7), byte(0.62 + grain), 255};
        }).clampedToExtent();
        const ImageRect r {101, 61, 131, 203};
        const PixelRect pixels {101, 61, 131, 203};
        const Image mask = Image::color({1, 1, 1, 1}).cropped(r);
        for (const double radius : {9.5, 13.4, 33.0}) {
            SCOPED_TRACE(radius);
            const Image half = KA::smoothed(in, mask, r, radius, 0.09);
            const Image full = [&] {
                const auto fullResolution = test::retouchAtFullResolution();
                return KA::smoothed(in, mask, r, radius, 0.09);
            }();
            const PixelGrid h = renderGrid(half, pixels), f = renderGrid(full, pixels);
            EXPECT_GT(compare(half, full, pixels).largest, 0.0f); // the half-size copy was used
            for (int along = 0; along < (c.across ? pixels.width : pixels.height); ++along)
                for (const int at : {c.edge - 1, c.edge}) {
                    const int x = c.across ? pixels.x + along : at, y = c.across ? at : pixels.y + along;
                    ASSERT_NEAR(h.at(x, y).r, f.at(x, y).r, 1e-5f) << x << "," << y;
                    ASSERT_NEAR(h.at(x, y).g, f.at(x, y).g, 1e-5f) << x << "," << y;
                    ASSERT_NEAR(h.at(x, y).b, f.at(x, y).b, 1e-5f) << x << "," << y;
                }
        }
    }
}

} // namespace

} // namespace tx::test
