// The pure analyses, fed with samples and histograms made here: every constant without media.
#include "tools/auto/beat_analysis.h"
#include "tools/auto/scene_analysis.h"
#include "tools/auto/signals.h"
#include "tools/auto/silence_analysis.h"

#include <QCryptographicHash>
#include <QStringList>
#include <gtest/gtest.h>

namespace tx {
namespace {

using test::clickTrack;

TEST(BeatAnalysis, NeedsMoreThanFourSeconds)
{
    EXPECT_FALSE(beatsOfSamples(std::vector<float>(88200, 0.0f)));
    EXPECT_TRUE(beatsOfSamples(std::vector<float>(88201, 0.0f)));
}

TEST(BeatAnalysis, DigitalSilenceTakesTheFirstLagAndKeepsIt)
{
    const auto beats = beatsOfSamples(std::vector<float>(220500, 0.0f));
    ASSERT_TRUE(beats);
    EXPECT_DOUBLE_EQ(beats->bpm, 10335.9375 / 57);
    ASSERT_GE(beats->beats.size(), 2u);
    // With no positive onset the threshold is 0 and every window's first frame wins: the beat
    // lands 7 frames (the half-width) before the prediction, which then follows at 0.25 · x +
    // 0.75 · frame, so the beats come every 52 frames or so.
    EXPECT_DOUBLE_EQ(beats->beats[0], 448 / 22050.0);
    EXPECT_DOUBLE_EQ(beats->beats[1], (50 * 128 + 448) / 22050.0);
    EXPECT_NEAR(beats->beats[5] - beats->beats[4], 52 * 128 / 22050.0, 2 * 128 / 22050.0);
    // All four bar phases sum to 0: the phase of index 0 wins.
    ASSERT_FALSE(beats->downbeats.empty());
    EXPECT_DOUBLE_EQ(beats->downbeats[0], beats->beats[0]);
    EXPECT_DOUBLE_EQ(beats->downbeats[1], beats->beats[4]);
}

TEST(BeatAnalysis, ClickTracksGiveTheirTempoAndClicks)
{
    for (const double bpm : {90.0, 100.0, 120.0, 140.0}) {
        SCOPED_TRACE(bpm);
        const double period = 60 / bpm;
        const auto beats = beatsOfSamples(clickTrack(bpm, 20, beatRate));
        ASSERT_TRUE(beats);
        EXPECT_NEAR(beats->bpm, bpm, 0.5);
        ASSERT_GT(beats->beats.size(), std::size_t(18 / period));
        for (double t : beats->beats) {
            const double click = test::clickOffset + std::round((t - test::clickOffset) / period) * period;
            EXPECT_NEAR(t, click, 0.015) << "beat at " << t;
        }
    }
}

TEST(BeatAnalysis, ClicksOverAPulsingPadKeepTheClicksTempo)
{
    // A pad whose tones beat swells and fades on its own slow pulse; its rises are slow and in one
    // band, the clicks' are sudden. 120 BPM over a pad pulsing every 0.75 s once read as 80 BPM.
    for (const double bpm : {90.0, 120.0, 140.0})
        for (const double beating : {0.7, 1.0 / 0.75, 3.0}) {
            SCOPED_TRACE(testing::Message() << bpm << " BPM, pad pulsing at " << beating << " Hz");
            const double period = 60 / bpm;
            const auto beats
                = beatsOfSamples(test::withPad(clickTrack(bpm, 20, beatRate), beatRate, beating));
            ASSERT_TRUE(beats);
            EXPECT_NEAR(beats->bpm, bpm, 0.5);
            ASSERT_GT(beats->beats.size(), std::size_t(18 / period));
            for (double t : beats->beats) {
                const double click
                    = test::clickOffset + std::round((t - test::clickOffset) / period) * period;
                EXPECT_NEAR(t, click, 0.015) << "beat at " << t;
            }
        }
}

TEST(BeatAnalysis, StrongerLowClicksMarkTheBarStarts)
{
    // Only every fourth click, starting with the second, has low end: those beats start the bars.
    const double period = 0.5;
    const auto samples = clickTrack(120, 20, beatRate, [](int k) { return k % 4 == 1 ? 1.0 : 0.0; });
    const auto beats = beatsOfSamples(samples);
    ASSERT_TRUE(beats);
    ASSERT_FALSE(beats->downbeats.empty());
    for (double t : beats->downbeats) {
        const long k = std::lround((t - test::clickOffset) / period);
        EXPECT_EQ(k % 4, 1) << "downbeat at " << t;
    }
}

// The whole analysis of a loose, noisy, accented click track, digested: its tempo, every beat and
// every downbeat, to the last bit, so a change anywhere in the steps shows.
TEST(BeatAnalysis, ALooseNoisyClickTrackGivesTheseBeats)
{
    auto samples = clickTrack(127, 15, beatRate, [](int k) { return k % 4 == 2 ? 0.8 : 0.1; });
    std::uint32_t state = 12345;
    for (float& v : samples) {
        state = state * 1664525u + 1013904223u;
        v += 0.05f * (float(state >> 8) / float(1u << 24) - 0.5f);
    }
    const auto beats = beatsOfSamples(samples);
    ASSERT_TRUE(beats);
    QStringList rows {QString::number(beats->bpm, 'g', 17)};
    for (double t : beats->beats)
        rows << "b " + QString::number(t, 'g', 17);
    for (double t : beats->downbeats)
        rows << "d " + QString::number(t, 'g', 17);
    const QByteArray digest
        = QCryptographicHash::hash(rows.join('\n').toUtf8(), QCryptographicHash::Md5).toHex();
    EXPECT_EQ(digest.toStdString(), "b2567f71fff7442edd155fb503252caf") << rows.join(' ').toStdString();
}

std::vector<float> tone(double seconds, double rate, float level = 0.5f)
{
    std::vector<float> out(std::size_t(std::lround(seconds * rate)));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = level * float(std::sin(2 * M_PI * 440 * double(i) / rate));
    return out;
}

std::vector<float> join(std::initializer_list<std::vector<float>> parts)
{
    std::vector<float> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(SilenceAnalysis, PausesAtLeastTheMinimumLengthAreReported)
{
    struct Case {
        double pause;
        std::vector<std::pair<double, double>> expected;
    };
    for (const Case& c : {Case {0.65, {{1.0, 1.65}}}, Case {0.55, {}}}) {
        SCOPED_TRACE(c.pause);
        const auto samples = join({tone(1, silenceRate),
            std::vector<float>(std::size_t(c.pause * silenceRate)), tone(1, silenceRate)});
        const auto found = silencesOfSamples(samples, 0, 2 + c.pause);
        ASSERT_EQ(found.size(), c.expected.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_NEAR(found[i].first, c.expected[i].first, 1e-9);
            EXPECT_NEAR(found[i].second, c.expected[i].second, 1e-9);
        }
    }
}

TEST(SilenceAnalysis, ASilenceToTheEndEndsAtTheRequestedEnd)
{
    // 1 s of sound then 1.02 s of quiet: the last whole block ends at 2.0, the stretch at 12.03.
    const auto samples = join({tone(1, silenceRate), std::vector<float>(16320)});
    const auto found = silencesOfSamples(samples, 10, 2.03);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_DOUBLE_EQ(found[0].first, 11.0);
    EXPECT_DOUBLE_EQ(found[0].second, 12.03);
}

TEST(SilenceAnalysis, FewerThanOneBlockGivesNothing)
{
    EXPECT_TRUE(silencesOfSamples(std::vector<float>(799), 0, 1).empty());
    EXPECT_EQ(silencesOfSamples(std::vector<float>(800), 0, 1).size(), 1u);
}

TEST(SilenceAnalysis, TheThresholdIsInDecibels)
{
    // A level of 0.009 is below −40 dB (0.01) but above −45 dB.
    const auto quiet
        = join({tone(1, silenceRate), tone(1, silenceRate, 0.009f * float(M_SQRT2)), tone(1, silenceRate)});
    EXPECT_EQ(silencesOfSamples(quiet, 0, 3, -40).size(), 1u);
    EXPECT_TRUE(silencesOfSamples(quiet, 0, 3, -45).empty());
}

std::vector<std::uint8_t> solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::vector<std::uint8_t> px(std::size_t(w * h * 4));
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = b;
        px[i + 1] = g;
        px[i + 2] = r;
        px[i + 3] = 255;
    }
    return px;
}

TEST(SceneAnalysis, HistogramsBinBySixteenAndSumToOnePerChannel)
{
    auto px = solid(4, 2, 255, 16, 15);
    px[2] = 0; // one pixel's red into bin 0
    const auto h = colorHistogram(px.data(), 4, 2, 16);
    ASSERT_TRUE(h);
    EXPECT_FLOAT_EQ((*h)[15], 7 / 8.0f);
    EXPECT_FLOAT_EQ((*h)[0], 1 / 8.0f);
    EXPECT_FLOAT_EQ((*h)[16 + 1], 1.0f);
    EXPECT_FLOAT_EQ((*h)[32 + 0], 1.0f);
    const auto other = colorHistogram(solid(4, 2, 0, 0, 255).data(), 4, 2, 16);
    EXPECT_NEAR(histogramDistance(h, other), 7 / 8.0 + 7 / 8.0 + 2 + 2, 1e-6);
    EXPECT_EQ(histogramDistance(h, std::nullopt), 0);
    EXPECT_FALSE(colorHistogram(px.data(), 0, 2, 16));
}

std::vector<SceneDifference> curve(std::initializer_list<std::pair<double, double>> jumps, double until)
{
    std::vector<SceneDifference> out;
    for (double t = 0.25; t < until; t += 0.25) {
        double d = 0.01;
        for (const auto& [at, size] : jumps)
            if (std::abs(t - at) < 1e-9)
                d = size;
        out.push_back({t, d});
    }
    return out;
}

TEST(SceneAnalysis, ChangesCloserThanTheHoldAreSuppressed)
{
    EXPECT_EQ(sceneChangesOf(curve({{2.25, 2}}, 8)), std::vector<double> {2.125});
    EXPECT_EQ(sceneChangesOf(curve({{2.25, 2}, {2.75, 2}}, 8)), std::vector<double> {2.125});
    EXPECT_EQ(sceneChangesOf(curve({{2.25, 2}, {3.0, 2}}, 8)), (std::vector<double> {2.125, 2.875}));
}

TEST(SceneAnalysis, TheThresholdFollowsTheMedianAndTheSensitivity)
{
    // Every value at the median: never above twice it.
    std::vector<SceneDifference> flat;
    for (int i = 1; i < 20; ++i)
        flat.push_back({i * 0.25, 0.4});
    EXPECT_TRUE(sceneChangesOf(flat, 1).empty());
    // A median of 0 still needs more than 0.25.
    std::vector<SceneDifference> zero {{0.25, 0}, {0.5, 0.25}, {0.75, 0}, {1.0, 0.26}, {1.25, 0}};
    EXPECT_EQ(sceneChangesOf(zero), std::vector<double> {0.875});
    // Median 0.1: sensitivity 0 wants more than 0.8, sensitivity 1 more than 0.2.
    std::vector<SceneDifference> mid {{0.25, 0.1}, {0.5, 0.1}, {0.75, 0.5}, {1.0, 0.1}, {1.25, 0.1}};
    EXPECT_TRUE(sceneChangesOf(mid, 0).empty());
    EXPECT_EQ(sceneChangesOf(mid, 1), std::vector<double> {0.625});
    EXPECT_TRUE(sceneChangesOf({}).empty());
}

} // namespace
} // namespace tx
