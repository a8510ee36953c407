#include "image_test_support.h"
#include "platform/image/coverage_cache.h"
#include "platform/image/filter.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace tx::test {

namespace {

constexpr int kW = 64, kH = 36;
const ImageRect kCoverFrame {0, 0, kW, kH};
const PixelRect kPixels {0, 0, kW, kH};

// Opaque, every pixel different, so that a shifted or misread mask shows.
Image picture()
{
    return bgraImage(kW, kH, [](int x, int y) {
        return Rgba8 {std::uint8_t(x * 4), std::uint8_t(y * 7), std::uint8_t(255 - 3 * (x + y)), 255};
    });
}

// A disc of radius r at (cx, cy) with a half-pixel rim, blurred by `feather`: the costly part of a
// clip's mask.
Image softDisc(double cx, double cy, double r, double feather)
{
    const Image disc = Filter::apply("CIRadialGradient",
        {{"inputCenter", ImageVector {cx, cy}}, {"inputRadius0", r - 0.5}, {"inputRadius1", r},
            {"inputColor0", ImageColor::white()}, {"inputColor1", ImageColor::clear()}})
                           .cropped({cx - r - 1, cy - r - 1, 2 * r + 2, 2 * r + 2});
    return feather > 0.5 ? disc.applyingGaussianBlur(feather) : disc;
}

// The same disc on black over the frame, inverted: a mask that covers the frame.
Image invertedDisc(double cx, double cy, double r, double feather)
{
    return softDisc(cx, cy, r, 0)
        .compositedOver(Image::color(ImageColor::black()))
        .cropped(kCoverFrame)
        .clampedToExtent()
        .applyingGaussianBlur(feather)
        .cropped(kCoverFrame)
        .applyingFilter("CIColorInvert");
}

Image blendWithMask(const Image& image, const Image& mask, const Image& background)
{
    FilterParams p {{"inputImage", image}, {"inputMaskImage", mask}};
    if (!background.isNull())
        p.set("inputBackgroundImage", background);
    return Filter::apply("CIBlendWithMask", p);
}

std::string discKey(double cx)
{
    std::string k = "disc";
    appendKey(k, cx);
    return k;
}

void expectSamePixels(const Image& got, const Image& want, const PixelRect& rect = kPixels)
{
    const std::vector<Pixel> a = ImageRenderer().renderPixels(got, rect);
    const std::vector<Pixel> b = ImageRenderer().renderPixels(want, rect);
    int differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        differing += a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b || a[i].a != b[i].a;
    EXPECT_EQ(differing, 0);
}

struct KeptCase {
    const char* name;
    Image (*mask)();
    bool background;
    ImageRect region;
};

const KeptCase kKeptCases[] = {
    {"FeatheredDiscInside", [] { return softDisc(30, 18, 10, 3); }, false, kCoverFrame},
    {"DiscHalfOutsideTheFrame", [] { return softDisc(4, 30, 12, 2.5); }, false, kCoverFrame},
    {"HardDisc", [] { return softDisc(30, 18, 10, 0); }, false, kCoverFrame},
    {"InvertedOverTheFrame", [] { return invertedDisc(40, 20, 9, 2); }, false, kCoverFrame},
    {"OverABackground", [] { return softDisc(30, 18, 10, 3); }, true, kCoverFrame},
    {"InvertedOverABackground", [] { return invertedDisc(40, 20, 9, 2); }, true, kCoverFrame},
    {"ReadOverPartOfTheFrame", [] { return softDisc(30, 18, 12, 4); }, false, {12.5, 6, 30, 20}},
};

class CoverageCacheKeptTest : public testing::TestWithParam<KeptCase> { };

TEST_P(CoverageCacheKeptTest, TheKeptMaskBlendsLikeItsRecipe)
{
    const KeptCase& c = GetParam();
    const Image background
        = c.background ? Image::color(ImageColor {0.1, 0.2, 0.7, 0.5}).cropped(kCoverFrame) : Image();
    const Image mask = c.mask();
    CoverageCache cache;
    const Image want = blendWithMask(picture(), mask, background).cropped(c.region);
    // Twice: the first render computes the mask, the second reads what was kept.
    for (int i = 0; i < 2; ++i)
        expectSamePixels(
            blendWithMask(picture(), cache.kept(mask, c.name, c.region), background).cropped(c.region), want);
    EXPECT_EQ(cache.computeCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Masks, CoverageCacheKeptTest, testing::ValuesIn(kKeptCases),
    [](const testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

TEST(CoverageCacheTest, AMaskIsComputedOncePerKeyAndAgainOnlyForANewOne)
{
    CoverageCache cache;
    // A new recipe for every frame, as the renderer makes them; the key follows the place.
    const auto frame = [&](double cx) {
        const Image m = cache.kept(softDisc(cx, 18, 10, 3), discKey(cx), kCoverFrame);
        return blendWithMask(picture(), m, {});
    };
    expectSamePixels(frame(30), blendWithMask(picture(), softDisc(30, 18, 10, 3), {}));
    expectSamePixels(frame(30), blendWithMask(picture(), softDisc(30, 18, 10, 3), {}));
    EXPECT_EQ(cache.computeCount(), 1u);
    // The mask moved: computed for its new place, never the kept one shown.
    expectSamePixels(frame(31), blendWithMask(picture(), softDisc(31, 18, 10, 3), {}));
    EXPECT_EQ(cache.computeCount(), 2u);
    expectSamePixels(frame(30), blendWithMask(picture(), softDisc(30, 18, 10, 3), {}));
    EXPECT_EQ(cache.computeCount(), 2u);
    EXPECT_EQ(cache.entryCount(), 2u);
    // A picture that is never rendered computes nothing.
    (void)cache.kept(softDisc(20, 18, 10, 3), discKey(20), kCoverFrame);
    EXPECT_EQ(cache.computeCount(), 2u);
    cache.clear();
    EXPECT_EQ(cache.entryCount(), 0u);
    EXPECT_EQ(cache.keptBytes(), 0u);
}

TEST(CoverageCacheTest, TheMasksUsedLongestAgoMakeWayAtTheLimits)
{
    // Room for two whole-frame masks.
    CoverageCache cache(CoverageCache::Limits {std::size_t(2) * kW * kH * sizeof(float), 8});
    const auto render = [&](const char* name, double cx) {
        ImageRenderer().renderPixels(
            blendWithMask(picture(), cache.kept(invertedDisc(cx, 18, 8, 2), name, kCoverFrame), {}), kPixels);
    };
    render("a", 20);
    render("b", 30);
    render("a", 20); // a is now the latest used
    render("c", 40); // b makes way
    EXPECT_EQ(cache.computeCount(), 3u);
    EXPECT_EQ(cache.entryCount(), 2u);
    EXPECT_LE(cache.keptBytes(), std::size_t(2) * kW * kH * sizeof(float));
    render("a", 20);
    EXPECT_EQ(cache.computeCount(), 3u);
    render("b", 30);
    EXPECT_EQ(cache.computeCount(), 4u);

    // A limit on the count of masks as well as on their bytes.
    CoverageCache one(CoverageCache::Limits {std::size_t(1) << 30, 1});
    for (const char* name : {"a", "b", "a"})
        ImageRenderer().renderPixels(
            blendWithMask(picture(), one.kept(invertedDisc(20, 18, 8, 2), name, kCoverFrame), {}), kPixels);
    EXPECT_EQ(one.entryCount(), 1u);
    EXPECT_EQ(one.computeCount(), 3u);

    // A mask that moves keeps only its latest few shapes; other masks keep theirs.
    CoverageCache moving(CoverageCache::Limits {std::size_t(1) << 30, 8, 300, 2});
    const auto place = [&](const char* owner, double cx) {
        ImageRenderer().renderPixels(
            blendWithMask(
                picture(), moving.kept(softDisc(cx, 18, 8, 2), discKey(cx), kCoverFrame, owner), {}),
            kPixels);
    };
    place("still", 10);
    for (const double cx : {20, 21, 22, 23})
        place("moving", cx);
    EXPECT_EQ(moving.entryCount(), 3u);
    place("still", 10);
    place("moving", 23);
    EXPECT_EQ(moving.computeCount(), 5u);
    place("moving", 20);
    EXPECT_EQ(moving.computeCount(), 6u);

    // Masks no frame has asked for lately go, the others stay.
    CoverageCache idle(CoverageCache::Limits {std::size_t(1) << 30, 8, 2});
    const auto ask = [&](const char* name) {
        ImageRenderer().renderPixels(
            blendWithMask(picture(), idle.kept(invertedDisc(20, 18, 8, 2), name, kCoverFrame), {}), kPixels);
    };
    ask("a");
    ask("b");
    for (int frame = 0; frame < 3; ++frame) {
        ask("b");
        idle.frameDrawn();
    }
    EXPECT_EQ(idle.entryCount(), 1u);
    ask("b");
    EXPECT_EQ(idle.computeCount(), 2u);
    for (int frame = 0; frame < 3; ++frame)
        idle.frameDrawn();
    EXPECT_EQ(idle.entryCount(), 0u);
    EXPECT_EQ(idle.keptBytes(), 0u);
}

TEST(CoverageCacheTest, FramesInFlightComputeAMissingMaskOnceAndReadKeptMasksWhileOthersAreDropped)
{
    // Several render threads share one cache, as the frames in flight of a compositor do. First
    // all at once on one new mask: it is computed once between them. Then on three masks taking
    // turns with room for one, so that masks are dropped while other frames read them: every
    // frame still shows its own mask.
    struct Mask {
        std::string key;
        Image recipe;
        std::vector<Pixel> want;
    };
    std::vector<Mask> masks;
    for (const double cx : {20.0, 32.0, 44.0}) {
        const Image m = softDisc(cx, 18, 9, 2.5);
        masks.push_back(
            {discKey(cx), m, ImageRenderer().renderPixels(blendWithMask(picture(), m, {}), kPixels)});
    }
    const auto same = [](const std::vector<Pixel>& a, const std::vector<Pixel>& b) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b || a[i].a != b[i].a)
                return false;
        return true;
    };
    const auto renderOn = [&](CoverageCache& cache, int threads, int frames, bool turns) {
        std::atomic<int> wrong {0};
        std::vector<std::thread> pool;
        for (int n = 0; n < threads; ++n)
            pool.emplace_back([&, n] {
                for (int i = 0; i < frames; ++i) {
                    const Mask& m = masks[turns ? std::size_t(i + n) % masks.size() : 0];
                    const std::vector<Pixel> got = ImageRenderer().renderPixels(
                        blendWithMask(picture(), cache.kept(m.recipe, m.key, kCoverFrame), {}), kPixels);
                    wrong += !same(got, m.want);
                }
            });
        for (std::thread& t : pool)
            t.join();
        return wrong.load();
    };
    CoverageCache shared;
    EXPECT_EQ(renderOn(shared, 4, 3, false), 0);
    EXPECT_EQ(shared.computeCount(), 1u);

    CoverageCache tight(CoverageCache::Limits {std::size_t(kW) * kH * sizeof(float), 1});
    EXPECT_EQ(renderOn(tight, 4, 6, true), 0);
    EXPECT_LE(tight.entryCount(), 1u);
}

} // namespace

} // namespace tx::test
