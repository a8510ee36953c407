#include "tools/voice/ducker.h"

#include "model/clip.h"
#include "support/test_support.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace tx {
namespace {

using Ducker::Regions;

std::vector<float> tone(double seconds, double amplitude, double hz = 1000)
{
    std::vector<float> s(std::size_t(seconds * Ducker::analysisRate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = float(amplitude * std::sin(2 * M_PI * hz * double(i) / Ducker::analysisRate));
    return s;
}

std::vector<float> silence(double seconds)
{
    return std::vector<float>(std::size_t(seconds * Ducker::analysisRate), 0.0f);
}

std::vector<float> join(std::initializer_list<std::vector<float>> parts)
{
    std::vector<float> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

bool onGrid(double t, double start)
{
    const double k = (t - start) / 0.05;
    return std::abs(k - std::round(k)) < 1e-9;
}

TEST(Ducker, MergeSortsJoinsAndKeepsExactGapsApart)
{
    struct Case {
        Regions in;
        double gap;
        Regions out;
    };
    const std::vector<Case> cases {
        {{}, 0.3, {}},
        {{{5, 6}, {1, 2}}, 0.3, {{1, 2}, {5, 6}}},
        {{{1, 2}, {2.2, 3}}, 0.3, {{1, 3}}},
        {{{1, 2}, {2.5, 3}}, 0.5, {{1, 2}, {2.5, 3}}}, // exactly one gap apart stays separate
        {{{1, 4}, {2, 3}}, 0.3, {{1, 4}}}, // a region inside another keeps the later end
        {{{1, 2}, {1.5, 3}, {3.1, 3.2}}, 0.3, {{1, 3.2}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ducker::merge(c.in, c.gap), c.out);
}

TEST(Ducker, FactorRampsDownHoldsAndRampsUpWithTheLowestWinning)
{
    const Regions r {{10, 12}};
    const double floor = 0.25;
    EXPECT_EQ(Ducker::factor(9.0, r, floor, 0.3, 0.6), 1.0);
    EXPECT_EQ(Ducker::factor(10.0, r, floor, 0.3, 0.6), floor); // exactly at the start
    EXPECT_EQ(Ducker::factor(12.0, r, floor, 0.3, 0.6), floor); // exactly at the end
    EXPECT_EQ(Ducker::factor(9.85, r, floor, 0.3, 0.6), 1 - (9.85 - (10 - 0.3)) * 0.75 / 0.3);
    EXPECT_EQ(Ducker::factor(12.3, r, floor, 0.3, 0.6), floor + (12.3 - 12) * 0.75 / 0.6);
    EXPECT_EQ(Ducker::factor(12.6, r, floor, 0.3, 0.6), 1.0);
    // Overlapping ramps of two regions: the lower gain wins.
    const Regions two {{10, 11}, {11.5, 12}};
    const double t = 11.3;
    const double up = floor + (t - 11) * 0.75 / 0.6;
    const double down = 1 - (t - (11.5 - 0.3)) * 0.75 / 0.3;
    EXPECT_EQ(Ducker::factor(t, two, floor, 0.3, 0.6), std::min(up, down));
    // A zero ramp is no ramp and does not divide by zero.
    EXPECT_EQ(Ducker::factor(9.9999, r, floor, 0, 0), 1.0);
}

TEST(Ducker, OneRegionInsideAClipGivesTheSixKeys)
{
    Clip c;
    c.start = 100;
    c.duration = 30;
    const double s = 10, e = 14;
    const auto v = Ducker::ducked(c, {{100 + s, 100 + e}}, Ducker::Settings());
    ASSERT_TRUE(v);
    EXPECT_EQ(v->value, 1.0);
    const QList<Keyframed::Key> expected {{0, 1, false}, {s - 0.3, 1, false}, {s, 0.2512, false},
        {e, 0.2512, false}, {e + 0.6, 1, false}, {30, 1, false}};
    EXPECT_EQ(v->keys, expected);
}

TEST(Ducker, EnvelopeMergesWithTheWiderGapAndSkipsFarRegions)
{
    Clip c;
    c.duration = 20;
    Ducker::Settings s;
    // 0.85 s apart: more than mergeGap (0.8) but less than the two ramps (0.9), so one duck.
    auto v = Ducker::ducked(c, {{5, 6}, {6.85, 8}}, s);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->keys.size(), 6);
    EXPECT_EQ(v->keys[2].t, 5.0);
    EXPECT_EQ(v->keys[3].t, 8.0);
    // 0.9 s apart: two ducks.
    v = Ducker::ducked(c, {{5, 6}, {6.9, 8}}, s);
    ASSERT_TRUE(v);
    EXPECT_GT(v->keys.size(), 6);

    // A region ending rampUp before the left edge or starting rampDown after the right edge.
    EXPECT_FALSE(Ducker::ducked(c, {{-3, -0.6}}, s));
    EXPECT_FALSE(Ducker::ducked(c, {{20.3, 25}}, s));
    EXPECT_TRUE(Ducker::ducked(c, {{-3, -0.59}}, s));
}

TEST(Ducker, EnvelopeKeepsOldAutomationAndDucksAgainOnTop)
{
    Clip c;
    c.duration = 10;
    c.volume = Keyframed(0.5);
    c.volume.keys = {{0, 0.5, false}, {10, 1.0, false}};
    Ducker::Settings s;
    const auto once = Ducker::ducked(c, {{4, 5}}, s);
    ASSERT_TRUE(once);
    EXPECT_EQ(once->value, 0.5);
    // At 4 s the old line reads 0.7, ducked by 10^(-12/20).
    const double at4 = std::round(0.7 * std::pow(10.0, -12.0 / 20.0) * 10000) / 10000;
    bool found = false;
    for (const auto& k : once->keys)
        if (k.t == 4.0) {
            EXPECT_EQ(k.v, at4);
            found = true;
        }
    EXPECT_TRUE(found);
    c.volume = *once;
    const auto twice = Ducker::ducked(c, {{4, 5}}, s);
    ASSERT_TRUE(twice);
    EXPECT_LT(twice->at(4.5), once->at(4.5) * 0.26);
}

TEST(Ducker, KeysCloserThanAMillisecondAndRunsOfEqualValuesThin)
{
    Clip c;
    c.duration = 10;
    Ducker::Settings s;
    // The region's ramp ends 0.0005 s before the clip's end: the earlier time is the last key.
    const auto v = Ducker::ducked(c, {{2, 9.3995}}, s);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->keys.back().t, 9.9995);
    for (qsizetype i = 1; i < v->keys.size(); ++i)
        EXPECT_GE(v->keys[i].t - v->keys[i - 1].t, 0.001);
    // A key of the old line inside the flat duck is thinned away.
    c.volume.keys = {{0, 1, true}, {5, 1, true}, {10, 1, true}};
    const auto w = Ducker::ducked(c, {{2, 8}}, s);
    ASSERT_TRUE(w);
    for (const auto& k : w->keys)
        EXPECT_NE(k.t, 5.0);
    EXPECT_EQ(w->keys.first().t, 0.0);
}

TEST(DuckerDetect, AToneBetweenSilencesGivesRegionsOnTheWindowGrid)
{
    const double start = 3.0;
    const auto d = Ducker::detectSamples(
        join({silence(1), tone(1.5, 0.1), silence(1), tone(0.5, 0.1), silence(1)}), start, -40);
    ASSERT_EQ(d.regions.size(), 2u);
    EXPECT_EQ(d.noiseDB, -180.0); // digital silence in most windows
    EXPECT_EQ(d.thresholdDB, -40.0);
    for (const auto& [a, b] : d.regions) {
        EXPECT_TRUE(onGrid(a, start)) << a;
        EXPECT_TRUE(onGrid(b, start)) << b;
    }
    EXPECT_NEAR(d.regions[0].first, start + 1.0, 0.051);
    EXPECT_NEAR(d.regions[0].second, start + 2.5, 0.101);
    EXPECT_NEAR(d.regions[1].first, start + 3.5, 0.051);
}

TEST(DuckerDetect, QuietRangesGiveNothing)
{
    // Fewer than one window.
    auto d = Ducker::detectSamples(tone(0.04, 0.5), 0, -40);
    EXPECT_TRUE(d.regions.empty());
    EXPECT_EQ(d.noiseDB, -120.0);
    EXPECT_EQ(d.thresholdDB, -40.0);
    // A steady tone is its own noise floor, whatever the threshold.
    d = Ducker::detectSamples(tone(3, 0.5), 0, -80);
    EXPECT_TRUE(d.regions.empty());
    EXPECT_GT(d.thresholdDB, -80.0);
    // Silence.
    d = Ducker::detectSamples(silence(2), 0, -40);
    EXPECT_TRUE(d.regions.empty());
    EXPECT_EQ(d.noiseDB, -180.0);
}

TEST(DuckerDetect, ShortBurstsNeedThreeWindowsOrACloseNeighbour)
{
    // Three loud windows (0.15 s) are kept; two (0.1 s) are dropped.
    auto d = Ducker::detectSamples(join({silence(1), tone(0.15, 0.3), silence(1)}), 0, -40);
    EXPECT_EQ(d.regions.size(), 1u);
    d = Ducker::detectSamples(join({silence(1), tone(0.1, 0.3), silence(1)}), 0, -40);
    EXPECT_TRUE(d.regions.empty());
    // Two short bursts 0.2 s apart merge into one region long enough to keep.
    d = Ducker::detectSamples(
        join({silence(1), tone(0.1, 0.3), silence(0.2), tone(0.1, 0.3), silence(1)}), 0, -40);
    EXPECT_EQ(d.regions.size(), 1u);
}

TEST(DuckerDetect, ReadsTheRangeOfAFileInFileSeconds)
{
    auto dir = test::makeTempDir();
    const QString path = dir->filePath(QStringLiteral("talk.wav"));
    ASSERT_TRUE(test::makeMedia(path,
        {"-f", "lavfi", "-i", "aevalsrc=if(between(t\\,2\\,3)\\,0.1*sin(2*PI*1000*t)\\,0):s=48000:d=5"}));
    const auto d = Ducker::detect(path, 1, 3, -40);
    ASSERT_EQ(d.regions.size(), 1u);
    EXPECT_NEAR(d.regions[0].first, 2.0, 0.06);
    EXPECT_NEAR(d.regions[0].second, 3.0, 0.11);
    EXPECT_TRUE(Ducker::detect(dir->filePath(QStringLiteral("missing.wav")), 0, 3, -40).regions.empty());
}

} // namespace
} // namespace tx
