// The sound side of a composition build: volume ramps (sanitizing, values, writing them into a
// lane's parameters), the lanes' segments, taps and pitch rule, and a crossfade exported to M4A
// and analysed with an FFT.
#include "audio/audio_fx_values.h"
#include "audio/audio_io.h"
#include "audio/audio_tap.h"
#include "audio/audio_tap_registry.h"
#include "audio/fx_kernel.h"
#include "audio/hvfx.h"
#include "audio/tap_context.h"
#include "model/project.h"
#include "platform/dsp/real_fft.h"
#include "platform/media/audio_mix_input_parameters.h"
#include "platform/media/export_session.h"
#include "render/builder.h"
#include "render/volume_ramp.h"
#include "support/test_support.h"
#include "tone_levels.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tx {

using tx::test::levelDB;

namespace {

// One step of the 600-per-second time scale, about 1.67 ms. Sanitized ramps keep this distance
// from the end of the ramp before.
constexpr double kTick = 1.0 / 600;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- VolumeRamp ----

struct SanitizeCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    std::vector<VolumeRamp> in;
    std::vector<VolumeRamp> out;
};

class VolumeRampSanitized : public ::testing::TestWithParam<SanitizeCase> { };

// The tolerance covers rounding alone, because the expected values are worked out by formulas that
// may round differently from the code under test.
TEST_P(VolumeRampSanitized, SortsDropsAndClips)
{
    const auto got = VolumeRamp::sanitized(GetParam().in);
    const auto& want = GetParam().out;
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].s, want[i].s, 1e-12) << i;
        EXPECT_NEAR(got[i].e, want[i].e, 1e-12) << i;
        EXPECT_NEAR(got[i].v0, want[i].v0, 1e-12) << i;
        EXPECT_NEAR(got[i].v1, want[i].v1, 1e-12) << i;
    }
}

// A clipped ramp keeps its slope and enters at the value it would have reached. In the first case
// the second ramp, 1 to 0 over 0.5–2 s, may start only at 1 + 1/600, when 0.5 + 1/600 of its 1.5 s
// have passed, so it begins near 0.6656. In the last case the ramps merely touch, and the later
// one still moves by a tick and begins near 0.9983. A point that falls within a kept ramp, or on a
// kept point, is dropped.
INSTANTIATE_TEST_SUITE_P(Cases, VolumeRampSanitized,
    ::testing::Values(SanitizeCase {"overlap_restarts_after_the_earlier_ramp", {{0, 1, 0, 1}, {0.5, 2, 1, 0}},
                          {{0, 1, 0, 1}, {1 + kTick, 2, 1 - (0.5 + kTick) / 1.5, 0}}},
        SanitizeCase {"sorted_by_start_equal_starts_keep_order",
            {{3, 4, 1, 0}, {1, 1, 0.5, 0.5}, {1, 1, 1, 1}}, {{1, 1, 0.5, 0.5}, {3, 4, 1, 0}}},
        SanitizeCase {"end_before_start_is_a_point", {{2, 1, 0.3, 0.7}}, {{2, 2, 0.3, 0.7}}},
        SanitizeCase {"non_finite_fields_are_dropped",
            {{kNaN, 1, 1, 1}, {0, kNaN, 1, 1}, {0, 1, kNaN, 1}, {0, 1, 1, INFINITY}, {5, 6, 0, 1}},
            {{5, 6, 0, 1}}},
        SanitizeCase {"a_point_inside_a_fade_goes", {{2, 3, 0, 1}, {2, 2, 1, 1}}, {{2, 3, 0, 1}}},
        SanitizeCase {"within_a_tick_of_the_previous_end_is_clipped", {{0, 1, 0, 1}, {1, 2, 1, 0}},
            {{0, 1, 0, 1}, {1 + kTick, 2, 1 - kTick, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// For the fade over 2–4 s, time 3 is halfway and gives 0.5; times outside hold the nearer end's
// value. A ramp without length gives its end value at whatever time is asked, here 0.75 at 0, two
// seconds before the point.
TEST(VolumeRampValue, InterpolatesClampedAndAPointHoldsItsEndValue)
{
    const VolumeRamp fade {2, 4, 0, 1};
    EXPECT_DOUBLE_EQ(fade.value(1), 0);
    EXPECT_DOUBLE_EQ(fade.value(3), 0.5);
    EXPECT_DOUBLE_EQ(fade.value(9), 1);
    EXPECT_DOUBLE_EQ((VolumeRamp {2, 2, 0.25, 0.75}.value(0)), 0.75);
}

// The first half covers points and ramps too short to be ramps, the second half real ramps that
// begin before 0 or below silence.
TEST(VolumeRampApply, WritesPointsAndRampsClampedToZero)
{
    AudioMixInputParameters points(7);
    VolumeRamp::apply({{-1, -1, 0.3, -0.4}, {1, 1 + 0.5 * kTick, 0.2, 0.6}}, points);
    ASSERT_EQ(points.ramps().size(), 2u);
    EXPECT_DOUBLE_EQ(points.ramps()[0].start, 0); // negative time clamped
    EXPECT_EQ(points.ramps()[0].to, 0.0f); // negative volume as 0
    EXPECT_DOUBLE_EQ(points.ramps()[1].start, 1); // shorter than a tick: its end value at its start
    EXPECT_DOUBLE_EQ(points.ramps()[1].end, 1);
    EXPECT_FLOAT_EQ(points.ramps()[1].to, 0.6f);

    AudioMixInputParameters ramps(7);
    // Given out of order, so index 0 is the ramp that began at -4. The other starts at 0 instead
    // of -0.5 and then runs to 2, which makes 1 at its middle; unclamped, the middle would be
    // 0.75. Volumes above 1 are kept, and the last one holds after the ramp ends.
    VolumeRamp::apply({{2, 3, -0.5, 2}, {-4, 1, 0, 1}}, ramps);
    ASSERT_EQ(ramps.ramps().size(), 2u);
    EXPECT_DOUBLE_EQ(ramps.ramps()[0].start, 0);
    EXPECT_DOUBLE_EQ(ramps.ramps()[0].end, 1);
    EXPECT_EQ(ramps.ramps()[1].from, 0.0f);
    EXPECT_FLOAT_EQ(ramps.volumeAt(2.5), 1.0f);
    EXPECT_FLOAT_EQ(ramps.volumeAt(9), 2.0f);
}

// ---- Builds ----

// Two sound-only files of 4 s (440 Hz and 880 Hz, stereo WAV) and one short movie with sound.
class BuilderAudioTest : public ::testing::Test {
protected:
    // Encoding media is slow, so the files are made once for a suite and only read by its tests.
    // The pitch suite derives from this fixture and gets its own set.
    static void SetUpTestSuite()
    {
        // Ownership leaves the smart pointer here; the suite's teardown deletes the directory and
        // with it the files.
        dir = test::makeTempDir().release();
        for (const int hz : {440, 880})
            ASSERT_TRUE(test::makeMedia(dir->path() + QStringLiteral("/tone%1.wav").arg(hz),
                {"-f", "lavfi", "-i",
                    QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=4").arg(hz), "-ac", "2",
                    "-c:a", "pcm_s16le"}));
        ASSERT_TRUE(test::makeMedia(dir->path() + "/movie.mp4",
            {"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=30:duration=2", "-f", "lavfi", "-i",
                "sine=frequency=440:sample_rate=48000:duration=2", "-ac", "2", "-c:v", "libx264", "-preset",
                "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"}));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }

    // The durations are stated, not read from the files, so they must agree with the lengths
    // generated above: 2 s for the movie and 4 s for a tone. Tail lengths in the tests follow from
    // them.
    static MediaItem item(const QString& file, bool video)
    {
        MediaItem m;
        m.id = QUuid::createUuid();
        m.url = QUrl::fromLocalFile(dir->path() + "/" + file);
        m.duration = video ? 2 : 4;
        m.hasVideo = video;
        m.hasAudio = true;
        m.size = {64, 36};
        return m;
    }
    // With the default of 0 the clip gets no transition at all, rather than one of no length.
    static Clip clip(const MediaItem& m, double start, double duration, double transition = 0)
    {
        Clip c;
        c.mediaID = m.id;
        c.start = start;
        c.duration = duration;
        if (transition > 0)
            c.transitionIn = TransitionInstance {"t.cross-dissolve", "dissolve", transition, {}};
        return c;
    }

    // A 64x36 project whose first audio track (index 3) holds `clips`.
    Project project(QList<Clip> clips)
    {
        Project p;
        p.settings.width = 64;
        p.settings.height = 36;
        // Lists the three media items whatever the clips are, so a test can also put a clip on
        // another track afterwards.
        p.media = {a440, a880, movie};
        p.tracks[3].clips = std::move(clips);
        return p;
    }

    // A failed build is reported here and gives an empty composition, so the caller's check on the
    // number of lanes ends the test before a lane is read.
    BuiltComposition build(const Project& p, bool exporting = false, std::shared_ptr<HVFX> effects = nullptr)
    {
        QString error;
        Builder::Options options;
        options.cachesFolder = caches->path();
        // The registry is handed over for exports as well, so whether a tap is registered is
        // decided by the build.
        options.tapRegistry = &registry;
        options.audioEffects = std::move(effects);
        auto built = Builder::build(p, exporting, options, &error);
        EXPECT_TRUE(built.has_value()) << error.toStdString();
        return built ? *built : BuiltComposition {};
    }

    // Null when the lane has no tap or one of another type; callers check for that before they use
    // the context.
    static std::shared_ptr<TapContext> context(const AudioMixInputParameters& params)
    {
        const auto* tap = dynamic_cast<const AudioTap*>(params.audioTapProcessor.get());
        return tap ? tap->context() : nullptr;
    }

    static inline QTemporaryDir* dir = nullptr;
    std::unique_ptr<QTemporaryDir> caches = test::makeTempDir();
    AudioTapRegistry registry;
    // These initialisers read the shared directory, which is set by then because the suite's setup
    // runs before the first fixture is constructed.
    MediaItem a440 = item("tone440.wav", false);
    MediaItem a880 = item("tone880.wav", false);
    MediaItem movie = item("movie.mp4", true);
};

// Neighbouring clips go to different lanes, so both can sound at once. The first clip uses 2 s of
// a 4 s source, which leaves exactly the 2 s the tail needs: it fades out over 2–4 s. The second
// would fade in for 2 s but lasts 1.5 s, so its fade ends at 3.5 s.
TEST_F(BuilderAudioTest, ATransitionCrossfadesTheTwoLanesAndEachLaneGetsATapOnItsSegments)
{
    // The first clip's transition fades nothing in (position 0); the second's 2 s transition is
    // longer than its clip and fades in over its 1.5 s; the first clip's tail covers those 2 s.
    Project p = project({clip(a440, 0, 2, 1), clip(a880, 2, 1.5, 2)});
    const BuiltComposition b = build(p);
    ASSERT_EQ(b.audioMix.inputParameters.size(), 2u);
    const auto& lane0 = b.audioMix.inputParameters[0];
    const auto& lane1 = b.audioMix.inputParameters[1];

    // The first entry is a point that puts the lane at full volume from the start; the second is
    // the tail's fade.
    ASSERT_EQ(lane0.ramps().size(), 2u);
    EXPECT_EQ(lane0.ramps()[0].start, 0);
    EXPECT_EQ(lane0.ramps()[0].end, 0);
    EXPECT_EQ(lane0.ramps()[0].to, 1.0f);
    EXPECT_EQ(lane0.ramps()[1].start, 2);
    EXPECT_EQ(lane0.ramps()[1].end, 4);
    EXPECT_EQ(lane0.ramps()[1].from, 1.0f);
    EXPECT_EQ(lane0.ramps()[1].to, 0.0f);
    ASSERT_EQ(lane1.ramps().size(), 1u); // the point at its start lies inside its fade
    EXPECT_EQ(lane1.ramps()[0].start, 2);
    EXPECT_EQ(lane1.ramps()[0].end, 3.5);
    EXPECT_EQ(lane1.ramps()[0].from, 0.0f);
    EXPECT_EQ(lane1.ramps()[0].to, 1.0f);
    // No clip here changes speed, so the lane names no pitch algorithm.
    EXPECT_FALSE(lane0.audioTimePitchAlgorithm.has_value());

    const auto ctx0 = context(lane0), ctx1 = context(lane1);
    ASSERT_TRUE(ctx0 && ctx1);
    EXPECT_EQ(ctx0->trackID(), p.tracks[3].id);
    // Not pinned, so later edits can reach this tap.
    EXPECT_FALSE(ctx0->pinned());
    ASSERT_EQ(ctx0->latest()->segs.size(), 1u);
    EXPECT_EQ(ctx0->latest()->segs[0].start, 0);
    EXPECT_EQ(ctx0->latest()->segs[0].end, 4); // the tail sounds on
    ASSERT_EQ(ctx1->latest()->segs.size(), 1u);
    EXPECT_EQ(ctx1->latest()->segs[0].start, 2);
    EXPECT_EQ(ctx1->latest()->segs[0].end, 3.5);

    // Preview taps follow edits through the registry.
    p.tracks[3].clips[1].gainDB = -6;
    // Sends the edited project to the registered taps with no new build; the composition made
    // above stays in use.
    registry.publish(p);
    // -6 dB is a factor of 10^(-6/20), about 0.501.
    EXPECT_NEAR(ctx1->latest()->segs[0].gain, 0.501f, 1e-3);
}

// An export has to sound like the project at the time of the build. The track volume is therefore
// changed and published afterwards, and neither the tap's generation nor its volume of 1 may move.
TEST_F(BuilderAudioTest, ExportTapsArePinnedAndNotRegistered)
{
    Project p = project({clip(a440, 0, 1)});
    const BuiltComposition b = build(p, true);
    ASSERT_EQ(b.audioMix.inputParameters.size(), 1u);
    const auto ctx = context(b.audioMix.inputParameters[0]);
    ASSERT_TRUE(ctx);
    EXPECT_TRUE(ctx->pinned());
    const int generation = ctx->generation();
    p.tracks[3].volume = 0.1;
    registry.publish(p);
    EXPECT_EQ(ctx->generation(), generation);
    EXPECT_FLOAT_EQ(ctx->latest()->trackVolume, 1.0f);
}

// Uses a catalogue with a single effect, and asks it for the kernel registered under the clip's
// effect id. That shows which effects object the tap worked with, for preview and for export
// alike.
TEST_F(BuilderAudioTest, TapsMakeCatalogueEffectsFromTheBuildsAudioEffects)
{
    FXSpec effectDef;
    effectDef.code = QStringLiteral("TBLD");
    effectDef.name = QStringLiteral("Built");
    effectDef.category = QStringLiteral("Test");
    effectDef.make = [](int count) { return std::make_unique<FXKernel>(count); };
    const auto effects = std::make_shared<HVFX>(
        std::make_shared<const AudioCatalog>(QList<FXSpec> {effectDef}, QStringList {effectDef.category}));
    Clip c = clip(a440, 0, 1);
    const AudioFX fx = makeHarmonvaleFX(effectDef);
    c.audioFX = QList<AudioFX> {fx};
    const Project p = project({c});
    for (const bool exporting : {false, true}) {
        const BuiltComposition without = build(p, exporting);
        // Without the effects passed in, nothing may be registered in them. In the second round
        // this also needs the first round's kernel to be gone, which it can be because that build
        // was destroyed at the end of the round.
        EXPECT_EQ(effects->kernel(fx.id), nullptr) << exporting;
        const BuiltComposition b = build(p, exporting, effects);
        ASSERT_EQ(b.audioMix.inputParameters.size(), 1u);
        ASSERT_TRUE(context(b.audioMix.inputParameters[0]));
        // The tap made the effect's processor from them: its kernel is registered there.
        EXPECT_NE(effects->kernel(fx.id), nullptr) << exporting;
    }
}

// The lane follows from a clip's position on its track. The silent title takes position 0, so the
// movie's sound lands on lane 1, and lane 0 exists without mix parameters. That is why one set of
// parameters goes with two audio tracks. The tap belongs to the video track that holds the clip.
TEST_F(BuilderAudioTest, AVideoClipsSoundGoesToTheSameLaneNumberWithItsTracksTap)
{
    Project p = project({});
    Clip title;
    title.kind = Clip::ClipKind::title;
    title.duration = 1;
    p.tracks[2].clips = {title, clip(movie, 1, 1)}; // the movie sits at position 1
    const BuiltComposition b = build(p);
    ASSERT_EQ(b.audioMix.inputParameters.size(), 1u);
    const auto ctx = context(b.audioMix.inputParameters[0]);
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->trackID(), p.tracks[2].id);
    // Both audio lanes were made; the sound is on lane 1, after the empty lane 0.
    const auto audioTracks = b.composition->tracks(MediaType::audio);
    ASSERT_EQ(audioTracks.size(), 2u);
    EXPECT_EQ(b.audioMix.inputParameters[0].trackID, audioTracks[1]->trackID());
}

TEST_F(BuilderAudioTest, SoundPiecesAreInsertedAtTheFineScaleOnlyWhenTheClipChangesSpeed)
{
    // A at speed 2 over 1.5 s plays 3 s of its 4 s source; B's 1 s transition asks for 2 s more,
    // of which 1 s is left: a tail of 0.5 s at the final rate.
    Clip a = clip(a440, 0, 1.5);
    a.speed = 2;
    const BuiltComposition b = build(project({a, clip(a880, 1.5, 1, 1)}));
    const auto lanes = b.composition->tracks(MediaType::audio);
    ASSERT_EQ(lanes.size(), 2u);
    const auto& fast = lanes[0]->segments();
    // The clip itself and its tail are separate segments, because the tail is inserted as a piece
    // of its own.
    ASSERT_EQ(fast.size(), 2u);
    EXPECT_EQ(fast[0].target.start.timescale, 60000);
    EXPECT_NEAR(fast[0].source.duration.seconds(), 3, 1e-9);
    EXPECT_NEAR(fast[0].target.duration.seconds(), 1.5, 1e-9);
    // The tail goes on where the clip stopped, at 3 s of the source. The one second left lasts 0.5
    // s at speed 2, so the lane sounds until 2.0 s although the transition runs to 2.5 s.
    EXPECT_NEAR(fast[1].source.start.seconds(), 3, 1e-9);
    EXPECT_NEAR(fast[1].source.duration.seconds(), 1, 1e-9);
    EXPECT_NEAR(fast[1].target.duration.seconds(), 0.5, 1e-9);
    const auto& plain = lanes[1]->segments();
    // The last segment is the clip; whatever fills the lane before 1.5 s comes ahead of it.
    ASSERT_FALSE(plain.empty());
    // At normal speed the usual scale of 600 per second is kept; the sped-up lane above uses
    // 60000.
    EXPECT_EQ(plain.back().target.start.timescale, 600);
    EXPECT_NEAR(plain.back().target.start.seconds(), 1.5, 1e-9);
    // The tail's fade and the segment follow the tail.
    EXPECT_EQ(context(b.audioMix.inputParameters[0])->latest()->segs[0].end, 2.0);
}

// An absent keep value counts as keeping the pitch, as the first case shows: with the other clip
// set to false, the lane still becomes spectral.
struct PitchCase {
    const char* name;
    double speedA, speedB; // the clips at positions 0 and 2 (lane 0)
    std::optional<bool> keepA, keepB;
    std::optional<TimePitchAlgorithm> expected;
};

class BuilderAudioPitch : public BuilderAudioTest, public ::testing::WithParamInterface<PitchCase> { };

// A lane has one algorithm for its clips. It is spectral as soon as one clip with a changed speed
// keeps its pitch, varispeed when clips change speed but none of them keeps it, and unset when no
// speed changes.
TEST_P(BuilderAudioPitch, OneClipKeepingItsPitchMakesTheLaneSpectral)
{
    const PitchCase& k = GetParam();
    // The middle clip is there to put the outer two on the same lane. It runs at normal speed on
    // the other lane, which must stay without an algorithm.
    Clip a = clip(a440, 0, 1), between = clip(a880, 1, 1), b = clip(a440, 2, 1);
    a.speed = k.speedA;
    a.keepPitch = k.keepA;
    b.speed = k.speedB;
    b.keepPitch = k.keepB;
    const BuiltComposition built = build(project({a, between, b}));
    ASSERT_EQ(built.audioMix.inputParameters.size(), 2u);
    EXPECT_EQ(built.audioMix.inputParameters[0].audioTimePitchAlgorithm, k.expected);
    EXPECT_FALSE(built.audioMix.inputParameters[1].audioTimePitchAlgorithm.has_value());
}

// In the last case the second clip keeps its pitch but runs at speed 1, so it has no say; the
// first clip alone decides, and the lane is varispeed.
INSTANTIATE_TEST_SUITE_P(Cases, BuilderAudioPitch,
    ::testing::Values(
        PitchCase {"false_and_absent", 2, 0.5, false, std::nullopt, TimePitchAlgorithm::spectral},
        PitchCase {"both_false", 2, 0.5, false, false, TimePitchAlgorithm::varispeed},
        PitchCase {"no_speed_change", 1, 1, false, false, std::nullopt},
        PitchCase {"only_the_changed_clip_counts", 2, 1, false, true, TimePitchAlgorithm::varispeed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BuilderAudioTest, ADissolveCrossfadesTheTonesInAnExportedM4A)
{
    // A (440 Hz) 0–2 s, B (880 Hz) 2–4 s with a 1 s dissolve: A sounds on under B's first second.
    const Project p = project({clip(a440, 0, 2), clip(a880, 2, 2, 1)});
    // Built for export, as the result goes through a real encoder and is decoded again before it
    // is measured.
    const BuiltComposition b = build(p, true);
    auto session = ExportSession::make(b.composition, ExportSession::Preset::appleM4A);
    ASSERT_TRUE(session);
    const QString out = caches->path() + "/crossfade.m4a";
    session->setOutputPath(out);
    session->setAudioMix(b.audioMix);
    session->exportAsynchronously({});
    // The export runs in the background with an empty callback, so the status and the file may be
    // read only after this wait.
    session->waitUntilFinished();
    ASSERT_EQ(session->status(), ExportSession::Status::completed)
        << (session->error() ? session->error()->message.toStdString() : "");

    const auto audio = AudioIO::decode(out, 48000);
    // The timeline is 4 s long; a tenth of a second is allowed for.
    ASSERT_GE(audio->frameCount(), std::int64_t(3.9 * 48000));
    // Levels relative to each tone alone at full gain.
    const double full440 = levelDB(*audio, 1.0, 440), full880 = levelDB(*audio, 3.6, 880);
    // At 2.5 s the dissolve over 2–3 s is halfway, so each tone has a gain of 0.5, and
    // 20·log10(0.5) is -6.02 dB. The tolerance of 1 dB leaves room for the lossy encoding.
    EXPECT_NEAR(levelDB(*audio, 2.5, 440) - full440, -6.02, 1.0);
    EXPECT_NEAR(levelDB(*audio, 2.5, 880) - full880, -6.02, 1.0);
    // At 3.2 s the dissolve is over: the first tone must be gone, with 40 dB as the limit, and the
    // second back at full level.
    EXPECT_LT(levelDB(*audio, 3.2, 440) - full440, -40);
    EXPECT_NEAR(levelDB(*audio, 3.2, 880) - full880, 0, 0.5);
}

} // namespace

} // namespace tx
