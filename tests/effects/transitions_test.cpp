#include "effect_test_support.h"

#include "effects/transitions.h"

#include <string>

namespace tx::test {

namespace {
constexpr RenderSize kTransitionSize {320, 180};
const PixelRect kTransitionFrame {0, 0, 320, 180};

Image outgoing()
{
    return bgraImage(320, 180, [](int x, int y) {
        return Rgba8 {std::uint8_t(150 + x / 4), std::uint8_t(40 + y / 4), 30, 255};
    });
}
Image incoming()
{
    return bgraImage(320, 180, [](int x, int y) {
        return Rgba8 {20, std::uint8_t(60 + x / 8), std::uint8_t(120 + y / 2), 255};
    });
}
Image flat(const ImageColor& c)
{
    return Image::color(c).cropped({0, 0, 320, 180});
}

Image run(std::string_view id, double p, TransitionParams params = {}, const Image& from = outgoing(),
    const Image& to = incoming())
{
    const TransitionEngine* e = Transitions::find(id);
    EXPECT_NE(e, nullptr) << id;
    return e ? e->render(from, to, p, kTransitionSize, params).cropped({0, 0, 320, 180}) : Image();
}

Pixel at(const Image& i, int x, int y)
{
    return pixelAt(i, x, y);
}

void expectColour(const Pixel& p, float r, float g, float b, float tol = 1e-4f)
{
    EXPECT_NEAR(p.r, r, tol);
    EXPECT_NEAR(p.g, g, tol);
    EXPECT_NEAR(p.b, b, tol);
}
} // namespace

TEST(Transitions, CatalogueOrderNamesAndLookup)
{
    const std::vector<std::pair<std::string, std::string>> expected {{"dissolve", "Cross Dissolve"},
        {"dip", "dip"}, {"wipe", "Wipe"}, {"push", "Push"}, {"slide", "Slide In"}, {"whip", "Whip Pan"},
        {"zoom", "Zoom Through"}, {"spin", "Spin"}, {"blurdissolve", "Blur Dissolve"}, {"flash", "Flash"},
        {"glitchcut", "Glitch Cut"}, {"iris", "Iris"}, {"luma", "Luma Fade"}, {"bars", "Bars"},
        {"copymachine", "Scan Line"}, {"ripple", "Ripple"}, {"mod", "Kaleido Swirl"},
        {"pagecurl", "Page Curl"}, {"disintegrate", "Disintegrate"}, {"accordion", "Accordion"},
        {"pixelate", "Pixel Dissolve"}, {"lightleak", "Light Leak"}, {"cube", "Squeeze"}};
    const auto& engines = Transitions::engines();
    ASSERT_EQ(engines.size(), expected.size());
    for (std::size_t i = 0; i < engines.size(); ++i) {
        EXPECT_EQ(engines[i].id, expected[i].first);
        EXPECT_EQ(engines[i].name, expected[i].second);
        EXPECT_EQ(Transitions::find(engines[i].id), &engines[i]);
    }
    EXPECT_EQ(Transitions::byID().size(), 23u);
    EXPECT_EQ(Transitions::find("Cross Dissolve"), nullptr);
}

class TransitionEnds : public testing::TestWithParam<std::string> { };

// Every engine starts on the outgoing picture and lands on the incoming one. Luma leaves its start
// as designed: it already shows the brightest parts of the incoming picture at p 0 (its mask is
// 2L − 1.4).
TEST_P(TransitionEnds, StartOnTheOutgoingAndLandOnTheIncomingPicture)
{
    const std::string id = GetParam();
    if (id != "luma") {
        EXPECT_LT(maxDifference(run(id, 0), outgoing(), kTransitionFrame), 1e-4) << id;
    }
    EXPECT_LT(maxDifference(run(id, 1), incoming(), kTransitionFrame), 1e-4) << id;
    // A transparent outgoing picture brings the clip in over transparency.
    const Image clear = Image::empty();
    EXPECT_LT(pixelAt(run(id, 0.0001, {}, clear), 5, 5).a, id == "luma" ? 1.01f : 0.01f);
    EXPECT_NEAR(pixelAt(run(id, 1, {}, clear), 160, 90).a, 1, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(All, TransitionEnds, testing::ValuesIn([] {
    std::vector<std::string> ids;
    for (const auto& e : Transitions::engines())
        ids.push_back(e.id);
    return ids;
}()),
    [](const testing::TestParamInfo<std::string>& i) { return i.param; });

TEST(Transitions, DissolveIsExactAtBothEndsAndHalfWayMixes)
{
    EXPECT_EQ(maxDifference(run("dissolve", 0), outgoing(), kTransitionFrame), 0);
    EXPECT_EQ(maxDifference(run("dissolve", 1), incoming(), kTransitionFrame), 0);
    const Pixel a = at(outgoing(), 30, 40), b = at(incoming(), 30, 40), m = at(run("dissolve", 0.5), 30, 40);
    expectColour(m, (a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2, 1e-6f);
}

TEST(Transitions, DipPassesThroughItsColourAtTheMiddle)
{
    for (const Pixel& p : renderGrid(run("dip", 0.5), kTransitionFrame).px)
        ASSERT_EQ(p, (Pixel {0, 0, 0, 1}));
    expectColour(at(run("dip", 0.5, {{"r", 0.8}}), 100, 100), 0.8f, 0, 0, 1e-6f);
}

TEST(Transitions, WipeAtTheMiddleHasTheIncomingPictureBehindTheEdge)
{
    const Image w = run("wipe", 0.5, {{"angle", 0}});
    EXPECT_EQ(at(w, 20, 90), at(incoming(), 20, 90));
    EXPECT_EQ(at(w, 300, 90), at(outgoing(), 300, 90));
    // The edge is the frame centre: half-way through the 80-pixel ramp.
    const Pixel mid = at(w, 160, 90), a = at(outgoing(), 160, 90), b = at(incoming(), 160, 90);
    EXPECT_NEAR(mid.r, (a.r + b.r) / 2, 0.02);
    // Going up (90), the incoming picture is at the bottom.
    const Image up = run("wipe", 0.5, {{"angle", 90}, {"soft", 2}});
    EXPECT_EQ(at(up, 100, 10), at(incoming(), 100, 10));
    EXPECT_EQ(at(up, 100, 170), at(outgoing(), 100, 170));
}

TEST(Transitions, PushAndSlideUpwardBringTheIncomingPictureFromBelow)
{
    const auto near = [](const Pixel& a, const Pixel& b) {
        return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)})
            < 1e-5f;
    };
    for (const char* id : {"push", "slide"}) {
        const Image m = run(id, 0.1, {{"angle", 90}});
        // E(0.1) = 0.5: the incoming picture fills the bottom half, its top row at the middle.
        EXPECT_TRUE(near(at(m, 100, 10), at(incoming(), 100, 100))) << id;
        EXPECT_EQ(maxDifference(run(id, 1, {{"angle", 90}}), incoming(), kTransitionFrame), 0) << id;
    }
    // The push moves the outgoing picture along; the slide leaves it in place.
    EXPECT_TRUE(near(at(run("slide", 0.1, {{"angle", 90}}), 100, 150), at(outgoing(), 100, 150)));
    EXPECT_TRUE(near(at(run("push", 0.1, {{"angle", 90}}), 100, 150), at(outgoing(), 100, 60)));
}

TEST(Transitions, BlurStepsAreSkippedBelowSigmaThreeTenths)
{
    // Peak 30 px: B(p)·30 < 0.3 for p < 0.0032.
    const double p = 0.003, s = p * p * (3 - 2 * p);
    const Image plain = tf("CIDissolveTransition", outgoing(), incoming(), s);
    EXPECT_EQ(maxDifference(run("blurdissolve", p), plain, kTransitionFrame), 0);
    EXPECT_GT(maxDifference(run("blurdissolve", 0.02),
                  tf("CIDissolveTransition", outgoing(), incoming(), 0.0012), kTransitionFrame),
        1e-3);
}

TEST(Transitions, FlashIsWhiteAtTheMiddle)
{
    for (const double k : {2.0, 2.5, 4.0})
        for (const Pixel& p : renderGrid(run("flash", 0.5, {{"k", k}}), kTransitionFrame).px)
            ASSERT_GE(std::min({p.r, p.g, p.b}), 1.0f) << k;
}

TEST(Transitions, GlitchCutSwitchesAtTheMiddleAndIsPlainAtTheEnds)
{
    EXPECT_LT(maxDifference(run("glitchcut", 0), outgoing(), kTransitionFrame), 1e-6);
    // Warm outgoing, cool incoming: most of the frame tells which side of the cut it is on.
    const auto warmShare = [](const Image& i) {
        const PixelGrid g = renderGrid(i, kTransitionFrame);
        return double(std::count_if(g.px.begin(), g.px.end(), [](const Pixel& p) { return p.r > p.b; }))
            / double(g.px.size());
    };
    EXPECT_GT(warmShare(run("glitchcut", 0.49)), 0.7);
    EXPECT_LT(warmShare(run("glitchcut", 0.51)), 0.3);
}

TEST(Transitions, IrisOpensFromItsCentre)
{
    const Image centred = run("iris", 0.3);
    EXPECT_EQ(at(centred, 160, 90), at(incoming(), 160, 90));
    EXPECT_EQ(at(centred, 2, 2), at(outgoing(), 2, 2));
    const Image corner = run("iris", 0.3, {{"x", 0}, {"y", 0}});
    EXPECT_EQ(at(corner, 2, 2), at(incoming(), 2, 2));
    EXPECT_EQ(at(corner, 317, 177), at(outgoing(), 317, 177));
    // Closing: the outgoing picture stays inside a shrinking circle.
    const Image closing = run("iris", 0.7, {{"out", 1}});
    EXPECT_EQ(at(closing, 160, 90), at(outgoing(), 160, 90));
    EXPECT_EQ(at(closing, 2, 2), at(incoming(), 2, 2));
    EXPECT_LT(maxDifference(run("iris", 0, {{"out", 1}}), outgoing(), kTransitionFrame), 1e-6);
    EXPECT_LT(maxDifference(run("iris", 1, {{"out", 1}}), incoming(), kTransitionFrame), 1e-6);
}

TEST(Transitions, IrisOpensPastTheFarthestCornerWhateverItsRimAndCentre)
{
    // On this frame 0.6 of the diagonal (220 px) is short of the corners plus a wide rim or of the
    // far corner of an iris centred on another one.
    for (const TransitionParams& q : {TransitionParams {{"soft", 160}}, TransitionParams {{"x", 0}, {"y", 0}},
             TransitionParams {{"x", 1}, {"y", 0.2}, {"soft", 60}}}) {
        EXPECT_LT(maxDifference(run("iris", 1, q), incoming(), kTransitionFrame), 1e-6);
        TransitionParams closing = q;
        closing["out"] = 1;
        EXPECT_LT(maxDifference(run("iris", 0, closing), outgoing(), kTransitionFrame), 1e-6);
    }
    // The wide rim still grows from the centre: the centre comes in first, the corners last.
    const Image soft = run("iris", 0.4, {{"soft", 160}});
    EXPECT_LT(maxDifference(soft, incoming(), {160, 90, 1, 1}), 0.01);
    EXPECT_EQ(at(soft, 2, 2), at(outgoing(), 2, 2));
}

TEST(Transitions, LumaShowsBrightPartsFirstUnlessInverted)
{
    // Incoming: dark on the left, bright on the right.
    const Image ramp = bgraImage(320, 180, [](int x, int) {
        const auto v = std::uint8_t(x * 255 / 319);
        return Rgba8 {v, v, v, 255};
    });
    const Image from = flat({1, 0, 0, 1});
    const Image plain = run("luma", 0.4, {}, from, ramp),
                inverted = run("luma", 0.4, {{"inv", 1}}, from, ramp);
    EXPECT_EQ(at(plain, 318, 50), at(ramp, 318, 50));
    EXPECT_EQ(at(plain, 1, 50), at(from, 1, 50));
    EXPECT_EQ(at(inverted, 1, 50), at(ramp, 1, 50));
    EXPECT_EQ(at(inverted, 318, 50), at(from, 318, 50));
    EXPECT_EQ(maxDifference(run("luma", 0.4, {{"inv", 0}}, from, ramp), plain, kTransitionFrame), 0);
    // Both orders run from the outgoing picture to the incoming one; at p 0 dark first shows only
    // the darkest parts (L < 0.3) in part.
    for (const double inv : {0.0, 1.0}) {
        EXPECT_EQ(maxDifference(run("luma", 1, {{"inv", inv}}, from, ramp), ramp, kTransitionFrame), 0)
            << inv;
        EXPECT_EQ(at(run("luma", 0, {{"inv", inv}}, from, ramp), 160, 50), at(from, 160, 50)) << inv;
    }
    EXPECT_LT(at(run("luma", 0, {{"inv", 1}}, from, ramp), 1, 50).r, 0.5f);
    EXPECT_EQ(at(run("luma", 0, {{"inv", 1}}, from, ramp), 120, 50), at(from, 120, 50));
    // At p 0 the mask is 2L − 1.4: above 0 only where L > 0.7.
    EXPECT_GT(at(run("luma", 0, {}, from, ramp), 318, 50).g, 0.5f);
    EXPECT_EQ(at(run("luma", 0, {}, from, ramp), 200, 50), at(from, 200, 50));
}

TEST(Transitions, PixelDissolveBuildsItsCellsRightAfterTheStart)
{
    // Cells of 2 + 80 B(p) px: 4.5 px at p 0.01; within 0.2 % of the ends none, the plain dissolve.
    const auto dissolve
        = [](double p) { return tf("CIDissolveTransition", outgoing(), incoming(), p * p * (3 - 2 * p)); };
    EXPECT_GT(maxDifference(run("pixelate", 0.01), dissolve(0.01), kTransitionFrame), 1e-3);
    EXPECT_EQ(maxDifference(run("pixelate", 0.001), dissolve(0.001), kTransitionFrame), 0);
    EXPECT_EQ(maxDifference(run("pixelate", 0.999), dissolve(0.999), kTransitionFrame), 0);
}

TEST(Transitions, LightLeakColours)
{
    const Image black = flat(ImageColor::black());
    struct Case {
        double h;
        float r, g, b;
    };
    for (const Case c :
        {Case {190, 0.4f, 0.9f, 1.0f}, Case {320, 1.0f, 0.3f, 0.7f}, Case {28, 1, 0.69f, 0.2f}}) {
        // At p 0.5 the glow is centred at (0.5 w, 0.6 h) with strength 1.4.
        const Pixel p = at(run("lightleak", 0.5, {{"h", c.h}}, black, black), 160, 108);
        expectColour(p, 1.4f * c.r, 1.4f * c.g, 1.4f * c.b, 0.03f);
    }
}

TEST(Transitions, SqueezeDarkensOnlyInItsHorizontalForm)
{
    const Image white = flat(ImageColor::white());
    const Pixel h = at(run("cube", 0.5, {}, white, white), 100, 90);
    const Pixel v = at(run("cube", 0.5, {{"v", 1}}, white, white), 100, 90);
    EXPECT_NEAR(h.r, std::pow(2.0f, -0.6f), 1e-3);
    EXPECT_NEAR(v.r, 1, 1e-3);
    // Horizontal: the incoming picture fills the left half at the middle; vertical: the bottom.
    const Image from = flat({1, 0, 0, 1}), to = flat({0, 0, 1, 1});
    EXPECT_GT(at(run("cube", 0.5, {}, from, to), 60, 90).b, 0.5f);
    EXPECT_GT(at(run("cube", 0.5, {}, from, to), 260, 90).r, 0.5f);
    EXPECT_GT(at(run("cube", 0.5, {{"v", 1}}, from, to), 160, 20).b, 0.5f);
    EXPECT_GT(at(run("cube", 0.5, {{"v", 1}}, from, to), 160, 160).r, 0.5f);
}

TEST(Transitions, SpinTurnsBothWaysAndLandsUpright)
{
    const Image cw = run("spin", 0.5), ccw = run("spin", 0.5, {{"dir", -1}});
    EXPECT_GT(maxDifference(cw, ccw, kTransitionFrame), 0.05);
    EXPECT_LT(maxDifference(run("spin", 1, {{"dir", -1}}), incoming(), kTransitionFrame), 1e-4);
}

TEST(Transitions, WhipHasNoBlurAtItsEnds)
{
    EXPECT_LT(maxDifference(run("whip", 0), outgoing(), kTransitionFrame), 1e-5);
    EXPECT_LT(maxDifference(run("whip", 1), incoming(), kTransitionFrame), 1e-5);
}

TEST(Transitions, AMissingFilterCutsHardAtTheMiddle)
{
    const auto lenient = test::lenientFilterNames();
    const Image a = outgoing(), b = incoming();
    EXPECT_TRUE(tf("CINoSuchTransition", a, b, 0.49).sameRecipe(a));
    EXPECT_TRUE(tf("CINoSuchTransition", a, b, 0.5).sameRecipe(b));
    // A filter without output gives the incoming picture.
    EXPECT_TRUE(tf("CIDisintegrateWithMaskTransition", a, b, 0.3).sameRecipe(b));
}

TEST(Transitions, MaskedShowsTheImageWhereTheMaskIsWhite)
{
    const Image mask
        = flat(ImageColor::white()).cropped({0, 0, 160, 180}).compositedOver(flat(ImageColor::black()));
    const Image m = masked(outgoing(), incoming(), mask);
    EXPECT_EQ(at(m, 10, 10), at(incoming(), 10, 10));
    EXPECT_EQ(at(m, 300, 10), at(outgoing(), 300, 10));
}

} // namespace tx::test
