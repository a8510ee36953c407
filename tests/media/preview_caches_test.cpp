/*
 * Checks how PreviewCaches picks thumbnail times and fills its thumbnail and waveform caches,
 * using real media made for the tests. A test builds an item, asks for a preview or adds the item
 * by a project edit, then calls settle(), which waits for the workers and runs what they posted;
 * results may be read as final after that. The model's mediaVersion works as a counter of
 * published results, so an unchanged value shows that nothing was made again. The stepping clock,
 * the log and the waveform file on disk tell a slow read from a cache hit.
 */
#include "media/preview_caches.h"

#include "media/waveform_pro.h"
#include "support/editor_fixture.h"
#include "support/scoped_settings.h"
#include "support/stepping_clock.h"
#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tx {
namespace {

using test::SteppingClock;

// One duration in seconds and the thumbnail times expected for it. For 8 s there are three times,
// 8 / 3 = 2.667 s apart and starting at 0.05: 0.05, 2.717 and 5.383, written here to two decimals.
struct TimesCase {
    const char* name;
    double duration;
    std::vector<double> times;
};

// googletest finds this overload by argument lookup and prints the case name in a failure instead
// of a dump of the struct's bytes.
void PrintTo(const TimesCase& c, std::ostream* os)
{
    *os << c.name;
}

class ThumbTimes : public testing::TestWithParam<TimesCase> { };

TEST_P(ThumbTimes, SpreadOverTheDurationFrom005)
{
    const auto& c = GetParam();
    const auto times = PreviewCaches::thumbTimes(c.duration);
    // Must be fatal: the loop below indexes c.times by the size of the result. The tolerance of
    // 0.005 there covers expected values rounded to two decimals, such as 2.72 for 2.7167.
    ASSERT_EQ(times.size(), c.times.size());
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(times[i], c.times[i], 0.005) << i;
}

// A duration of zero and one that is not a number must still give one usable time, 0.05, rather
// than an empty list or a division that spreads NaN. Sixty seconds gives twelve times, 60 / 12 = 5
// s apart.
INSTANTIATE_TEST_SUITE_P(Cases, ThumbTimes,
    testing::Values(TimesCase {"ThreeSeconds", 3, {0.05}}, TimesCase {"EightSeconds", 8, {0.05, 2.72, 5.38}},
        TimesCase {"SixtySeconds", 60,
            {0.05, 5.05, 10.05, 15.05, 20.05, 25.05, 30.05, 35.05, 40.05, 45.05, 50.05, 55.05}},
        TimesCase {"Zero", 0, {0.05}}, TimesCase {"Unknown", std::nan(""), {0.05}}),
    [](const auto& info) { return std::string(info.param.name); });

// Fixture with a model, real media files in one temporary folder and the support folder in
// another. The caches are destroyed and made anew for each test, so no entry passes from one test
// to the next.
class Previews : public test::EditorFixture {
protected:
    void SetUp() override
    {
        // Switched before make() and the caches, so that both start with the temporary support
        // folder in force.
        supportDir.emplace("TX_SUPPORT_DIR", support->path().toUtf8());
        make();
        PreviewCaches::Setup s;
        // The caches get the address of the member, so a test can change the clock later by
        // assigning to workerClock. It must do so before it starts a worker.
        s.clock = &workerClock;
        caches = std::make_unique<PreviewCaches>(*model, s);
    }
    void TearDown() override
    {
        // The caches go first because their destruction waits for the workers, which must not see
        // the support folder change while they run.
        caches.reset();
        supportDir.reset();
    }

    // Makes an item whose flags and duration are given by hand, not read from the file. With empty
    // args no file is written and the URL points at nothing, which is how the tests get unreadable
    // media.
    MediaItem item(
        const QString& name, const QStringList& args, bool video, bool audio, bool image, double duration)
    {
        MediaItem m;
        m.name = name;
        const QString path = files->path() + "/" + name;
        if (!args.isEmpty()) {
            EXPECT_TRUE(test::makeMedia(path, args));
        }
        m.url = QUrl::fromLocalFile(path);
        m.hasVideo = video;
        m.hasAudio = audio;
        m.isImage = image;
        m.duration = duration;
        return m;
    }
    // Lets the workers end and runs what they posted to the main thread.
    void settle()
    {
        // The order matters: posts run before the workers have ended would miss the results still
        // to come.
        caches->waitForWorkers();
        scheduler.runPending();
    }

    std::unique_ptr<QTemporaryDir> support = test::makeTempDir();
    std::unique_ptr<QTemporaryDir> files = test::makeTempDir();
    std::optional<test::EnvironmentSwitch> supportDir; // the support folder is `support` during a test
    SteppingClock workerClock {0};
    std::unique_ptr<PreviewCaches> caches;
};

TEST_F(Previews, MovieThumbnailsFitTheirBoxAndAreMadeOnce)
{
    const MediaItem movie
        = item("m.mkv", {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=10:duration=8", "-c:v", "ffv1"},
            true, false, false, 8);
    const int before = model->mediaVersion();
    caches->generateThumbs(movie);
    EXPECT_TRUE(caches->thumbs(movie).isEmpty()); // not yet on the main thread
    settle();
    const auto thumbs = caches->thumbs(movie);
    ASSERT_EQ(thumbs.size(), 3);
    // The source is 4:3, so a height of 136 gives a width of 136 * 4 / 3 = 181.3, cut to 181.
    for (const QImage& t : thumbs)
        EXPECT_EQ(t.size(), QSize(181, 136));
    // Three pictures raise the version by one: the list is published as a whole.
    EXPECT_EQ(model->mediaVersion(), before + 1);
    caches->generateThumbs(movie);
    settle();
    EXPECT_EQ(model->mediaVersion(), before + 1);
}

TEST_F(Previews, AnEmptyListIsFinalAndSoundGetsNoThumbnails)
{
    const MediaItem broken = item("gone.mov", {}, true, true, false, 10);
    caches->generateThumbs(broken);
    settle();
    // thumbs() is empty for a missing entry too, so contains() is what shows that the failure was
    // stored.
    ASSERT_TRUE(caches->thumbCache().contains(broken.id));
    EXPECT_TRUE(caches->thumbs(broken).isEmpty());
    const int after = model->mediaVersion();
    caches->generateThumbs(broken);
    settle();
    EXPECT_EQ(model->mediaVersion(), after);

    const MediaItem sound = item("s.wav", {"-f", "lavfi", "-i", "sine=duration=1"}, false, true, false, 1);
    caches->generateThumbs(sound);
    settle();
    // Sound leaves no entry at all, unlike the movie that failed and left an empty one.
    EXPECT_FALSE(caches->thumbCache().contains(sound.id));
    EXPECT_TRUE(caches->thumbs(sound).isEmpty());
}

TEST_F(Previews, StillsAreDecodedSmallAndAFailureIsRetried)
{
    const MediaItem still = item(
        "big.png", {"-f", "lavfi", "-i", "testsrc2=size=1000x500", "-frames:v", "1"}, true, false, true, 0);
    caches->generateThumbs(still);
    settle();
    ASSERT_EQ(caches->thumbs(still).size(), 1);
    // The 1000x500 source keeps its 2:1 shape: 1000 * 0.48 = 480 and 500 * 0.48 = 240.
    EXPECT_EQ(caches->thumbs(still)[0].size(), QSize(480, 240));

    MediaItem unreadable = item("bad.png", {}, true, false, true, 0);
    caches->generateThumbs(unreadable);
    settle();
    // A still that fails leaves no entry, so the request after the file has appeared reads it
    // afresh. A movie's failure is stored instead and stops later requests.
    EXPECT_FALSE(caches->thumbCache().contains(unreadable.id));
    QFile::copy(still.url.toLocalFile(), unreadable.url.toLocalFile());
    caches->generateThumbs(unreadable);
    settle();
    EXPECT_EQ(caches->thumbs(unreadable).size(), 1);
}

// Media that reach the project by other roads than the import (a reversed or slowed render, a
// freeze frame, an undo bringing an item back) get their previews with the change that adds them.
TEST_F(Previews, MediaAddedByAProjectChangeGetThumbnailsAndWaveformAtOnce)
{
    const MediaItem movie = item("reversed.mkv",
        {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=10:duration=8", "-f", "lavfi", "-i",
            "sine=frequency=440:duration=8", "-c:v", "ffv1", "-c:a", "pcm_s16le", "-shortest"},
        true, true, false, 8);
    MediaItem unreadable = item("frozen.png", {}, true, false, true, 5);
    // The edit replaces the whole project with this copy. No generate call is made, so the
    // previews checked below can come only from the caches reacting to the change.
    Project p = model->project();
    p.media += {movie, unreadable};
    (void)model->edit(QStringLiteral("Reverse"), wholeDocument(), [&](Project& q) { q = p; });
    EXPECT_TRUE(caches->waveCache().contains(movie.id)) << "the placeholder is stored at once";
    settle();
    EXPECT_EQ(caches->thumbs(movie).size(), 3);
    ASSERT_TRUE(caches->waveCache().contains(movie.id));
    EXPECT_TRUE(caches->wave(movie).complete);
    EXPECT_FALSE(caches->thumbCache().contains(unreadable.id));

    // Further changes start nothing again: neither the movie's finished previews nor the still
    // that failed (a call still retries it).
    const int version = model->mediaVersion();
    // The file is made readable before the next edit. If the edit started another attempt it would
    // now succeed, so the entry still missing afterwards proves that none was made.
    QFile::copy(item("source.png", {"-f", "lavfi", "-i", "testsrc2=size=64x36", "-frames:v", "1"}, true,
                    false, true, 5)
                    .url.toLocalFile(),
        unreadable.url.toLocalFile());
    p.name = QStringLiteral("Renamed");
    (void)model->edit(QStringLiteral("Rename"), wholeDocument(), [&](Project& q) { q = p; });
    settle();
    EXPECT_EQ(model->mediaVersion(), version);
    EXPECT_FALSE(caches->thumbCache().contains(unreadable.id));
    caches->generateThumbs(unreadable);
    settle();
    EXPECT_EQ(caches->thumbs(unreadable).size(), 1);
}

TEST_F(Previews, WaveformGoesFromPlaceholderThroughPartialsToCompleteAndIsSaved)
{
    const MediaItem sound = item(
        "tone.wav", {"-f", "lavfi", "-i", "sine=sample_rate=22050:duration=30"}, false, true, false, 30);
    workerClock = SteppingClock(1); // every buffer is "late": partials flow, and the read is slow
    std::vector<std::pair<int, bool>> seen; // (buckets, complete) at each raise of mediaVersion
    int version = model->mediaVersion();
    // The signal may come without a new version, so the handler records a state only when the
    // number has moved. It runs inside settle(), as the posted results reach the model.
    QObject::connect(model.get(), &EditorModel::mediaChanged, [&] {
        if (model->mediaVersion() != version) {
            version = model->mediaVersion();
            seen.push_back({caches->wave(sound).count(), caches->wave(sound).complete});
        }
    });
    caches->generateWave(sound);
    ASSERT_TRUE(caches->waveCache().contains(sound.id));
    EXPECT_EQ(caches->wave(sound), WaveData());
    caches->generateWave(sound); // the placeholder stops a second read
    settle();
    // Two raises are the least that can show a partial waveform followed by the complete one.
    ASSERT_GE(seen.size(), 2u);
    // Stops before the last entry, which is the complete one and is checked by itself. Bucket
    // counts may repeat between partials but must not shrink.
    for (std::size_t i = 0; i + 1 < seen.size(); ++i) {
        EXPECT_FALSE(seen[i].second);
        EXPECT_LE(seen[i].first, seen[i + 1].first);
    }
    EXPECT_EQ(seen.back(), (std::pair<int, bool> {2994, true})); // 661,500 samples / 221, rounded up
    EXPECT_TRUE(logText().contains("Reading the sound shape of tone.wav took"));
    EXPECT_EQ(WaveformPro::cached(sound.url.toLocalFile()), caches->wave(sound));
}

TEST_F(Previews, ACachedWaveformIsUsedWithoutReadingOrLogging)
{
    const MediaItem sound
        = item("cached.wav", {"-f", "lavfi", "-i", "sine=duration=1"}, false, true, false, 1);
    // One bucket and a duration of 7 s cannot come from a one-second tone, so finding these values
    // again proves that they came from the saved file.
    WaveData stored;
    stored.mins = {-0.5f};
    stored.maxs = {0.5f};
    stored.rms = {0.25f};
    stored.duration = 7;
    stored.complete = true;
    WaveformPro::save(stored, sound.url.toLocalFile());
    // A bigger step than the one that makes a read count as slow in the test above, so a missing
    // log line means that no read was timed, not that it was quick.
    workerClock = SteppingClock(10);
    caches->generateWave(sound);
    settle();
    EXPECT_EQ(caches->wave(sound), stored);
    EXPECT_FALSE(logText().contains("Reading the sound shape"));
}

TEST_F(Previews, UnreadableSoundEndsEmptyAndIsNotRetried)
{
    const MediaItem gone = item("gone.wav", {}, false, true, false, 1);
    caches->generateWave(gone);
    settle();
    EXPECT_TRUE(caches->waveCache().contains(gone.id));
    // The entry left behind equals the placeholder, and an existing entry is what stops a second
    // read. drop() removes it.
    EXPECT_EQ(caches->wave(gone), WaveData());
    caches->drop(gone.id);
    EXPECT_FALSE(caches->waveCache().contains(gone.id));
}

TEST_F(Previews, ResultsArrivingAfterTheCachesAreGoneAreDropped)
{
    const MediaItem sound = item("late.wav", {"-f", "lavfi", "-i", "sine=duration=1"}, false, true, false, 1);
    caches->generateWave(sound);
    caches->generateThumbs(item(
        "late.png", {"-f", "lavfi", "-i", "testsrc2=size=64x48", "-frames:v", "1"}, true, false, true, 0));
    const int before = model->mediaVersion();
    caches.reset(); // waits for the workers; their posts are still queued
    // Runs the posts whose target no longer exists; they must neither touch it nor raise the
    // version.
    scheduler.runPending();
    EXPECT_EQ(model->mediaVersion(), before);
}

} // namespace
} // namespace tx
