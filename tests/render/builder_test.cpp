/*
 * Checks how a project's timeline becomes a composition of media tracks, instructions and an audio
 * mix. One media file is encoded for the whole suite; helpers make clips that refer to it, put
 * them on one track of a project and build that project into a caches folder belonging to the
 * single test. The tests then read the result back: where a clip was routed, how far the tracks
 * reach, whether the project was pinned. The parameterised and plain tests further down call the
 * timing rules directly and need no media. Preview builds deliver their result through a manual
 * scheduler, which the test has to pump.
 */
#include "render/builder.h"

#include "model/project.h"
#include "platform/image/affine_transform.h"
#include "platform/media/asset.h"
#include "platform/media/composition.h"
#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"
#include "render/black_clip.h"
#include "render/preview_builder.h"
#include "render/render_meter.h"
#include "render/tx_compositor.h"
#include "render/tx_instruction.h"
#include "support/test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

namespace tx {

namespace {

// One media file of 4 s (320x180 picture at 30 fps, stereo sound) for the whole suite.
class BuilderTest : public ::testing::Test {
protected:
    // The directory is released from its smart pointer because it must outlive each single test;
    // TearDownTestSuite deletes it. The duration, picture size and sound channels given to the
    // encoder have to agree with what media() declares.
    static void SetUpTestSuite()
    {
        dir = test::makeTempDir().release();
        mediaPath = dir->path() + "/clip.mp4";
        ASSERT_TRUE(test::makeMedia(mediaPath,
            {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=4", "-f", "lavfi", "-i",
                "sine=frequency=440:sample_rate=48000:duration=4", "-ac", "2", "-c:v", "libx264", "-preset",
                "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"}));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }

    // Describes the encoded file by hand instead of probing it, so a change to the encoder
    // arguments in SetUpTestSuite has to be repeated here.
    static MediaItem media()
    {
        MediaItem m;
        m.id = mediaID();
        m.url = QUrl::fromLocalFile(mediaPath);
        m.duration = 4;
        m.hasVideo = true;
        m.hasAudio = true;
        m.size = {320, 180};
        return m;
    }
    // The id is created once and then kept, so clips made by clip() find the item made by media()
    // although both are built anew on each call.
    static QUuid mediaID()
    {
        static const QUuid id = QUuid::createUuid();
        return id;
    }
    // The in-point is where the clip starts in the source, in seconds. The file is 4 s long, so
    // inPoint + duration should stay within 4 unless a test wants otherwise.
    static Clip clip(double start, double duration, double inPoint = 0)
    {
        Clip c;
        c.start = start;
        c.duration = duration;
        c.inPoint = inPoint;
        c.mediaID = mediaID();
        return c;
    }
    // A title has no media behind it, so it takes a place in the track's list without getting a
    // route. That lets a test push a media clip to an odd position.
    static Clip title(double start, double duration)
    {
        Clip c;
        c.kind = Clip::ClipKind::title;
        c.start = start;
        c.duration = duration;
        return c;
    }

    // The clips go on the track at index 2, so a default project has to have at least three
    // tracks. The 320x180 frame equals the media's picture size.
    Project project(QList<Clip> videoClips)
    {
        Project p;
        p.settings.width = 320;
        p.settings.height = 180;
        p.media = {media()};
        p.tracks[2].clips = std::move(videoClips);
        return p;
    }

    // A failed build is recorded with its message but does not stop the test, because a fatal
    // assertion cannot be used in a function that returns a value. The caller then gets an empty
    // composition.
    BuiltComposition build(const Project& p, bool exporting = false)
    {
        QString error;
        Builder::Options options;
        options.cachesFolder = caches->path();
        auto built = Builder::build(p, exporting, options, &error);
        EXPECT_TRUE(built.has_value()) << error.toStdString();
        return built ? *built : BuiltComposition {};
    }

    static inline QTemporaryDir* dir = nullptr;
    static inline QString mediaPath;
    // GoogleTest makes a new fixture object for each test, so each one starts with its own caches
    // folder and writes its own black movie.
    std::unique_ptr<QTemporaryDir> caches = test::makeTempDir();
};

// With no tracks at all the length falls back to one frame: 1/30 s, which is 20 units at timescale
// 600. The base track is then the only track, and one instruction still covers the whole length.
// As this is not an export build, no project is pinned to the instruction.
TEST_F(BuilderTest, AnEmptyProjectIsOneFrameOfBlackBaseWithNoRoutes)
{
    Project p;
    p.settings.width = 64;
    p.settings.height = 36;
    p.tracks.clear();
    const BuiltComposition b = build(p);
    EXPECT_DOUBLE_EQ(b.duration, 1.0 / 30);
    EXPECT_TRUE(b.routes.isEmpty());
    EXPECT_TRUE(b.audioMix.inputParameters.empty());
    ASSERT_EQ(b.composition->trackList().size(), 1u);
    EXPECT_EQ(b.videoTrackIDs, (std::vector<std::int32_t> {b.baseTrackID}));
    EXPECT_EQ(b.composition->duration(), MediaTime::fromSeconds(1.0 / 30, 600));
    ASSERT_EQ(b.videoComposition.instructions.size(), 1u);
    const auto* instruction = dynamic_cast<const TXInstruction*>(b.videoComposition.instructions[0].get());
    ASSERT_NE(instruction, nullptr);
    EXPECT_EQ(instruction->timeRange.duration, MediaTime::fromSeconds(1.0 / 30, 600));
    EXPECT_EQ(b.videoComposition.renderSize, QSize(64, 36));
    EXPECT_EQ(b.videoComposition.frameDuration, MediaTime(1, 30));
    EXPECT_EQ(instruction->pinnedProject, nullptr);
}

// Lanes alternate with the clip's position in the list. The title holds position 0, so the media
// clip at position 1 belongs on lane 1, and lane 0 is created but stays without segments.
TEST_F(BuilderTest, AFirstMediaClipAtAnOddPositionMakesBothLanesAndRoutesToLaneOne)
{
    const Project p = project({title(0, 2), clip(2, 1.5, 0.5)});
    const BuiltComposition b = build(p);
    ASSERT_EQ(b.videoTrackIDs.size(), 3u); // base, lane 0 (empty), lane 1
    const Clip& placed = p.tracks[2].clips[1];
    ASSERT_TRUE(b.routes.contains(placed.id));
    const LiveProject::Route route = b.routes.value(placed.id);
    EXPECT_EQ(route.trackID, b.videoTrackIDs[2]);
    EXPECT_EQ(route.orientation, 1u);
    EXPECT_EQ(route.natural, (SizeD {320, 180}));
    EXPECT_TRUE(b.composition->track(b.videoTrackIDs[1])->segments().empty());

    // The clip's source second 1.0 plays at timeline 2.5 on its lane.
    const auto mapped = b.composition->track(route.trackID)->map(2.5);
    // The clip starts at 2 with in-point 0.5, so timeline 2.5 is 0.5 s into it: 0.5 + 0.5 = 1.0 in
    // the source. The total length is 2 + 1.5 = 3.5.
    ASSERT_TRUE(mapped.has_value());
    EXPECT_NEAR(mapped->sourceSeconds, 1.0, 1e-6);
    EXPECT_DOUBLE_EQ(b.duration, 3.5);
    // Its sound went to audio lane 1 of the same track.
    EXPECT_EQ(b.composition->tracks(MediaType::audio).size(), 2u);
    // There are two audio tracks but one set of mix parameters, for the one clip that has sound.
    EXPECT_EQ(b.audioMix.inputParameters.size(), 1u);
}

// The two bad clips stand before the good one in the list. If just one of them were still counted,
// the good clip would be at position 1 and need lane 1, which would make three video tracks
// instead of two.
TEST_F(BuilderTest, ClipsWithNonFiniteTimingAreLeftOutAndTakeNoPosition)
{
    Clip bad = clip(NAN, 1);
    Clip huge = clip(1, INFINITY);
    const Project p = project({bad, huge, clip(0, 1)});
    const BuiltComposition b = build(p);
    EXPECT_EQ(b.routes.size(), 1);
    EXPECT_EQ(b.videoTrackIDs.size(), 2u); // base and lane 0 only
    EXPECT_DOUBLE_EQ(b.duration, 1.0);
}

// The size is limited per side: the width drops to the maximum while the height of 9 is kept. The
// frame rate is held between 1 and maxFps, so 1 passes unchanged and -5 becomes 1.
TEST_F(BuilderTest, ExportBuildsPinTheirProjectAndCapTheFrameSizeAndRate)
{
    Project p = project({clip(0, 1)});
    p.settings.width = 100000;
    p.settings.height = 9;
    p.settings.fps = 1000000;
    EXPECT_EQ(Builder::renderSize(p), QSize(Builder::maxRenderSide, 9));
    EXPECT_EQ(Builder::fps(p), Builder::maxFps);
    p.settings.fps = 1;
    EXPECT_EQ(Builder::fps(p), 1);
    p.settings.fps = -5;
    EXPECT_EQ(Builder::fps(p), 1);

    // An export instruction carries the project and the routes itself, so it does not depend on
    // later edits. The pinned project is compared by value with the one that was built.
    const Project small = project({clip(0, 1)});
    const BuiltComposition b = build(small, true);
    const auto* instruction = dynamic_cast<const TXInstruction*>(b.videoComposition.instructions[0].get());
    ASSERT_NE(instruction, nullptr);
    ASSERT_NE(instruction->pinnedProject, nullptr);
    EXPECT_EQ(*instruction->pinnedProject, small);
    EXPECT_EQ(instruction->routes.size(), 1);
}

// A clip's tail under the next clip's transition can run past the timeline's end: the black base
// and the instruction reach as far, so every frame of the composition is drawn.
TEST_F(BuilderTest, ATailPastTheTimelineEndIsCoveredByTheBaseAndTheInstruction)
{
    // The first clip uses 0 to 2 of its 4 s source, so 2 s are left and the 1 s transition gets
    // its full tail, up to timeline 3. The second clip ends at 2 + 0.5 = 2.5, before that tail
    // does.
    Clip b = clip(2, 0.5, 2);
    b.transitionIn
        = TransitionInstance {QStringLiteral("t.cross-dissolve"), QStringLiteral("dissolve"), 1.0, {}};
    const BuiltComposition built = build(project({clip(0, 2), b}));
    // The reported duration stays the timeline's 2.5 s; only the composition, its base track and
    // the instruction extend to 3 s.
    EXPECT_DOUBLE_EQ(built.duration, 2.5);
    EXPECT_EQ(built.composition->duration(), MediaTime(3, 1)) << "the first clip plays on for 1 s";
    EXPECT_EQ(built.composition->track(built.baseTrackID)->timeRange().end(), MediaTime(3, 1));
    ASSERT_EQ(built.videoComposition.instructions.size(), 1u);
    EXPECT_EQ(
        built.videoComposition.instructions[0]->timeRange, (TimeRange {MediaTime::zero(), MediaTime(3, 1)}));
}

// Only playback is metered: the compositor an export build makes by default has no meter.
TEST_F(BuilderTest, TheDefaultCompositorIsMeteredForPreviewBuildsOnly)
{
    // The compositor exists only once the factory is called, so the test calls it for both kinds
    // of build. The meter is compared by address: a preview build must use the shared one.
    for (const bool exporting : {false, true}) {
        const BuiltComposition built = build(project({clip(0, 1)}), exporting);
        ASSERT_TRUE(built.videoComposition.customVideoCompositorFactory);
        const auto compositor
            = std::dynamic_pointer_cast<TXCompositor>(built.videoComposition.customVideoCompositorFactory());
        ASSERT_TRUE(compositor);
        EXPECT_EQ(compositor->meter(), exporting ? nullptr : &RenderMeter::shared()) << exporting;
    }
}

// Follows one movie through reuse, deletion and truncation. Odd sizes are rounded up to even ones,
// so 321x179 is stored as 322x180, and the file name carries the rounded size.
TEST_F(BuilderTest, TheBlackMovieIsReusedAndWrittenAgainAfterDeletionOrTruncation)
{
    QString error;
    const QString folder = caches->path();
    const auto first = BlackClip::movie(QSize(321, 179), folder, &error);
    ASSERT_TRUE(first.has_value()) << error.toStdString();
    EXPECT_TRUE(first->path.endsWith(QStringLiteral("/black-322x180.mov"))) << first->path.toStdString();
    const QDateTime written = QFileInfo(first->path).lastModified();

    // An unchanged modification time shows that the file was not written again, and an equal asset
    // shows that the loaded one was handed out again too.
    const auto again = BlackClip::movie(QSize(321, 179), folder, &error);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->path, first->path);
    EXPECT_EQ(QFileInfo(again->path).lastModified(), written);
    EXPECT_EQ(again->asset, first->asset);

    // With the file gone, the asset already loaded is not enough: the call has to notice the loss
    // and put a real file back.
    ASSERT_TRUE(QFile::remove(first->path));
    const auto afterDelete = BlackClip::movie(QSize(321, 179), folder, &error);
    ASSERT_TRUE(afterDelete.has_value()) << error.toStdString();
    EXPECT_TRUE(QFileInfo(afterDelete->path).isFile());

    // The path still exists here, so a check for existence alone would accept the 200 bytes. The
    // new movie must be larger than that and have a video track of at least 1 s.
    ASSERT_TRUE(QFile::resize(first->path, 200));
    const auto afterTruncate = BlackClip::movie(QSize(321, 179), folder, &error);
    ASSERT_TRUE(afterTruncate.has_value()) << error.toStdString();
    EXPECT_GT(QFileInfo(afterTruncate->path).size(), 200);
    EXPECT_GE(afterTruncate->asset->tracks(MediaType::video).front().timeRange.end(), MediaTime(1, 1));

    // A damaged movie left by an earlier run is not trusted either; no temporary file stays.
    BlackClip::movie(QSize(64, 36), folder, &error);
    const QString path = folder + "/black-64x36.mov";
    ASSERT_TRUE(QFile::resize(path, 100));
    const auto fresh = BlackClip::movie(QSize(64, 36), folder, &error);
    ASSERT_TRUE(fresh.has_value()) << error.toStdString();
    EXPECT_GT(QFileInfo(path).size(), 100);
    // Hidden files are counted as well, so a leftover temporary file would raise the number. The
    // two expected files are the 322x180 and the 64x36 movie.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// Runs an export, a preview and a failing preview against the same live project, in that order.
// Each step checks what the one before left behind, so the order matters.
TEST_F(BuilderTest, OnlyPreviewBuildsStoreRoutesAndNoBuildWritesTheLiveProject)
{
    ManualClock clock;
    ManualScheduler scheduler(clock);
    LiveProject live;
    PreviewBuilder::Options options;
    options.live = &live;
    options.scheduler = &scheduler;
    options.build.cachesFolder = caches->path();
    PreviewBuilder builder(options);
    // Turns the asynchronous build into a blocking call. The callback writes to a local variable,
    // so the function must not return before it has run; the loop keeps pumping the scheduler and
    // yields so that other threads can get on.
    const auto run = [&](const Project& p, bool exporting) {
        std::optional<CompositionBuilder::Result> result;
        builder.build(p, exporting, [&](CompositionBuilder::Result r) { result = std::move(r); });
        while (!result) {
            scheduler.runPending();
            std::this_thread::yield();
        }
        return *result;
    };
    // Taken before the first build. If it is still the same after each later one, no build has
    // written the project.
    const std::uint64_t generation = live.generation();

    const Project exported = project({clip(0, 1)});
    const auto exportResult = run(exported, true);
    ASSERT_TRUE(exportResult.movie.has_value()) << exportResult.error.toStdString();
    EXPECT_TRUE(live.routes()->isEmpty());
    EXPECT_EQ(live.generation(), generation);

    // Two clips give two routes. Storing them leaves the generation alone, so new routes do not
    // look like an edit of the project.
    const Project previewed = project({clip(0, 1), clip(1, 1)});
    const auto previewResult = run(previewed, false);
    ASSERT_TRUE(previewResult.movie.has_value()) << previewResult.error.toStdString();
    EXPECT_EQ(live.routes()->size(), 2);
    EXPECT_EQ(live.generation(), generation);
    EXPECT_DOUBLE_EQ(previewResult.movie->duration, 2.0);

    // A build that fails reports the media layer's message and changes nothing.
    Project broken = previewed;
    QFile garbage(caches->path() + "/broken.mp4");
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a movie");
    garbage.close();
    // Both clips refer to this one media item, so exchanging its file is enough to make the build
    // fail.
    broken.media[0].url = QUrl::fromLocalFile(garbage.fileName());
    const auto failed = run(broken, false);
    EXPECT_FALSE(failed.movie.has_value());
    EXPECT_FALSE(failed.error.isEmpty());
    // These are still the two routes of the successful preview, so the picture on show keeps
    // working after a failed build.
    EXPECT_EQ(live.routes()->size(), 2);
}

// One clip's speed settings and the pieces it should be cut into. A piece is a source start, a
// source length and a timeline length, in that order.
struct PieceCase {
    const char* name;
    double speed;
    // Each point is a position within the clip, from 0 to 1, and the speed there.
    std::optional<QList<SpeedPoint>> curve;
    double duration;
    double inPoint;
    // Seconds of tail that play on past the clip's end on the timeline.
    double extra;
    std::vector<Builder::Piece> expected; // empty: only the count and the sum are checked
    std::size_t count;
};

class BuilderPieces : public ::testing::TestWithParam<PieceCase> { };

// Whatever the cuts, the pieces must add up to the clip and its tail on the timeline, and to the
// matching stretch of source. The second sum uses the clip's rate at its end for the tail: at
// speed 2, 3 s plus a 1 s tail use 6 + 2 = 8 s of source.
TEST_P(BuilderPieces, CoverTheClipAndItsTail)
{
    const PieceCase& k = GetParam();
    Clip c;
    c.speed = k.speed;
    c.speedCurve = k.curve;
    c.duration = k.duration;
    c.inPoint = k.inPoint;
    const auto pieces = Builder::pieces(c, k.extra);
    ASSERT_EQ(pieces.size(), k.count);
    if (!k.expected.empty()) {
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_NEAR(pieces[i].srcStart, k.expected[i].srcStart, 1e-8) << i;
            EXPECT_NEAR(pieces[i].src, k.expected[i].src, 1e-8) << i;
            EXPECT_NEAR(pieces[i].dur, k.expected[i].dur, 1e-8) << i;
        }
    }
    double timeline = 0, source = 0;
    for (const auto& p : pieces) {
        timeline += p.dur;
        source += p.src;
    }
    EXPECT_NEAR(timeline, k.duration + k.extra, 1e-8);
    EXPECT_NEAR(source, c.sourceLength() + (k.extra > 0 ? c.rate(k.duration, true) * k.extra : 0.0), 1e-8);
}

// At speed 1 the tail merges with the clip into one piece of 4 + 0.5 = 4.5 s; at speed 2 it is a
// piece of its own. A 30 s ramp in 600 pieces averages 0.05 s each. The 0.1 s ramp has 3 pieces,
// so a knot at 1/3 + 1e-8 nearly meets a cut and must not add a sliver as a fourth.
INSTANTIATE_TEST_SUITE_P(Cases, BuilderPieces,
    ::testing::Values(PieceCase {"speed_1_tail", 1, std::nullopt, 4, 2, 0.5, {{2, 4.5, 4.5}}, 1},
        PieceCase {"speed_2", 2, std::nullopt, 3, 1, 0, {{1, 6, 3}}, 1},
        PieceCase {"speed_2_tail", 2, std::nullopt, 3, 1, 1, {{1, 6, 3}, {7, 2, 1}}, 2},
        PieceCase {"ramp_0_1s", 1, QList<SpeedPoint> {{0, 1}, {1, 3}}, 0.1, 0, 0, {}, 3},
        PieceCase {"ramp_30s", 1, QList<SpeedPoint> {{0, 1}, {1, 2}}, 30, 0, 0, {}, 600},
        PieceCase {
            "ramp_0_02s_inner_knot", 1, QList<SpeedPoint> {{0, 1}, {0.5, 2}, {1, 1}}, 0.02, 0, 0, {}, 2},
        PieceCase {"ramp_knot_near_cut", 1, QList<SpeedPoint> {{0, 1}, {1.0 / 3 + 1e-8, 2}, {1, 1}}, 0.1, 0,
            0, {}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// The results are EXIF orientation numbers. The first four matrix values decide and the last two,
// the translation, are ignored. A quarter turn scaled by 0.5 equals none of the known matrices, so
// it counts as upright.
TEST(BuilderRules, OrientationFromTheTrackTransformIgnoresTranslationAndComparesExactly)
{
    EXPECT_EQ(Builder::orientation({0, 1, -1, 0, 50, 7}), 6u);
    EXPECT_EQ(Builder::orientation({0, -1, 1, 0, 0, 0}), 8u);
    EXPECT_EQ(Builder::orientation({-1, 0, 0, -1, 0, 0}), 3u);
    EXPECT_EQ(Builder::orientation({1, 0, 0, -1, 0, 0}), 4u);
    EXPECT_EQ(Builder::orientation({0, 0.5, -0.5, 0, 0, 0}), 1u);
    EXPECT_EQ(Builder::orientation({-1, 0, 0, 1, 0, 0}), 1u); // a horizontal mirror counts as upright
}

TEST(BuilderRules, TheTailUnderTheNextClipsTransitionIsWhatTheSourceHasLeft)
{
    // Builds a clip over 0 to 2 that uses source 1 to 3, a next clip with a transition and, if
    // asked for, a third one. nextGap is the space between the first two; a negative value makes
    // them overlap.
    const auto clips = [](double nextGap, double transition, std::optional<double> thirdStart) {
        std::vector<Clip> v(2);
        v[0].start = 0;
        v[0].duration = 2;
        v[0].inPoint = 1;
        v[1].start = 2 + nextGap;
        v[1].duration = 3;
        v[1].transitionIn.emplace();
        v[1].transitionIn->duration = transition;
        if (thirdStart) {
            Clip c;
            c.start = *thirdStart;
            c.duration = 1;
            v.push_back(c);
        }
        return v;
    };
    EXPECT_DOUBLE_EQ(Builder::tailExtension(clips(0, 1, {}), 0, 6), 1.0); // 3 s left in the source
    // The first clip has used the source up to 1 + 2 = 3 s, so a source of 3.4 s leaves 0.4 s for
    // the tail, and one of 3 s leaves nothing.
    EXPECT_NEAR(Builder::tailExtension(clips(0, 1, {}), 0, 3.4), 0.4, 1e-12);
    EXPECT_DOUBLE_EQ(Builder::tailExtension(clips(0, 1, {}), 0, 3), 0.0);
    // A gap or an overlap of 0.051 s is already too much for the clips to count as adjacent, so
    // there is no tail in either direction.
    EXPECT_DOUBLE_EQ(Builder::tailExtension(clips(0.051, 1, {}), 0, 6), 0.0);
    EXPECT_DOUBLE_EQ(Builder::tailExtension(clips(-0.051, 1, {}), 0, 6), 0.0);
    // The third clip shares the first one's lane, so the tail, which begins at 2, has to stop
    // 1/600 s before 2.5.
    EXPECT_NEAR(Builder::tailExtension(clips(0, 1, 2.5), 0, 6), 0.5 - 1.0 / 600, 1e-12);
}

// An edit to a project, and whether it should alter the timing signature.
struct SignatureCase {
    const char* name;
    std::function<void(Project&)> edit;
    bool changes;
};

class BuilderSignature : public ::testing::TestWithParam<SignatureCase> { };

// The edit is applied to a copy, so the two signatures differ only through that edit. The clips
// touch: the first runs from 1 to 6 and the second starts at 6.
TEST_P(BuilderSignature, ChangesOnlyWithTheTiming)
{
    Project p;
    Clip c;
    c.start = 1;
    c.duration = 5;
    p.tracks[2].clips = {c, c};
    // Both entries are copies of the same clip and would otherwise share its id.
    p.tracks[2].clips[1].id = QUuid::createUuid();
    p.tracks[2].clips[1].start = 6;
    Project edited = p;
    GetParam().edit(edited);
    EXPECT_EQ(Builder::timingSignature(edited) != Builder::timingSignature(p), GetParam().changes);
}

// Edits to how a clip looks or sounds in place must leave the signature alone. Speed, pitch
// handling, transition length and track order must alter it; a longer transition, for one, asks
// for a longer tail of the clip before. The names become part of the test names, so they must be
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BuilderSignature,
    ::testing::Values(SignatureCase {"effect",
                          [](Project& p) { p.tracks[2].clips[0].effects.append(EffectInstance {}); }, false},
        SignatureCase {"volume", [](Project& p) { p.tracks[2].clips[0].volume.value = 0.5; }, false},
        SignatureCase {"mask", [](Project& p) { p.tracks[2].clips[0].mask.enabled = true; }, false},
        SignatureCase {"title", [](Project& p) { p.tracks[2].clips[0].title = TitleSettings {}; }, false},
        SignatureCase {"track_mute", [](Project& p) { p.tracks[2].muted = true; }, false},
        SignatureCase {"transition_length",
            [](Project& p) {
                p.tracks[2].clips[1].transitionIn = TransitionInstance {QString(), QString(), 2.0, {}};
            },
            true},
        SignatureCase {"speed", [](Project& p) { p.tracks[2].clips[0].speed = 2; }, true},
        SignatureCase {"keep_pitch", [](Project& p) { p.tracks[2].clips[0].keepPitch = false; }, true},
        SignatureCase {"track_moved", [](Project& p) { p.tracks.move(2, 0); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace tx
