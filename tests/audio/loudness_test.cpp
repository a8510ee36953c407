/*
 * Checks loudness from the reading of a file to the gain on a clip. The measurement tests write
 * 997 Hz tones of known level to real WAV files and read them back, and a table covers the step
 * from a reading to a gain. The clip tests replace the measuring hook with one that returns a
 * fixed reading, so they need no sound files. Their jobs run on a pool and their results reach the
 * model through the scheduler, so a test must first wait for the pool and then run the pending
 * work before it looks at a gain.
 */
#include "audio/audio_edit_hooks.h"
#include "audio/loudness.h"
#include "audio/loudness_normalizer.h"
#include "audio/wav_header.h"
#include "support/editor_fixture.h"
#include "support/test_support.h"

#include <QFile>
#include <atomic>
#include <cmath>
#include <numbers>

namespace tx {
namespace {

// Writes a 32-bit float stereo WAV at 48 kHz from per-frame amplitudes of a 997 Hz tone.
void writeLoudnessTone(const QString& path, const std::vector<float>& amplitude)
{
    QByteArray h = test::wavHeader(2, 48000, 32, true, quint32(amplitude.size() * 8));
    for (std::size_t i = 0; i < amplitude.size(); ++i) {
        // The phase follows the frame index, not the amplitude, so the tone runs on unbroken where
        // the level changes.
        const float s = float(amplitude[i] * std::sin(2 * std::numbers::pi * 997 * double(i) / 48000));
        for (int c = 0; c < 2; ++c)
            h.append(reinterpret_cast<const char*>(&s), 4);
    }
    QFile f(path);
    // A failed ASSERT returns from this helper only; the calling test goes on and fails later at
    // its measurement.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(h);
}

// The level is the sine's peak, not its RMS: −20 dB gives an amplitude of 0.1.
std::vector<float> level(double seconds, double dB)
{
    return std::vector<float>(std::size_t(seconds * 48000), float(std::pow(10.0, dB / 20)));
}

class LoudnessMeasure : public ::testing::Test {
protected:
    void SetUp() override { dir = test::makeTempDir(); }
    QString file(const std::vector<float>& amplitude)
    {
        const QString p = dir->filePath(QStringLiteral("t%1.wav").arg(++count));
        writeLoudnessTone(p, amplitude);
        return p;
    }
    std::unique_ptr<QTemporaryDir> dir;
    int count = 0;
};

TEST_F(LoudnessMeasure, SteadyToneReadsItsLevel)
{
    // Both channels of a 997 Hz tone at −20 dBFS peak hold −20 dB of power; the weighting adds
    // 0.691 dB at 997 Hz, which the offset takes back.
    const auto r = Loudness::measure(file(level(3, -20)), 0, 3);
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->lufs, -20, 0.02);
    EXPECT_NEAR(r->peakDB, -20, 0.05);
}

TEST_F(LoudnessMeasure, ShortClipIsOnePartialBlock)
{
    // The clip is shorter than the 400 ms gating block of the loudness standard, so a partial
    // block has to count. The tone's start and the filters' settling weigh more in it, hence the
    // wider tolerance.
    const auto r = Loudness::measure(file(level(0.2, -20)), 0, 0.2);
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->lufs, -20, 0.5);
}

TEST_F(LoudnessMeasure, SilenceIsTheAbsoluteGate)
{
    // An amplitude of 1e-15 still yields a result, not an empty one: loudness stops at −70 and the
    // peak at −180.
    const auto r = Loudness::measure(file(level(1, -300)), 0, 1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->lufs, -70);
    EXPECT_NEAR(r->peakDB, -180, 1e-9);
}

TEST_F(LoudnessMeasure, QuietPartsBelowTheRelativeGateDoNotCount)
{
    auto a = level(3, -20);
    const auto quiet = level(3, -50);
    a.insert(a.end(), quiet.begin(), quiet.end());
    const QString p = file(a);
    const auto whole = Loudness::measure(p, 0, 6);
    ASSERT_TRUE(whole);
    EXPECT_NEAR(whole->lufs, -20, 0.5); // both halves averaged would read about −23
    // The range from 3.5 to 5.5 s lies wholly in the quiet half. The relative gate follows the
    // measured range, so the passage dropped above counts here.
    const auto tail = Loudness::measure(p, 3.5, 2);
    ASSERT_TRUE(tail);
    EXPECT_NEAR(tail->lufs, -50, 0.5);
}

TEST_F(LoudnessMeasure, UnreadableFilesHaveNoResult)
{
    EXPECT_FALSE(Loudness::measure(dir->filePath("missing.wav"), 0, 1));
    // This file exists and opens as video but has no sound stream, a different failure from the
    // missing file.
    const QString noAudio = dir->filePath("picture.avi");
    ASSERT_TRUE(test::makeMedia(
        noAudio, {"-f", "lavfi", "-i", "testsrc=size=64x36:rate=10:duration=0.5", "-c:v", "mpeg4"}));
    EXPECT_FALSE(Loudness::measure(noAudio, 0, 0.5));
}

struct GainCase {
    const char* name;
    double lufs, peakDB;
    LoudnessTarget target;
    double gain;
};

class NormalizationGain : public ::testing::TestWithParam<GainCase> { };

TEST_P(NormalizationGain, ReachesTheTargetWithinThePeak)
{
    const GainCase& c = GetParam();
    EXPECT_NEAR(normalizationGain({c.lufs, c.peakDB}, c.target), c.gain, 1e-9);
}

// The gain is the smallest of three limits: distance to the target, room below a −1 dB peak, and
// 30 dB. For the first case −14 − (−30) asks for 16, but the peak at −6 leaves 5. The peak target
// skips the loudness: −7 to −1 gives 6.
INSTANTIATE_TEST_SUITE_P(Targets, NormalizationGain,
    ::testing::Values(GainCase {"limitedByPeak", -30, -6, LoudnessTarget::youtube, 5},
        GainCase {"loudDown", -5, -3, LoudnessTarget::broadcast, -18},
        GainCase {"atMostThirty", -60, -40, LoudnessTarget::youtube, 30},
        GainCase {"peakTarget", -20, -7, LoudnessTarget::peak, 6},
        GainCase {"peakTargetClamped", -80, -60, LoudnessTarget::peak, 30},
        GainCase {"silence", -70, -180, LoudnessTarget::podcast, 30}),
    [](const auto& info) { return std::string(info.param.name); });

class Normalize : public test::EditOps {
protected:
    void SetUp() override
    {
        hooks.audio = std::make_shared<AudioEditHooks>();
        hooks.audio->measurePool = &pool;
        hooks.audio->measure = [this](const QString& path, double start, double duration) {
            const int now = ++inFlight;
            int seen = maxInFlight.load();
            // Keeps the highest count seen without a lock. A failed exchange reloads seen, so the
            // loop ends once this thread's count is stored or another has stored one at least as
            // high.
            while (now > seen && !maxInFlight.compare_exchange_weak(seen, now)) { }
            asked.fetch_add(1);
            lastStart = start;
            lastDuration = duration;
            --inFlight;
            if (path.endsWith("broken.wav"))
                return std::optional<Loudness::Result>();
            return std::optional<Loudness::Result>(Loudness::Result {-30, -6});
        };
        hooks.audio->noteNormalizeAll = [this](const QString& t) { notedAll = t; };
        EditOps::SetUp();

        MediaItem good = media(20), broken = media(20), silent = media(20, false);
        broken.url = QUrl::fromLocalFile("/tmp/broken.wav");
        Project p;
        p.media = {good, broken, silent};
        Clip a = test::makeClip("Interview", 0, 4, good.id);
        a.inPoint = 2;
        Clip b = test::makeClip("Broken", 4, 2, broken.id);
        Clip c = test::makeClip("No sound", 6, 2, silent.id);
        Clip d = test::makeClip("Muted", 8, 2, good.id);
        d.muted = true;
        Clip title = test::makeClip("Title", 10, 2, good.id);
        title.kind = Clip::ClipKind::title;
        p.tracks[3].clips = {a, b, c, d, title};
        load(p);
        ids = {a.id, b.id, c.id, d.id, title.id};
    }
    // Jobs write to the fixture's counters, so they must finish before its members are destroyed.
    void TearDown() override { pool.waitForDone(); }
    void land()
    {
        pool.waitForDone();
        scheduler.runPending();
    }
    std::optional<double> gain(int i) const { return model->clip(ids[i])->gainDB; }

    JobLane pool {2};
    QList<QUuid> ids;
    std::atomic<int> inFlight {0}, maxInFlight {0}, asked {0};
    std::atomic<double> lastStart {0}, lastDuration {0};
    QString notedAll;
};

TEST_F(Normalize, SetsTheGainOnceTheMeasurementLands)
{
    normalize(*model, ids[0], LoudnessTarget::youtube);
    EXPECT_EQ(model->status(), QString::fromUtf8("Measuring the loudness of Interview\u2026"));
    // The call returns before any gain is set; only the status has changed.
    EXPECT_FALSE(gain(0));
    land();
    EXPECT_EQ(lastStart.load(), 2);
    EXPECT_EQ(lastDuration.load(), 4);
    EXPECT_EQ(gain(0), 5.0);
    EXPECT_EQ(model->status(),
        QString::fromUtf8(
            "Interview measured -30.0 LUFS (peak -6.0 dB). Gain set to +5.0 dB for YouTube / Spotify "
            "(\u221214 LUFS)."));
    EXPECT_EQ(steps(), 1u);

    // The gain is worked out afresh from the reading, so a second run gives 5 again and not 10.
    normalize(*model, ids[0], LoudnessTarget::youtube); // gains do not accumulate
    land();
    EXPECT_EQ(gain(0), 5.0);
}

TEST_F(Normalize, ClipsWithoutSoundAndUnreadableFiles)
{
    normalize(*model, ids[2], LoudnessTarget::podcast);
    EXPECT_EQ(model->status(), "Select a clip with sound.");
    normalize(*model, QUuid::createUuid(), LoudnessTarget::podcast);
    EXPECT_EQ(model->status(), "Select a clip with sound.");
    normalize(*model, ids[1], LoudnessTarget::podcast);
    land();
    EXPECT_EQ(model->status(), "Couldn't read the sound of Broken.");
    EXPECT_FALSE(gain(1));
    // Soundless and unknown clips are refused before measuring, so the broken file accounts for
    // the single request.
    EXPECT_EQ(asked.load(), 1);
}

TEST_F(Normalize, AllSoundingClipsOnABoundedPool)
{
    hooks.audio->measurePool = nullptr; // the shared pool
    EXPECT_EQ(normalizePool().limit(), 2);
    normalizeAll(*model, LoudnessTarget::broadcast);
    EXPECT_EQ(notedAll, rawValue(LoudnessTarget::broadcast));
    // land() would wait for the fixture's own pool, which is not in use here.
    normalizePool().waitForDone();
    scheduler.runPending();
    EXPECT_EQ(asked.load(), 2); // not the silent, muted or title clips
    EXPECT_LE(maxInFlight.load(), 2);
    EXPECT_EQ(gain(0), 5.0); // held by the peak
    EXPECT_FALSE(gain(1));
    EXPECT_FALSE(gain(3));
    EXPECT_FALSE(gain(4));
}

} // namespace
} // namespace tx
