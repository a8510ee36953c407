/*
 * Checks the path from audio samples to a drawable waveform. Raw floats go through a builder that
 * cuts them into buckets of 221 samples, each with a minimum, maximum and rms; range() then sums
 * up a span of seconds from those buckets. The parameterised cases need no files. The fixture at
 * the end makes real media in a temporary folder and reads it back, so decoding, failure and
 * progress reports are covered too. Progress is timed by a stepping clock passed to the reader,
 * which keeps the results independent of the machine's speed.
 */
#include "media/wave_builder.h"
#include "media/waveform_pro.h"

#include "support/stepping_clock.h"
#include "support/test_support.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace tx {
namespace {

using test::SteppingClock;

// Feeds the samples in pieces of at most chunk, as a decoder would, and then finishes. The last
// piece is cut to what is left. An empty vector goes straight to finish(). A chunk of 0 would loop
// forever on non-empty input, because i would not advance.
WaveData crunch(const std::vector<float>& samples, std::size_t chunk)
{
    WaveBuilder b(0);
    for (std::size_t i = 0; i < samples.size(); i += chunk)
        b.add(samples.data() + i, std::min(chunk, samples.size() - i));
    return b.finish();
}

struct BucketCase {
    const char* name;
    std::size_t samples;
    std::size_t chunk; // buffer size the samples arrive in
    int buckets;
};

void PrintTo(const BucketCase& c, std::ostream* os)
{
    *os << c.name;
}

class WaveBuckets : public testing::TestWithParam<BucketCase> { };

// Recomputes each bucket straight from the samples and compares exactly, so the result may not
// depend on how the samples were split into buffers.
TEST_P(WaveBuckets, WholeBucketsOf221SamplesAndOneShorterLast)
{
    const auto& c = GetParam();
    // A ramp, so that a bucket cut in the wrong place shows in its minimum and maximum.
    std::vector<float> s(c.samples);
    // The ramp wraps after 1000 samples. Neighbouring values differ by 0.001, so a cut one sample
    // off usually changes a minimum or maximum.
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = float(i % 1000) / 1000.0f;
    const WaveData w = crunch(s, c.chunk);
    // Fatal on a mismatch, since the loop below uses the count to index both the results and the
    // samples.
    ASSERT_EQ(w.count(), c.buckets);
    EXPECT_TRUE(w.complete);
    EXPECT_EQ(w.mins.size(), w.rms.size());
    for (int b = 0; b < w.count(); ++b) {
        // The upper end is clamped for the short last bucket: with 22,050 samples, bucket 99 runs
        // from 21,879 to 22,050 and not to 22,100.
        const std::size_t lo = std::size_t(b) * 221, hi = std::min(lo + 221, s.size());
        const float mn = *std::min_element(s.begin() + lo, s.begin() + hi);
        const float mx = *std::max_element(s.begin() + lo, s.begin() + hi);
        ASSERT_EQ(w.mins[b], mn) << "bucket " << b;
        ASSERT_EQ(w.maxs[b], mx) << "bucket " << b;
    }
}

// Buffers of 100 make a bucket span several buffers, while 333 puts more than one bucket's worth
// into a single buffer. An exact multiple must not leave an empty bucket at the end, and no
// samples at all still give a complete waveform with no buckets.
INSTANTIATE_TEST_SUITE_P(Cases, WaveBuckets,
    testing::Values(BucketCase {"OneSecondInOneBuffer", 22050, 22050, 100},
        BucketCase {"OneSecondInSmallBuffers", 22050, 100, 100},
        BucketCase {"OneSecondInOddBuffers", 22050, 333, 100},
        BucketCase {"ExactMultipleHasNoShortBucket", 221 * 7, 50, 7},
        BucketCase {"ExactMultipleInOneBuffer", 221 * 7, 221 * 7, 7},
        BucketCase {"FewerSamplesThanABucket", 10, 3, 1}, BucketCase {"Nothing", 0, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WaveBuilder, LastShortBucketCoversOnlyItsOwnSamples)
{
    // 99 buckets of silence, then 171 samples at 0.5: the last bucket's rms is exactly 0.5.
    std::vector<float> s(22050, 0.0f);
    std::fill(s.begin() + 99 * 221, s.end(), 0.5f);
    const WaveData w = crunch(s, 4096);
    ASSERT_EQ(w.count(), 100);
    // Dividing the sum of squares by 221 instead of the 171 samples present would give about 0.44
    // here.
    EXPECT_FLOAT_EQ(w.rms[99], 0.5f);
    EXPECT_EQ(w.rms[98], 0.0f);
}

// The clamp has to come before the squares are summed. Then each sample counts as 1 or -1 and the
// rms is exactly 1; unclamped, it would be about 3.03.
TEST(WaveBuilder, SamplesBeyondFullScaleAreClamped)
{
    std::vector<float> s(221, 3.0f);
    s[5] = -7.0f;
    const WaveData w = crunch(s, 221);
    ASSERT_EQ(w.count(), 1);
    EXPECT_EQ(w.mins[0], -1.0f);
    EXPECT_EQ(w.maxs[0], 1.0f);
    EXPECT_EQ(w.rms[0], 1.0f);
}

TEST(WaveBuilder, StopsAtTheBucketLimitAfterTheBufferThatReachedIt)
{
    // The carried 17 samples add up, so a buffer yields 1000 buckets, or 1001 once the carry fills
    // one.
    constexpr std::size_t perBuffer = 221 * 1000 + 17; // carries 17 samples each time
    std::vector<float> s(perBuffer, 0.25f);
    WaveBuilder b(4 * 3600);
    int buffers = 0;
    // add() returns false when it wants no more samples, and keeps doing so on a further call.
    // This is what ends the loop.
    while (b.add(s.data(), s.size()))
        ++buffers;
    EXPECT_FALSE(b.add(s.data(), s.size()));
    const WaveData w = b.finish();
    EXPECT_TRUE(w.complete);
    EXPECT_GE(w.count(), WaveBuilder::maxBuckets);
    // The buffer that crosses the limit is still used whole, so the count may pass the limit by up
    // to 1000: at most one below it before, plus 1001.
    EXPECT_LT(w.count(), WaveBuilder::maxBuckets + 1001); // no carried bucket past the limit
    // The duration is the one given to the constructor, not one worked out from the buckets kept.
    EXPECT_EQ(w.duration, 4 * 3600);
}

struct RangeCase {
    const char* name;
    double from, to;
    // Minimum, maximum and rms, in that order.
    WaveData::Summary want;
};

void PrintTo(const RangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class WaveRange : public testing::TestWithParam<RangeCase> { };

// Four hand-made buckets of 0.01 s each. Their extremes sit in different buckets, so each expected
// summary shows which buckets were included.
TEST_P(WaveRange, Summarises)
{
    WaveData w;
    w.mins = {-0.1f, -0.5f, -0.2f, -0.3f};
    w.maxs = {0.1f, 0.2f, 0.9f, 0.4f};
    w.rms = {0.05f, 0.3f, 0.1f, 0.2f};
    const auto& c = GetParam();
    EXPECT_EQ(w.range(c.from, c.to), c.want);
}

// A span from 0.015 to 0.021 is 1.5 to 2.1 in buckets, which rounds outward to buckets 1 and 2.
// The rms of a span is the largest one in it, not an average. The huge times have to be limited
// before they become an integer index, as 1e302 fits no integer type.
INSTANTIATE_TEST_SUITE_P(Cases, WaveRange,
    testing::Values(RangeCase {"AllBucketsTakeTheLargestRms", 0, 0.04, {-0.5f, 0.9f, 0.3f}},
        RangeCase {"SpanRoundsOutward", 0.015, 0.021, {-0.5f, 0.9f, 0.3f}},
        RangeCase {"EqualEndsGiveTheBucketAtFrom", 0.025, 0.025, {-0.2f, 0.9f, 0.1f}},
        RangeCase {"PastTheEndRepeatsTheLastBucket", 5, 6, {-0.3f, 0.4f, 0.2f}},
        RangeCase {"NegativeStartFromZero", -1, 0.01, {-0.1f, 0.1f, 0.05f}},
        RangeCase {"HugeTimesDoNotOverflow", 1e300, 1e301, {-0.3f, 0.4f, 0.2f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WaveRange, EmptyDataGivesZeros)
{
    // With no buckets there is no last one to repeat, so this needs its own answer.
    EXPECT_EQ(WaveData().range(0, 1), (WaveData::Summary {0, 0, 0}));
}

// The window is the sample count divided by the requested count, rounded down. Ten samples for 3
// peaks give windows of 3, and the sample left over makes a fourth peak. The last sample, -32768,
// has no positive counterpart in 16 bits, so its magnitude must be taken in a wider type to reach
// 1.0.
TEST(WaveformPeaks, WindowsOfCountOverBuckets)
{
    std::vector<std::int16_t> s = {0, 100, -200, 3, 4, 5, 16384, -6, 7, -32768};
    EXPECT_EQ(Waveform::peaks(s, 3), (std::vector<float> {200 / 32768.0f, 5 / 32768.0f, 0.5f, 1.0f}));
    EXPECT_EQ(Waveform::peaks(s, 10).size(), 10u);
    EXPECT_EQ(Waveform::peaks(s, 20).size(), 10u); // step 0 counts as 1
    EXPECT_TRUE(Waveform::peaks(s, 0).empty());
    EXPECT_TRUE(Waveform::peaks(std::vector<std::int16_t> {}, 3).empty());
}

// Each test gets its own fixture object and so its own folder.
class WaveformRead : public testing::Test {
protected:
    std::unique_ptr<QTemporaryDir> dir = test::makeTempDir();
    QString make(const QString& name, const QStringList& args)
    {
        const QString path = dir->path() + "/" + name;
        // ASSERT cannot be used in a function that returns a value, so a failure is recorded and
        // the path is returned anyway.
        EXPECT_TRUE(test::makeMedia(path, args));
        return path;
    }
};

TEST_F(WaveformRead, OneSecondAtAnyRateGivesOneHundredBuckets)
{
    for (const char* rate : {"44100", "48000", "8000"}) {
        const QString path = make(QString("tone%1.wav").arg(rate),
            {"-f", "lavfi", "-i", QString("sine=frequency=440:sample_rate=%1:duration=1").arg(rate), "-c:a",
                "pcm_f32le"});
        const WaveData w = WaveformPro::read(path);
        // The count shows that the reader resamples before cutting: at their own rates, 8000
        // samples would give 37 buckets and 44,100 would give 200.
        EXPECT_EQ(w.count(), 100) << rate;
        EXPECT_TRUE(w.complete);
        EXPECT_NEAR(w.duration, 1.0, 1e-3);
        EXPECT_EQ(w.rate, 100);
        // A sine of amplitude 1/8 (lavfi's default) has an rms of about 0.088.
        EXPECT_NEAR(w.range(0.2, 0.8).rms, 0.125 / std::sqrt(2.0), 0.01) << rate;
    }
}

// Covers a readable file without sound, a file that is no media, and a missing one. Callers get
// the default waveform and no peaks in each case, with no exception.
TEST_F(WaveformRead, VideoOnlyAndUnreadableFilesGiveTheEmptyWaveform)
{
    const QString video
        = make("video.mkv", {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=10:duration=1", "-c:v", "ffv1"});
    const QString junk = dir->path() + "/junk.wav";
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a sound file at all");
    // Closing writes the text out before the reader opens the file.
    f.close();
    for (const QString& path : {video, junk, dir->path() + "/missing.wav"}) {
        EXPECT_EQ(WaveformPro::read(path), WaveData()) << path.toStdString();
        EXPECT_TRUE(Waveform::peaks(path, 10).empty());
    }
}

TEST_F(WaveformRead, ProgressIsPartialAndSpacedByTheClock)
{
    const QString path
        = make("long.wav", {"-f", "lavfi", "-i", "sine=sample_rate=22050:duration=20", "-c:a", "pcm_s16le"});
    // Each clock read advances 0.25 s: no report in the first 0.4 s, then at most one per read pair.
    SteppingClock clock(0.25);
    std::vector<WaveData> reports;
    const WaveData w = WaveformPro::read(
        path, [&](const WaveData& p) { reports.push_back(p); }, clock);
    EXPECT_EQ(w.count(), 1996); // 441,000 samples: 1,995 whole buckets and one short one
    // Stops here if nothing was reported, since the loop below would then pass without checking
    // anything.
    ASSERT_FALSE(reports.empty());
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_FALSE(reports[i].complete);
        EXPECT_LT(reports[i].count(), w.count());
        if (i > 0) {
            // Reports grow strictly, so the same partial waveform is not sent twice.
            EXPECT_GT(reports[i].count(), reports[i - 1].count());
        }
    }
    // No clock: no progress between buffers read in under 0.4 s.
    SteppingClock still(0);
    int calls = 0;
    WaveformPro::read(
        path, [&](const WaveData&) { ++calls; }, still);
    EXPECT_EQ(calls, 0);
}

// Fifty windows over one second last 20 ms each, or 8.8 cycles of lavfi's default 440 Hz tone.
// Each window therefore holds a crest near the amplitude of 1/8.
TEST_F(WaveformRead, PeaksOfASoundFile)
{
    const QString path
        = make("peaks.wav", {"-f", "lavfi", "-i", "sine=sample_rate=8000:duration=1", "-c:a", "pcm_s16le"});
    const auto p = Waveform::peaks(path, 50);
    ASSERT_EQ(p.size(), 50u);
    for (float v : p)
        EXPECT_NEAR(v, 0.125, 0.01);
}

} // namespace
} // namespace tx
