#include "model/project_settings.h"
#include "platform/vision/subject_detector.h"
#include "tools/looks/reframe_camera.h"
#include "tools/looks/reframe_shape.h"
#include "tools/looks/reframe_tracking.h"

#include <gtest/gtest.h>

namespace tx::Reframe {

namespace {

ProjectSettings frame(std::int64_t w, std::int64_t h)
{
    ProjectSettings s;
    s.width = w;
    s.height = h;
    return s;
}

// Answers with fixed observations per detector and counts the calls.
class FixedDetector : public SubjectDetector {
public:
    std::vector<SubjectObservation> faceList, peopleList, salientList;
    int peopleCalls = 0;
    std::vector<SubjectObservation> faces(const RgbaBitmap&) override { return faceList; }
    std::vector<SubjectObservation> people(const RgbaBitmap&) override
    {
        ++peopleCalls;
        return peopleList;
    }
    std::vector<SubjectObservation> salientObjects(const RgbaBitmap&) override { return salientList; }
};

Sample sampleAt(double t, std::optional<double> x, bool head = true, std::optional<double> cut = std::nullopt)
{
    Sample s;
    s.t = t;
    if (x)
        s.point = ImagePoint {*x, 0.5};
    s.head = head;
    s.cut = cut;
    return s;
}

Signature flat(int level)
{
    return Signature(144, std::uint8_t(level));
}

} // namespace

TEST(ReframeShapes, SizesFollowTheShorterSideOfTheFrame)
{
    using P = std::pair<int, int>;
    struct Case {
        std::int64_t w, h;
        P vertical, square, portrait, wide;
    };
    const Case cases[] = {
        {1920, 1080, {1080, 1920}, {1080, 1080}, {1080, 1350}, {1920, 1080}},
        {1080, 1920, {1080, 1920}, {1080, 1080}, {1080, 1350}, {1920, 1080}},
        {1366, 768, {768, 1366}, {768, 768}, {768, 960}, {1366, 768}},
        {1000, 1000, {1000, 1778}, {1000, 1000}, {1000, 1250}, {1778, 1000}},
        {720, 480, {480, 854}, {480, 480}, {480, 600}, {854, 480}},
        {1, 1, {2, 4}, {2, 2}, {2, 2}, {4, 2}},
        {2, 2, {2, 4}, {2, 2}, {2, 2}, {4, 2}},
    };
    for (const Case& c : cases) {
        const ProjectSettings s = frame(c.w, c.h);
        EXPECT_EQ(ReframeShape {ReframeShape::vertical}.size(s), c.vertical) << c.w << "x" << c.h;
        EXPECT_EQ(ReframeShape {ReframeShape::square}.size(s), c.square) << c.w << "x" << c.h;
        EXPECT_EQ(ReframeShape {ReframeShape::portrait}.size(s), c.portrait) << c.w << "x" << c.h;
        EXPECT_EQ(ReframeShape {ReframeShape::wide}.size(s), c.wide) << c.w << "x" << c.h;
    }
}

TEST(ReframeShapes, NamesRawValuesAndOptions)
{
    QStringList labels;
    for (const ReframeShape& s : ReframeShape::allCases())
        labels << s.label();
    EXPECT_EQ(labels, QStringList({"Vertical 9:16", "Square 1:1", "Portrait 4:5", "Widescreen 16:9"}));
    EXPECT_EQ(ReframeShape::fromRawValue("portrait")->value, ReframeShape::portrait);
    EXPECT_FALSE(ReframeShape::fromRawValue("Vertical"));
    EXPECT_FALSE(ReframeShape::fromRawValue(""));
    EXPECT_EQ(ReframeOptions::Follow::fromRawValue("calm")->value, ReframeOptions::Follow::calm);

    const ReframeOptions defaults;
    EXPECT_EQ(defaults.zoom, 1.0);
    EXPECT_EQ(defaults.follow.value, ReframeOptions::Follow::normal);
    ReframeOptions other;
    other.step = 0.5;
    EXPECT_FALSE(defaults == other);
    const auto lively = ReframeOptions::Follow {ReframeOptions::Follow::lively}.tuning();
    EXPECT_EQ(lively.dead, 0.05);
    EXPECT_EQ(lively.gain, 0.7);
    EXPECT_EQ(lively.speed, 1.1);
}

TEST(ReframeGeometry, FittingAndVisibleShares)
{
    const Fit wideInTall = fitting({1920, 1080}, {1080, 1920}, 1);
    EXPECT_DOUBLE_EQ(wideInTall.fw, 1080);
    EXPECT_DOUBLE_EQ(wideInTall.fh, 607.5);
    EXPECT_NEAR(wideInTall.scale, 3.1605, 1e-4);
    const SizeD seen = visibleShare({1920, 1080}, {1080, 1920}, 1);
    EXPECT_NEAR(seen.width, 0.3164, 1e-4);
    EXPECT_DOUBLE_EQ(seen.height, 1);
    EXPECT_NEAR(fitting({1920, 1080}, {1080, 1920}, 1.2).scale, 3.7926, 1e-4);
    const SizeD zoomed = visibleShare({1920, 1080}, {1080, 1920}, 1.2);
    EXPECT_NEAR(zoomed.width, 0.2637, 1e-4);
    EXPECT_NEAR(zoomed.height, 0.8333, 1e-4);
    // The frame's own shape: only the extra zoom enlarges, and below 1 it acts as 1.
    EXPECT_DOUBLE_EQ(fitting({1920, 1080}, {1920, 1080}, 1.25).scale, 1.25);
    EXPECT_DOUBLE_EQ(visibleShare({1920, 1080}, {1920, 1080}, 1.25).width, 0.8);
    EXPECT_DOUBLE_EQ(fitting({1920, 1080}, {1920, 1080}, 0.5).scale, 1);
}

TEST(ReframeSampling, EvenSlicesCappedAt1500)
{
    const std::vector<double> one = sampleTimes(10, 0.2, 1.0 / 3);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_DOUBLE_EQ(one[0], 10.1);
    const std::vector<double> long10min = sampleTimes(0, 600, 1.0 / 3);
    ASSERT_EQ(long10min.size(), 1500u);
    EXPECT_DOUBLE_EQ(long10min[0], 0.2);
    EXPECT_NEAR(long10min[1] - long10min[0], 0.4, 1e-9);
    EXPECT_NEAR(long10min.back(), 599.8, 1e-9);
    EXPECT_EQ(sampleTimes(0, 3, 1.0 / 3).size(), 9u);
}

TEST(ReframeSampling, WorkerCountByProcessors)
{
    struct Case {
        int samples, processors, workers;
    };
    for (const Case& c :
        {Case {180, 2, 1}, Case {180, 4, 2}, Case {180, 6, 3}, Case {20, 6, 2}, Case {7, 4, 1},
            Case {180, 8, 4}, Case {32, 16, 4}, Case {31, 16, 3}, Case {5, 16, 1}, Case {180, 1, 1}})
        EXPECT_EQ(workerCount(c.samples, c.processors), c.workers) << c.samples << " on " << c.processors;
}

TEST(ReframeBoxRule, ScoresTiesAndGroups)
{
    // Larger wins; on an equal score the first stays.
    EXPECT_EQ(chooseBox({{0.1, 0.1, 0.1, 0.1}, {0.6, 0.1, 0.2, 0.2}}, std::nullopt, 1).chosen, 1u);
    EXPECT_EQ(chooseBox({{0.2, 0.1, 0.2, 0.2}, {0.6, 0.1, 0.2, 0.2}}, std::nullopt, 1).chosen, 0u);
    // Near the previous point beats the same size far from it.
    EXPECT_EQ(chooseBox({{0.2, 0.1, 0.2, 0.2}, {0.6, 0.1, 0.2, 0.2}}, ImagePoint {0.7, 0.2}, 1).chosen, 1u);

    // Two similar people 0.3 wide together fit in 0.8 of a 0.5 visible width: framed together.
    const std::vector<ImageRect> close {{0.30, 0.2, 0.1, 0.3}, {0.50, 0.2, 0.1, 0.3}};
    EXPECT_DOUBLE_EQ(chooseBox(close, std::nullopt, 0.5).x, 0.45);
    // Too wide for the shot: the better one alone.
    const BoxChoice apart = chooseBox({{0.05, 0.2, 0.1, 0.3}, {0.55, 0.2, 0.1, 0.3}}, std::nullopt, 0.5);
    EXPECT_EQ(apart.chosen, 1u);
    EXPECT_DOUBLE_EQ(apart.x, 0.6);
    // A small box (under 0.35 of the chosen area) is not part of the group.
    EXPECT_DOUBLE_EQ(chooseBox({{0.4, 0.2, 0.2, 0.4}, {0.62, 0.2, 0.05, 0.05}}, std::nullopt, 1).x, 0.5);
}

TEST(ReframeSubject, FacesThenBodiesThenSalientRegions)
{
    FixedDetector d;
    const RgbaBitmap picture {4, 4, std::vector<std::uint8_t>(64, 0)};
    // Faces at the filter edges do not count; a body does, its head 12 % below its top.
    d.faceList = {{0.6, {0.1, 0.1, 0.2, 0.2}}, {0.9, {0.5, 0.5, 0.02, 0.02}}};
    d.peopleList = {{0.5, {0.1, 0.1, 0.2, 0.5}}, {0.8, {0.6, 0.1, 0.2, 0.5}}, {0.9, {0.3, 0.1, 0.5, 0.15}}};
    Subject s = subject(d, picture, std::nullopt, 1);
    ASSERT_TRUE(s.point);
    EXPECT_TRUE(s.head);
    EXPECT_DOUBLE_EQ(s.point->x, 0.7);
    EXPECT_DOUBLE_EQ(s.point->y, 0.6 - 0.12 * 0.5);

    // A qualifying face wins at its middle, and the bodies are not even asked for.
    d.faceList.push_back({0.61, {0.2, 0.4, 0.1, 0.2}});
    d.peopleCalls = 0;
    s = subject(d, picture, std::nullopt, 1);
    EXPECT_DOUBLE_EQ(s.point->x, 0.25);
    EXPECT_DOUBLE_EQ(s.point->y, 0.5);
    EXPECT_EQ(d.peopleCalls, 0);

    // Salient regions: the middle of the union of the confident ones, not a head.
    d.faceList.clear();
    d.peopleList.clear();
    d.salientList = {{0.5, {0.1, 0.1, 0.2, 0.2}}, {0.3, {0.8, 0.8, 0.1, 0.1}}, {0.9, {0.5, 0.5, 0.2, 0.2}}};
    s = subject(d, picture, std::nullopt, 1);
    EXPECT_FALSE(s.head);
    EXPECT_DOUBLE_EQ(s.point->x, 0.4);
    EXPECT_DOUBLE_EQ(s.point->y, 0.4);

    d.salientList = {{0.3, {0.1, 0.1, 0.2, 0.2}}};
    EXPECT_FALSE(subject(d, picture, std::nullopt, 1).point);
}

TEST(ReframeCuts, SignaturesAndTheThreshold)
{
    // A flat grey picture gives its grey level everywhere; cells average their pixels.
    std::vector<std::uint8_t> bgra(32 * 18 * 4);
    for (std::size_t i = 0; i < bgra.size(); i += 4) {
        bgra[i] = bgra[i + 1] = bgra[i + 2] = (i / 4) % 32 < 16 ? 40 : 200;
        bgra[i + 3] = 255;
    }
    const Signature sig = signature(bgra.data(), 32, 18, 32 * 4);
    ASSERT_EQ(sig.size(), 144u);
    EXPECT_EQ(sig[0], 40);
    EXPECT_EQ(sig[15], 200);
    EXPECT_EQ(difference(flat(10), flat(25)), 15);
    EXPECT_EQ(difference({}, flat(25)), 0);
    EXPECT_EQ(difference(flat(1), Signature(10, 0)), 0);
    EXPECT_EQ(cutThreshold({1, 1, 1, 1}), 16);
    EXPECT_EQ(cutThreshold({1, 2, 10, 30}), 30); // 3 × the upper middle
}

TEST(ReframeCuts, CandidatesNeedFourSamplesAndARealJump)
{
    const auto samples = [](std::vector<int> levels) {
        std::vector<Sample> out;
        for (std::size_t i = 0; i < levels.size(); ++i) {
            Sample s;
            s.t = double(i);
            s.sig = flat(levels[i]);
            out.push_back(s);
        }
        return out;
    };
    EXPECT_TRUE(cutCandidates(samples({0, 200, 0})).empty());
    EXPECT_TRUE(cutCandidates(samples({0, 10, 20, 30, 40, 50, 60})).empty()); // a slow fade
    EXPECT_EQ(cutCandidates(samples({50, 51, 52, 200, 201, 202})), std::vector<std::size_t> {3});
    // Empty signatures (undecodable frames) never start a cut.
    std::vector<Sample> broken = samples({50, 51, 52, 200, 201});
    broken[3].sig.clear();
    EXPECT_TRUE(cutCandidates(broken).empty());
}

TEST(ReframeCuts, RefiningConfirmsHardCutsAndDropsMotion)
{
    const double cutAt = 1.2345;
    const SignatureAt hard
        = [cutAt](double t) -> std::optional<Signature> { return flat(t < cutAt ? 20 : 220); };
    const std::optional<double> found = refineCut(1.0, 1.4, hard);
    ASSERT_TRUE(found);
    EXPECT_GE(*found, cutAt);
    EXPECT_LE(*found, cutAt + 1.0 / 60);
    // A steady change spreads over the whole bracket: motion, not a cut.
    const SignatureAt pan
        = [](double t) -> std::optional<Signature> { return flat(int(20 + (t - 1.0) * 500)); };
    EXPECT_FALSE(refineCut(1.0, 1.4, pan));
    const SignatureAt broken = [](double) -> std::optional<Signature> { return std::nullopt; };
    EXPECT_FALSE(refineCut(1.0, 1.4, broken));
}

TEST(ReframeCamera, GapsAndSegmentMedians)
{
    using O = std::optional<double>;
    EXPECT_EQ(fillGaps({O {}, O {}}), (std::vector<double> {0.5, 0.5}));
    EXPECT_TRUE(fillGaps({}).empty());
    const std::vector<double> filled = fillGaps({O {}, O {0.2}, O {}, O {}, O {0.8}, O {}});
    const std::vector<double> expected {0.2, 0.2, 0.4, 0.6, 0.8, 0.8};
    ASSERT_EQ(filled.size(), expected.size());
    for (std::size_t i = 0; i < filled.size(); ++i)
        EXPECT_NEAR(filled[i], expected[i], 1e-12) << i;
    // A spike is removed; the median never reaches across the cut at index 3.
    EXPECT_EQ(medianBySegment({1, 1, 9, 1, 1, 1}, {}, 2), (std::vector<double> {1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(medianBySegment({1, 1, 1, 9, 9, 9}, {3}, 2), (std::vector<double> {1, 1, 1, 9, 9, 9}));
    EXPECT_EQ(medianBySegment({1, 7, 3, 4}, {2}, 2), (std::vector<double> {1, 7, 3, 4}));
}

TEST(ReframeCamera, DeadZoneSpeedLimitAndCuts)
{
    // Wandering within the dead zone never moves the camera from where it settled (the upper
    // middle of the first four targets).
    const Camera still = camera({10, 60, -30, 80, 0, 50}, {}, 97.2, 0.5, 1000, 1000);
    EXPECT_EQ(still.pos, std::vector<double>(6, 60));
    // A far target: steps by the gain, no faster than the top step, and stays inside the travel.
    const Camera move = camera({0, 0, 0, 0, 500, 500, 500, 500, 500, 500}, {}, 50, 0.5, 100, 350);
    EXPECT_EQ(move.pos, (std::vector<double> {0, 0, 0, 0, 100, 200, 300, 350, 350, 350}));
    EXPECT_TRUE(move.moving[4]);
    // A cut jumps straight to the new settled position.
    const Camera cut = camera({0, 0, 0, 400, 400, 400}, {3}, 50, 0.5, 10, 1000);
    EXPECT_EQ(cut.pos, (std::vector<double> {0, 0, 0, 400, 400, 400}));
}

TEST(ReframeCamera, KeysForStillGlidingAndCutCameras)
{
    const std::vector<double> times {0, 0.5, 1, 1.5, 2, 2.5};
    Camera c;
    c.pos = {40, 40, 40, 40, 40, 40};
    Keyframed k = keys(c, times, {}, 10, 20);
    EXPECT_TRUE(k.keys.isEmpty());
    EXPECT_EQ(k.value, 40);

    // One eased move: a key at each end, both smooth.
    c.pos = {0, 0, 50, 150, 200, 200};
    k = keys(c, times, {}, 10, 40);
    ASSERT_EQ(k.keys.size(), 3);
    EXPECT_EQ(k.keys[1].t, 0.5);
    EXPECT_EQ(k.keys[1].v, 0);
    EXPECT_EQ(k.keys[2].t, 2);
    EXPECT_EQ(k.keys[2].v, 200);

    // A cut holds the old position until 1/60 s before it, then lands on the new one.
    c.pos = {0, 0, 0, 300, 300, 300};
    k = keys(c, times, {{3, 1.3}}, 10, 40);
    ASSERT_EQ(k.keys.size(), 3);
    EXPECT_NEAR(k.keys[1].t, 1.3 - 1.0 / 60, 1e-12);
    EXPECT_EQ(k.keys[1].v, 0);
    EXPECT_FALSE(k.keys[1].smooth);
    EXPECT_EQ(k.keys[2].t, 1.3);
    EXPECT_EQ(k.keys[2].v, 300);
    // A cut less than 1/60 s after the previous sample holds at that sample, and two keys closer
    // than a millisecond merge into the earlier one's time with the later value.
    k = keys(c, {0, 0.5, 1, 1.0005, 1.5, 2}, {{3, 1.0005}}, 10, 40);
    ASSERT_EQ(k.keys.size(), 2);
    EXPECT_EQ(k.keys[1].t, 1);
    EXPECT_EQ(k.keys[1].v, 300);
}

TEST(ReframePlan, ScaleTravelAndFollowing)
{
    // The frame's shape at zoom 1: nothing to do.
    Plan p = plan({sampleAt(0.2, 0.9), sampleAt(0.5, 0.1)}, 0, 1, false, {1920, 1080}, {1920, 1080}, {});
    EXPECT_DOUBLE_EQ(p.scale, 1);
    EXPECT_EQ(p.keyCount(), 0);
    EXPECT_EQ(p.x.value, 0);

    // Nobody found: enlarged and centred.
    p = plan({sampleAt(0.2, {}), sampleAt(0.5, {})}, 0, 1, false, {1920, 1080}, {1080, 1920}, {});
    EXPECT_NEAR(p.scale, 3.1605, 1e-4);
    EXPECT_EQ(p.found, 0);
    EXPECT_EQ(p.looked, 2);
    EXPECT_EQ(p.x.value, 0);
    EXPECT_TRUE(p.x.keys.isEmpty());

    // A subject steady at x 0.25 of a wide picture in a tall frame: the picture moves right so it
    // sits in the middle (within the travel of about 1166.7 pixels); no vertical travel.
    std::vector<Sample> left;
    for (int i = 0; i < 12; ++i)
        left.push_back(sampleAt(i / 3.0 + 1.0 / 6, 0.25));
    p = plan(left, 0, 1, false, {1920, 1080}, {1080, 1920}, {});
    EXPECT_NEAR(p.x.value, std::round(0.25 * 3.1605 * 1080), 1);
    EXPECT_TRUE(p.y.keys.isEmpty());
    EXPECT_EQ(p.y.value, 0);
    // Mirrored clips follow the mirrored picture.
    const Plan flipped = plan(left, 0, 1, true, {1920, 1080}, {1080, 1920}, {});
    EXPECT_EQ(flipped.x.value, -p.x.value);

    // Moving from left to right: keys that go from a positive offset to a negative one.
    std::vector<Sample> across;
    for (int i = 0; i < 30; ++i)
        across.push_back(sampleAt(i / 3.0 + 1.0 / 6, 0.2 + 0.6 * i / 29.0));
    p = plan(across, 0, 1, false, {1920, 1080}, {1080, 1920}, {});
    ASSERT_GE(p.x.keys.size(), 2);
    EXPECT_GT(p.x.keys.first().v, 500);
    EXPECT_LT(p.x.keys.last().v, -500);
    // Times are clip seconds: media seconds after the in-point through the speed, never negative.
    p = plan(across, 2, 2, false, {1920, 1080}, {1080, 1920}, {});
    EXPECT_EQ(p.x.keys.first().t, 0);
    EXPECT_LE(p.x.keys.last().t, (across.back().t - 2) / 2 + 1e-9);
}

} // namespace tx::Reframe
