// The master deliveries on the real builder and media layer: which tracks get a stem and how the
// files are named, the "no sound" error, the PNG sequence's frames and progress, and the
// failures of a folder or a frame that cannot be written.
#include "export_test_fixture.h"
#include "model/project.h"
#include "render/basic_frame_renderer.h"
#include "render/orvalle_delivery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <atomic>
#include <vector>

namespace tx {

namespace {

// The fixture keeps two encoded sources for the whole suite, which the tests only read. Each test
// builds its own Project by value from the static helpers, so it can change tracks and settings
// without affecting the next test.
class ExportDeliveries : public test::ExportFixture {
protected:
    ExportDeliveries()
        : ExportFixture(std::make_shared<BasicFrameRenderer>())
    {
    }

    static void SetUpTestSuite()
    {
        // release() hands the folder to a raw static pointer, so it outlives this call and
        // TearDownTestSuite has to delete it. It must be set before the media is made, as both
        // paths are built from it.
        media = test::makeTempDir().release();
        // Three seconds of tone is longer than any clip cut from it here, so no stem runs past the
        // end of its source.
        ASSERT_TRUE(test::makeMedia(media->filePath("tone.m4a"),
            {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=3", "-ac", "2", "-c:a",
                "aac"}));
        ASSERT_TRUE(test::makeMedia(media->filePath("bars.mp4"),
            {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30:duration=3", "-c:v", "libx264", "-preset",
                "ultrafast", "-pix_fmt", "yuv420p"}));
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the folder with both sources. The pointer is
        // then cleared so that a repeated run of the suite doesn't start with a dangling one.
        delete media;
        media = nullptr;
    }

    static MediaItem tone()
    {
        MediaItem m = mediaItem(media->filePath("tone.m4a"), 3, false, true);
        // Each call builds a new item, but with the same id. That is how a clip made from one
        // tone() call finds the item that another call put in p.media.
        m.id = toneID;
        return m;
    }
    static MediaItem bars()
    {
        // Made without an audio stream and declared picture only, so a track of these clips must
        // not count as one with sound.
        MediaItem m = mediaItem(media->filePath("bars.mp4"), 3, true, false, {160, 120});
        m.id = barsID;
        return m;
    }
    static Clip clipOf(const MediaItem& m, double duration = 2) { return clip(m.id, 0, duration); }

    // An unnamed video track whose only clip is a colour, then "Music", then "Voice/Over".
    static Project threeTracks()
    {
        Project p;
        p.settings.width = 160;
        p.settings.height = 120;
        p.media = {tone(), bars()};
        Clip colour;
        colour.kind = Clip::ClipKind::color;
        colour.duration = 2;
        // This replaces the tracks a new Project comes with. Tests rely on the order: index 0 is
        // the picture track whose clips they swap, and the last two are the audio tracks that one
        // of them removes.
        p.tracks = {track(TrackKind::video, {}, {colour}), track(TrackKind::audio, "Music", {clipOf(tone())}),
            track(TrackKind::audio, "Voice/Over", {clipOf(tone())})};
        return p;
    }

    static inline QTemporaryDir* media = nullptr;
    static inline const QUuid toneID = QUuid::createUuid();
    static inline const QUuid barsID = QUuid::createUuid();
};

TEST_F(ExportDeliveries, SoundTracksSkipMutedSilentAndPictureOnlyTracks)
{
    Project p = threeTracks();
    Clip mutedClip = clipOf(tone());
    mutedClip.muted = true;
    // Solo is set to show that it doesn't narrow the list: the tracks without it are still
    // expected in the result.
    Track soloed = track(TrackKind::audio, "Solo", {clipOf(tone())});
    soloed.solo = true;
    Track muted = track(TrackKind::audio, "Muted", {clipOf(tone())});
    muted.muted = true;
    p.tracks << track(TrackKind::video, "Sound on video", {clipOf(tone())}) << muted
             << track(TrackKind::audio, "Muted clips", {mutedClip})
             << track(TrackKind::video, "Pictures", {clipOf(bars())}) << soloed;
    QStringList names;
    for (const Track& t : OrvalleDelivery::soundTracks(p))
        names << t.name;
    // The result keeps the project's track order. A video track counts when its clip has sound,
    // while a muted track, a track whose only clip is muted and the tracks of pictures or colour
    // drop out.
    EXPECT_EQ(names, (QStringList {"Music", "Voice/Over", "Sound on video", "Solo"}));
}

TEST_F(ExportDeliveries, StemsAreNumberedAmongTheTracksWithSound)
{
    std::vector<double> progress;
    std::optional<MediaError> error;
    const QString folder = out->filePath("Show Stems");
    const QStringList files = OrvalleDelivery::exportStems(
        threeTracks(), folder, [&](double v) { progress.push_back(v); }, Exporter::deliveryHost(settings),
        &error);
    ASSERT_FALSE(error) << error->message.toStdString();
    // Music is the project's second track but gets 01, since the colour track above it has no
    // sound and takes no number. The slash in Voice/Over becomes a dash, as it would otherwise
    // name a subfolder.
    EXPECT_EQ(files, (QStringList {folder + "/01 Music.m4a", folder + "/02 Voice-Over.m4a"}));
    // Hidden files are listed too, so a temporary file left beside the stems would fail the
    // comparison.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
        (QStringList {"01 Music.m4a", "02 Voice-Over.m4a"}));
    // One report follows each finished stem: 1/2, then 2/2.
    EXPECT_EQ(progress, (std::vector<double> {0.5, 1.0}));

    // Each stem lasts the project's two seconds.
    QByteArray probe;
    ASSERT_EQ(test::runProgram("ffprobe",
                  {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", files[0]}, &probe),
        0);
    // The source lasts three seconds, so a result near 2.0 shows the stem was cut to the timeline.
    // The tolerance leaves room for AAC's whole frames of 1024 samples, about 21 ms each at 48
    // kHz.
    EXPECT_NEAR(probe.trimmed().toDouble(), 2.0, 0.05);
    EXPECT_EQ(live.generation(), 0u); // the stem copies never reach a live project
}

TEST_F(ExportDeliveries, NoSoundFailsWithCode10AndLeavesTheEmptyFolder)
{
    Project p = threeTracks();
    // Dropping both audio tracks leaves only the colour clip, so the timeline has length but no
    // sound.
    p.tracks.removeLast();
    p.tracks.removeLast();
    std::optional<MediaError> error;
    const QString folder = out->filePath("Stems");
    EXPECT_TRUE(OrvalleDelivery::exportStems(
        p, folder, [](double) {}, Exporter::deliveryHost(settings), &error)
                    .isEmpty());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, QStringLiteral("Tavrix"));
    EXPECT_EQ(error->code, 10);
    EXPECT_EQ(error->message, QStringLiteral("There's no sound on the timeline to make stems from."));
    // The folder is expected even though the call fails, so looking for sound before making the
    // folder would break this test.
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_TRUE(QDir(folder).isEmpty());
}

TEST_F(ExportDeliveries, ACancelBeforeAStemStopsTheStems)
{
    // The request is made before the delivery starts, so exportStems must not clear a cancel that
    // is already pending.
    Exporter::cancel();
    std::optional<MediaError> error;
    OrvalleDelivery::exportStems(
        threeTracks(), out->filePath("Stems"), [](double) {}, Exporter::deliveryHost(settings), &error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, -11819);
    EXPECT_TRUE(QDir(out->filePath("Stems")).isEmpty());
}

TEST_F(ExportDeliveries, ACancelAfterTheFirstStemKeepsItAndWritesNoMore)
{
    std::vector<double> progress;
    std::optional<MediaError> error;
    const QString folder = out->filePath("Stems");
    OrvalleDelivery::exportStems(
        threeTracks(), folder,
        [&](double v) {
            progress.push_back(v);
            Exporter::cancel(); // pressed while the first stem's progress arrives
        },
        Exporter::deliveryHost(settings), &error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, -11819);
    // The callback runs once the first of two stems is written, hence 1/2. The cancel it makes
    // must be seen before the second stem starts, and the finished file must stay whole, as its
    // duration below shows.
    EXPECT_EQ(progress, (std::vector<double> {0.5}));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList {"01 Music.m4a"}));
    QByteArray probe;
    ASSERT_EQ(
        test::runProgram("ffprobe",
            {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", folder + "/01 Music.m4a"},
            &probe),
        0);
    EXPECT_NEAR(probe.trimmed().toDouble(), 2.0, 0.05);
}

// The stems are written only through the host the export lends: its writer's outcome decides each
// stem, and its cancel request (not the process-wide one) stops them.
TEST_F(ExportDeliveries, StemsAreWrittenThroughTheHostAndFailOnItsOutcome)
{
    struct Case {
        const char* what;
        Exporter::Written outcome;
        int code;
        QString message;
    };
    const std::vector<Case> cases {
        {"unfinished", {std::nullopt, false}, Exporter::stemUnfinished, "The Music stem didn't finish."},
        {"write error", {MediaError::make(MediaError::writeFailed, "disk full"), false},
            MediaError::writeFailed, "disk full"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        DeliveryHost host = Exporter::deliveryHost(settings);
        QStringList asked;
        // The replaced writer makes no file. It only notes what it was asked for and returns the
        // case's outcome, so the result depends on how exportStems handles that outcome.
        host.write
            = [&](const std::shared_ptr<ExportSession>&, const QString& file, ExportSession::FileType type) {
                  EXPECT_EQ(type, ExportSession::FileType::appleM4A);
                  asked << QFileInfo(file).fileName();
                  return k.outcome;
              };
        std::optional<MediaError> error;
        const QStringList files = OrvalleDelivery::exportStems(
            threeTracks(), out->filePath(k.what), [](double) {}, host, &error);
        EXPECT_TRUE(files.isEmpty());
        // Only the first stem is asked for: a failed one ends the delivery rather than moving on
        // to Voice/Over.
        EXPECT_EQ(asked, (QStringList {"01 Music.m4a"}));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, k.code);
        EXPECT_EQ(error->message, k.message);
    }

    std::atomic<bool> stop {true};
    DeliveryHost host = Exporter::deliveryHost(settings);
    // The host holds only a pointer to the flag, so the flag must outlive the call. It is already
    // true here, so the writer must never run.
    host.cancelled = &stop;
    host.write = [](const std::shared_ptr<ExportSession>&, const QString&, ExportSession::FileType) {
        ADD_FAILURE() << "a cancelled delivery wrote a stem";
        return Exporter::Written {};
    };
    std::optional<MediaError> error;
    OrvalleDelivery::exportStems(
        threeTracks(), out->filePath("Stopped"), [](double) {}, host, &error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, Exporter::cancelledCode);
    // The process-wide request is still unset, so the cancelled code above can only have come from
    // the host's own flag.
    EXPECT_FALSE(Exporter::wasCancelled());
}

TEST_F(ExportDeliveries, PngSequenceWritesEveryFrameWithProgressEveryFifth)
{
    Project p = threeTracks();
    p.settings.fps = 30;
    // At 2.5 seconds this clip is the longest on the timeline, the audio clips lasting 2. The
    // count follows from it: 2.5 × 30 = 75 frames.
    p.tracks[0].clips = {clipOf(bars(), 2.5)};
    std::vector<double> progress;
    std::optional<MediaError> error;
    const QString folder = out->filePath("Frames");
    const int n = OrvalleDelivery::exportPNGSequence(
        p, folder, [&](double v) { progress.push_back(v); }, Exporter::deliveryHost(settings), &error);
    ASSERT_FALSE(error) << error->message.toStdString();
    EXPECT_EQ(n, 75);
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 75);
    EXPECT_EQ(files.first(), QStringLiteral("000001.png"));
    EXPECT_EQ(files.last(), QStringLiteral("000075.png"));
    EXPECT_EQ(QImage(QDir(folder).filePath("000040.png")).size(), QSize(160, 120));

    std::vector<double> want;
    // Reports come at indexes 0, 5, … 70, which makes 15. The last frame has index 74 and isn't
    // among them, so the closing 1.0 is a report of its own.
    for (int i = 0; i < 75; i += 5)
        want.push_back(double(i + 1) / 75.0); // after pictures 1, 6, …, 71
    want.push_back(1.0);
    // The doubles are compared exactly, so the delivery has to form the same quotient, (i + 1) /
    // total.
    EXPECT_EQ(progress, want);
}

TEST_F(ExportDeliveries, PngSequenceAtZeroFpsOrZeroLengthStillWritesAFrame)
{
    Project p = threeTracks();
    // An empty track makes the timeline zero long, and the rate is zero as well. Either alone
    // would give a count of 0 frames, so the delivery must raise it to at least one.
    p.tracks = {track(TrackKind::video, "V", {})};
    p.settings.fps = 0;
    std::optional<MediaError> error;
    EXPECT_EQ(OrvalleDelivery::exportPNGSequence(
                  p, out->filePath("One"), [](double) {}, Exporter::deliveryHost(settings), &error),
        1);
    EXPECT_FALSE(error);
    EXPECT_TRUE(QFile::exists(out->filePath("One/000001.png")));
}

TEST_F(ExportDeliveries, AFrameOrFolderThatCannotBeWrittenFailsThePngSequence)
{
    Project p = threeTracks();
    p.tracks[0].clips = {clipOf(bars(), 0.5)};

    // A folder where frame 3 should go: that frame cannot be written.
    const QString folder = out->filePath("Frames");
    // mkpath makes the output folder as well as the directory that holds the name of frame 3.
    // Frames 1 and 2 have free names, so the failure comes at the third.
    ASSERT_TRUE(QDir().mkpath(folder + "/000003.png"));
    std::optional<MediaError> error;
    OrvalleDelivery::exportPNGSequence(
        p, folder, [](double) {}, Exporter::deliveryHost(settings), &error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, QStringLiteral("Tavrix"));
    EXPECT_EQ(error->code, 13);
    EXPECT_EQ(error->message, QStringLiteral("Couldn't write frame 000003.png."));

    // A folder that cannot be made (a file lies where its parent should be).
    QFile blocker(out->filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Cleared so that the check below can't pass on the error left by the frame failure.
    error.reset();
    OrvalleDelivery::exportPNGSequence(
        p, out->filePath("file/Frames"), [](double) {}, Exporter::deliveryHost(settings), &error);
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->message.isEmpty());
}

} // namespace

} // namespace tx
