// The tap engine's mix of one lane: snapshots built from a project, their hand-over to the render
// side, and the buffer-by-buffer mix (effects, clip gain and fades, pans, track gain, the guard
// against bad numbers), driven on the test thread as the render thread would.
#include "audio/audio_fx_values.h"
#include "audio/audio_health.h"
#include "audio/audio_tap.h"
#include "audio/audio_tap_registry.h"
#include "audio/audio_taps.h"
#include "audio/meter_store.h"
#include "audio/tap_context.h"
#include "audio/test_rate.h"
#include "editor/live_project.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tx {
namespace {

using test::sr;
constexpr int frames = 512;
// About 10.67 ms at 48 kHz. Tests add it to a start time to get a buffer that follows on without a
// jump.
constexpr double bufferSeconds = frames / sr;

// One audio track holding one clip from 1 s to 3 s, and an empty video track.
struct Mix {
    // The order matters: track() takes index 1 as the audio track, and the solo test reaches the
    // video track at index 0.
    Mix()
    {
        Track video;
        video.kind = TrackKind::video;
        Track audio;
        audio.kind = TrackKind::audio;
        Clip c;
        c.start = 1;
        c.duration = 2;
        audio.clips = {c};
        project.tracks = {video, audio};
    }
    Track& track() { return project.tracks[1]; }
    Clip& clip() { return track().clips[0]; }
    // The bounds 1 and 3 repeat the clip's start and end by hand, so a test that moves the clip
    // must pass segments of its own.
    std::vector<AudioSegment> segments() { return {{clip().id, track().id, 1, 3}}; }

    // A playback context with its own registry, prepared for 48 kHz stereo.
    std::shared_ptr<TapContext> prepared(
        std::vector<AudioSegment> segs, bool interleaved = false, int channels = 2)
    {
        // Settings must be in the project before this call. A later edit reaches the context
        // through rebuild() or through a publish on this registry, and takes effect at the next
        // processed buffer. The context is given a plain pointer to the registry, so the Mix has
        // to outlive it.
        LiveProject::shared().set(project);
        auto ctx = TapContext::make(std::move(segs), track().id, project, false, nullptr, &registry);
        ctx->prepare({sr, channels, interleaved, true}, frames);
        return ctx;
    }
    std::shared_ptr<TapContext> prepared() { return prepared(segments()); }

    Project project;
    AudioTapRegistry registry;
};

// A stereo buffer of constant samples, processed by the context at time t.
struct Stereo {
    // With the default samples of 1, each output sample equals the gain applied to it, so expected
    // values can be read as gains.
    explicit Stereo(float l = 1, float r = 1, int n = frames)
        : left(std::size_t(n), l)
        , right(std::size_t(n), r)
    {
    }
    // Processes in place: the vectors hold the result afterwards. The time goes straight to
    // process(), without passing through clock().
    void run(TapContext& ctx, double t)
    {
        TapBuffer list[2] = {{left.data(), left.size()}, {right.data(), right.size()}};
        ctx.process(list, int(left.size()), t);
    }
    std::vector<float> left, right;
};

// The expected gains fit √2·cos((pan + 1)·π/4) for the left and the matching sine for the right,
// each capped at 1. For pan 0.5 the left is 1.41421 · 0.382683 = 0.541196, while the right would
// be 1.3066 and is held at 1. Panning therefore lowers one side and leaves the other alone.
TEST(LaneSnapshotPan, FollowsThePanLawAndItsDeadZone)
{
    struct Case {
        std::optional<double> pan;
        float left, right;
        // Whether the pan counts as one at all: 0.0005 lies in the dead zone although its gains
        // are not quite equal, and −0.002 lies outside it.
        bool panned;
    };
    const Case cases[] = {
        {std::nullopt, 1, 1, false},
        {0.0005, 0.999607f, 1, false},
        {-0.002, 1, 0.998428f, true},
        {-1, 1, 0, true},
        {1, 0, 1, true},
        {0.5, 0.541196f, 1, true},
    };
    for (const auto& c : cases) {
        const auto [l, r] = LaneSnapshot::balance(c.pan);
        EXPECT_NEAR(l, c.left, 1e-5) << c.pan.value_or(99);
        EXPECT_NEAR(r, c.right, 1e-5) << c.pan.value_or(99);
        EXPECT_EQ(LaneSnapshot::pans(c.pan), c.panned) << c.pan.value_or(99);
    }
}

TEST(LaneSnapshotVolume, KeysDecideAndTheFirstPairHoldingTheTimeWins)
{
    LaneSnapshot::Seg seg;
    // The plain value applies as long as there are no keys; once there are, it is ignored.
    seg.volValue = 0.25;
    EXPECT_EQ(seg.volume(5), 0.25);
    // The flag of a pair's first key picks its curve: true gives smoothstep, false a straight
    // line. The first two keys are only 0.00005 apart. At 1.00005 both the first and the second
    // pair hold the time, and the first wins: 0.00005 / 0.0001 is half way from 1 to 2, so 1.5 and
    // not the 2.0 of the second pair.
    seg.volKeys = {{1.0, 1.0, false}, {1.00005, 2.0, true}, {2.0, 4.0, false}, {3.0, 0.0, false}};
    struct Case {
        double x, v;
    };
    const Case cases[] = {
        {0, 1.0}, // before the first key
        {1.00005, 1.5}, // gap taken as 0.0001: halfway
        {1.5, 3.0}, // smoothstep at the middle is the middle
        {1.25, 2.0 + 2.0 * 0.15625}, // smoothstep of 0.25
        {2.5, 2.0}, // linear
        {9, 0.0}, // after the last key
    };
    // The second pair starts at 1.00005 rather than 1, which shifts the results slightly from the
    // round numbers in the table; the tolerance covers that.
    for (const auto& c : cases)
        EXPECT_NEAR(seg.volume(c.x), c.v, 1e-3) << c.x;
}

TEST(TapContextBuild, TakesTheTracksSettingsIntoTheSnapshot)
{
    Mix mix;
    auto eq = makeAudioFX(AudioFXKind::eq);
    auto off = makeAudioFX(AudioFXKind::compressor);
    off.enabled = false;
    mix.clip().audioFX = QList<AudioFX> {eq, off, makeAudioFX(AudioFXKind::limiter)};
    mix.clip().gainDB = -6;
    mix.clip().pan = -0.5;
    mix.track().audioFX = QList<AudioFX> {makeAudioFX(AudioFXKind::gate)};
    mix.track().volume = 0.5;
    mix.track().pan = 1;
    // A segment whose clip is gone is skipped; the others are sorted by start.
    auto segs = mix.segments();
    segs.insert(segs.begin(), {QUuid::createUuid(), mix.track().id, 0, 1});
    // Uses the same clip again, earlier in time but last in the list, so it shows both the sorting
    // and the sharing of processors between segments.
    segs.push_back({mix.clip().id, mix.track().id, 0.5, 1});
    // With no master volume in the project, the snapshot must fall back to a gain of 1.
    mix.project.masterVolume.reset();
    auto ctx = mix.prepared(segs);
    const auto s = ctx->latest();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->segs.size(), 2u);
    EXPECT_EQ(s->segs[0].start, 0.5);
    EXPECT_EQ(s->segs[1].start, 1);
    for (const auto& seg : s->segs) {
        EXPECT_EQ(seg.fxCount, 2); // the disabled compressor is left out
        EXPECT_NEAR(seg.gain, 0.501187f, 1e-5);
        EXPECT_TRUE(seg.panned);
        EXPECT_EQ(seg.panL, 1.0f);
    }
    // All segments' effects lie in one flat list, and each segment marks its part by first index
    // and count. Two enabled effects per segment give parts 0–1 and 2–3.
    EXPECT_EQ(s->segs[1].fxFirst, 2);
    ASSERT_EQ(s->fx.size(), 4u);
    // Entries 0 and 2 are the equaliser of the same clip, seen from the two segments. They share
    // one processor because the effect's id is the same.
    EXPECT_EQ(s->fx[0].first, s->fx[2].first); // one processor per effect id
    EXPECT_EQ(s->trackFX.size(), 1u);
    EXPECT_TRUE(s->trackPanned);
    EXPECT_EQ(s->trackVolume, 0.5f);
    EXPECT_EQ(s->master, 1.0f); // absent master
    EXPECT_TRUE(s->audible);
}

// A solo on any track, even a video track, silences the tracks that are not soloed, and a mute
// wins over the track's own solo.
TEST(TapContextBuild, SoloAndMuteDecideAudibility)
{
    struct Case {
        const char* name;
        bool trackMuted, trackSolo, videoSolo;
        bool audible;
    };
    const Case cases[] = {
        {"plain", false, false, false, true},
        {"muted", true, false, false, false},
        {"video soloed", false, false, true, false},
        {"both soloed", false, true, true, true},
        {"soloed but muted", true, true, false, false},
    };
    for (const auto& c : cases) {
        Mix mix;
        mix.track().muted = c.trackMuted;
        mix.track().solo = c.trackSolo;
        mix.project.tracks[0].solo = c.videoSolo;
        auto ctx = mix.prepared();
        Stereo x;
        // The first buffer after prepare starts at its target gain, so sample 0 already shows the
        // result and no glide has to be waited for.
        x.run(*ctx, 0); // in the gap: track stages only
        EXPECT_EQ(x.left[0], c.audible ? 1.0f : 0.0f) << c.name;
    }
}

TEST(TapContextHandOver, OnlyTheLatestPendingSnapshotIsAdoptedAndOldOnesLeaveKeepLater)
{
    Mix mix;
    auto ctx = mix.prepared();
    // The generation number of the snapshot the render side has adopted; generation() is the
    // number of the newest one built.
    const int first = ctx->acked();
    ctx->rebuild(mix.project);
    ctx->rebuild(mix.project);
    EXPECT_EQ(ctx->acked(), first);
    // The adopted snapshot and both pending ones. The older pending one stays until a later build
    // clears it away, even though it will be skipped.
    EXPECT_EQ(ctx->keptSnapshots(), 3u);
    Stereo().run(*ctx, 0);
    // Processing went straight to the newest pending snapshot, passing over first + 1.
    EXPECT_EQ(ctx->acked(), first + 2);
    EXPECT_EQ(ctx->keptSnapshots(), 3u); // still held until a build sees the adoption
    // Old snapshots are dropped here, in the build, and not while a buffer is processed, so the
    // render side does not have to free them.
    ctx->rebuild(mix.project);
    EXPECT_EQ(ctx->keptSnapshots(), 2u); // the adopted one and the new pending one
    EXPECT_EQ(ctx->generation(), first + 3);
}

// Before prepare and after unprepare no buffer would come to adopt a snapshot. Each build
// therefore adopts its own at once; otherwise fifty builds would leave fifty pending snapshots.
TEST(TapContextHandOver, BuildsWhileNotRunningAreAdoptedAtOnce)
{
    Mix mix;
    auto ctx = TapContext::make(mix.segments(), mix.track().id, mix.project, false, nullptr, &mix.registry);
    for (int i = 0; i < 50; ++i)
        ctx->rebuild(mix.project);
    EXPECT_EQ(ctx->keptSnapshots(), 1u);
    EXPECT_EQ(ctx->acked(), ctx->generation());

    LiveProject::shared().set(mix.project);
    ctx->prepare({sr, 2, false, true}, frames);
    ctx->unprepare();
    for (int i = 0; i < 50; ++i)
        ctx->rebuild(mix.project);
    EXPECT_EQ(ctx->keptSnapshots(), 1u);
}

TEST(TapContextHandOver, AMissingTrackBuildsNothing)
{
    Mix mix;
    auto ctx = mix.prepared();
    const int g = ctx->generation();
    // A project without tracks. The rebuild leaves the generation as it was, so the context keeps
    // its last good snapshot.
    Project other;
    ctx->rebuild(other);
    EXPECT_EQ(ctx->generation(), g);
}

TEST(TapContextPrepare, SizesBuffersAndChannelsFromTheFormat)
{
    struct Case {
        const char* name;
        int channels, maxFrames;
        bool interleaved;
        // Capacity is the larger of 8192 and the prepared maximum. A prepared 4096 still takes a
        // buffer of 8192 frames, but 8193 come back untouched.
        int bigBuffer; // frames accepted
        bool processed;
    };
    const Case cases[] = {
        {"4096 still gives 8192", 2, 4096, false, 8192, true},
        {"10000 gives 10000", 2, 10000, false, 10000, true},
        {"above the capacity passes through", 2, 4096, false, 8193, false},
    };
    for (const auto& c : cases) {
        Mix mix;
        mix.track().volume = 0.5;
        LiveProject::shared().set(mix.project);
        auto ctx
            = TapContext::make(mix.segments(), mix.track().id, mix.project, false, nullptr, &mix.registry);
        ctx->prepare({sr, c.channels, c.interleaved, true}, c.maxFrames);
        Stereo x(1, 1, c.bigBuffer);
        // At 10 s there is no clip, so the track volume of 0.5 is the whole gain. The last sample
        // is checked because it shows that the full length was mixed.
        x.run(*ctx, 10);
        EXPECT_EQ(x.left.back(), c.processed ? 0.5f : 1.0f) << c.name;
    }
}

// A channel count of 0 is handled like 1. The opposite hard pans would silence a side each in
// stereo; here the track volume alone remains, giving 0.5.
TEST(TapContextPrepare, MonoAndZeroChannelFormatsMixOneChannelAndIgnorePans)
{
    for (int channels : {0, 1}) {
        Mix mix;
        mix.clip().pan = -1;
        mix.track().pan = 1;
        mix.track().volume = 0.5;
        auto ctx = mix.prepared(mix.segments(), true, channels);
        std::vector<float> mono(frames, 1.0f);
        TapBuffer list[1] = {{mono.data(), mono.size()}};
        ctx->process(list, frames, 1.5);
        EXPECT_EQ(mono[0], 0.5f) << channels;
        EXPECT_EQ(mono[frames - 1], 0.5f) << channels;
    }
}

// Gain cases on a DC input: the sample values tell which stages ran.
struct TapGainCase {
    // Serves as the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    std::string name;
    // Changes the project before the context is built, so the first snapshot already holds the
    // settings.
    std::function<void(Mix&)> setup;
    double t; // buffer start, composition seconds
    float first, last; // left channel, first and last sample
    float right; // right channel, last sample
};

class TapContextGain : public ::testing::TestWithParam<TapGainCase> { };

// Each case is the first buffer after prepare, so track gain does not glide and the ramps seen
// come from the clip's fades or volume keys.
TEST_P(TapContextGain, MixesTheBuffer)
{
    const auto& c = GetParam();
    Mix mix;
    c.setup(mix);
    auto ctx = mix.prepared();
    Stereo x;
    x.run(*ctx, c.t);
    EXPECT_NEAR(x.left.front(), c.first, 1e-4);
    EXPECT_NEAR(x.left.back(), c.last, 1e-4);
    EXPECT_NEAR(x.right.back(), c.right, 1e-4);
}

// −6 dB as an amplitude factor, about 0.501.
const float halfDB = std::pow(10.0f, -6.0f / 20);
const float fadeStep = float(1.0 / sr); // gain of one sample into a 1 s fade

// The middle of a buffer decides which clip it belongs to, for the whole buffer. Starting 0.4 of a
// buffer before the clip puts the middle 0.1 of a buffer inside it, so −6 dB applies from the
// first sample. Starting 0.6 before puts the middle 0.1 short of the clip, and the gain stays 1.
INSTANTIATE_TEST_SUITE_P(Cases, TapContextGain,
    ::testing::Values(TapGainCase {"unity_clip_untouched", [](Mix&) {}, 1.5, 1, 1, 1},
        TapGainCase {"clip_gain", [](Mix& m) { m.clip().gainDB = -6; }, 1.5, halfDB, halfDB, halfDB},
        TapGainCase {"gap_gets_only_track_stages",
            [](Mix& m) {
                // The clip's gain and pan are set to show that they have no effect at 0.2 s,
                // before the clip begins.
                m.clip().gainDB = -6;
                m.clip().pan = -1;
                m.track().volume = 0.5;
            },
            0.2, 0.5, 0.5, 0.5},
        TapGainCase {"middle_decides_the_clip", [](Mix& m) { m.clip().gainDB = -6; }, 1 - 0.4 * bufferSeconds,
            halfDB, halfDB, halfDB},
        TapGainCase {
            "middle_in_the_gap", [](Mix& m) { m.clip().gainDB = -6; }, 1 - 0.6 * bufferSeconds, 1, 1, 1},
        TapGainCase {"muted_clip_with_fade_is_silent",
            [](Mix& m) {
                // At 1.5 s the fade alone would give a gain near 0.5; the mute has to override it.
                m.clip().muted = true;
                m.clip().fadeIn = 1;
            },
            1.5, 0, 0, 0},
        TapGainCase {"fade_in_from_the_clip_start", [](Mix& m) { m.clip().fadeIn = 1; }, 1, 0,
            float(frames - 1) * fadeStep, float(frames - 1) * fadeStep},
        TapGainCase {"fade_out_to_the_clip_end", [](Mix& m) { m.clip().fadeOut = 1; }, 3 - bufferSeconds,
            float(frames) * fadeStep, fadeStep, fadeStep},
        TapGainCase {"volume_keys_ramp_over_the_buffer",
            [](Mix& m) {
                // Key times count from the clip's start, not from zero of the composition. The
                // buffer at 1 s thus runs from key time 0 up to 511/512, about 0.998, one sample
                // short of the second key.
                m.clip().volume.keys = {{0, 0, false}, {bufferSeconds, 1, false}};
            },
            1, 0, float(frames - 1) / frames, float(frames - 1) / frames},
        TapGainCase {"clip_and_track_pan",
            [](Mix& m) {
                // The two pans multiply per side: left 1 · 0.541196, right 0 · 1. The track's pan
                // to the right cannot bring back what the clip's pan removed.
                m.clip().pan = -1;
                m.track().pan = 0.5;
            },
            1.5, 0.541196f, 0.541196f, 0},
        TapGainCase {"track_volume_and_master",
            [](Mix& m) {
                // Track volume and master multiply: 0.5 · 0.5 = 0.25.
                m.track().volume = 0.5;
                m.project.masterVolume = 0.5;
            },
            1.5, 0.25, 0.25, 0.25},
        TapGainCase {"first_buffer_after_prepare_is_at_full_gain", [](Mix& m) { m.track().volume = 2; }, 1.5,
            2, 2, 2}),
    [](const auto& info) { return info.param.name; });

TEST(TapContextGlide, TrackGainChangesGlideOverOneBuffer)
{
    Mix mix;
    mix.track().muted = true;
    auto ctx = mix.prepared();
    Stereo muted;
    // This buffer sets the starting point of the glide, a gain of 0. Without it the next one would
    // be the first after prepare and would start at full gain.
    muted.run(*ctx, 0);
    EXPECT_EQ(muted.left.back(), 0.0f);

    mix.track().muted = false;
    mix.registry.publish(mix.project);
    Stereo glide;
    glide.run(*ctx, bufferSeconds);
    EXPECT_EQ(glide.left.front(), 0.0f);
    // The gain of sample i is i / 512: 0 at the first, 0.5 at sample 256, about 0.998 at the last.
    // The target of 1 is reached with the first sample of the next buffer, so the two join without
    // a step.
    EXPECT_NEAR(glide.left[frames / 2], 0.5f, 1e-6);
    EXPECT_NEAR(glide.right.back(), float(frames - 1) / frames, 1e-6);
    Stereo steady;
    steady.run(*ctx, 2 * bufferSeconds);
    EXPECT_EQ(steady.left.front(), 1.0f);
}

TEST(TapContextGuard, ABadNumberSilencesTheBufferUntilARepublishedSnapshot)
{
    Mix mix;
    mix.clip().audioFX = QList<AudioFX> {makeAudioFX(AudioFXKind::eq, {{"g3", 6}})};
    auto ctx = mix.prepared();
    const QUuid trackID = mix.track().id;
    MeterStore::shared().take(trackID);

    Stereo bad;
    // One bad sample in the left channel is enough to silence both channels for the whole buffer.
    bad.left[7] = std::numeric_limits<float>::quiet_NaN();
    bad.run(*ctx, 1.5);
    for (float v : bad.left)
        ASSERT_EQ(v, 0.0f);
    for (float v : bad.right)
        ASSERT_EQ(v, 0.0f);
    EXPECT_TRUE(ctx->needsRebuild());
    // The registry reports the state of its contexts, so a caller can learn that a publish is
    // needed without asking each context.
    EXPECT_TRUE(mix.registry.anyPoisoned());

    // The equaliser's memory holds the bad number: silence goes on until its processor is new.
    Stereo still;
    // The input is clean and the time follows on directly, so no jump resets the equaliser in
    // between.
    still.run(*ctx, 1.5 + bufferSeconds);
    EXPECT_EQ(still.left[100], 0.0f);
    EXPECT_TRUE(ctx->needsRebuild());

    // The project has not changed. Publishing it again is enough, because the rebuild gives the
    // poisoned lane a new processor.
    mix.registry.publish(mix.project);
    Stereo healed;
    healed.run(*ctx, 1.5 + 2 * bufferSeconds);
    EXPECT_FALSE(ctx->needsRebuild());
    EXPECT_FALSE(mix.registry.anyPoisoned());
    EXPECT_TRUE(std::isfinite(healed.left.back()));
    // The new equaliser starts with an empty memory and is still settling, so the test asks for
    // clear sound rather than an exact level.
    EXPECT_GT(std::abs(healed.left.back()), 0.5f);
}

TEST(TapContextMeters, OnlyAnAudibleTrackMovesTheMeters)
{
    // The two cases use different track ids, so a level left by the audible case cannot show up in
    // the muted one.
    for (bool muted : {false, true}) {
        Mix mix;
        // Meter slots last for the run: one fixed track keeps repeated runs within them.
        mix.track().id = muted ? QUuid(QStringLiteral("{6d1f0c8e-3a52-4c1b-9a57-0e4b1f9d2c31}"))
                               : QUuid(QStringLiteral("{0b7e2d44-91c3-4f6a-8d25-5c3e7a1b9f02}"));
        mix.track().muted = muted;
        mix.track().audioFX = QList<AudioFX> {makeAudioFX(AudioFXKind::limiter, {{"gain", 12}})};
        auto ctx = mix.prepared();
        MeterStore::shared().take(mix.track().id);
        Stereo x(0.25f, 0.25f);
        x.run(*ctx, 1.5);
        EXPECT_EQ(MeterStore::shared().take(mix.track().id) > 0, !muted) << muted;
    }
}

TEST(TapContextInterleaved, SplitsAndWritesBackTheFirstBuffer)
{
    Mix mix;
    mix.clip().pan = -1;
    mix.track().volume = 0.5;
    auto ctx = mix.prepared(mix.segments(), true);
    // One buffer holds left and right in turn, so it needs two samples per frame. Even indexes are
    // left and odd ones right.
    std::vector<float> data(2 * frames, 1.0f);
    TapBuffer list[1] = {{data.data(), data.size()}};
    ctx->process(list, frames, 1.5);
    // The clip's hard left pan makes the channels differ, so a wrong order on the way in or out
    // would put the zeros at even indexes.
    EXPECT_EQ(data[0], 0.5f); // left
    EXPECT_EQ(data[1], 0.0f); // right
    EXPECT_EQ(data[2 * frames - 2], 0.5f);
    EXPECT_EQ(data[2 * frames - 1], 0.0f);
}

// In each case the buffer comes back as it went in. The track volume of 0.5 is there to show that
// not even the track gain was applied.
TEST(TapContextFormat, UnusableInputPassesThroughUncounted)
{
    struct Case {
        const char* name;
        bool isFloat;
        int buffers;
        int framesAsked;
    };
    const Case cases[] = {
        {"not float", false, 2, frames},
        {"one buffer of two", true, 1, frames},
        {"no frames", true, 2, 0},
    };
    for (const auto& c : cases) {
        Mix mix;
        mix.track().volume = 0.5;
        LiveProject::shared().set(mix.project);
        auto ctx
            = TapContext::make(mix.segments(), mix.track().id, mix.project, false, nullptr, &mix.registry);
        ctx->prepare({sr, 2, false, c.isFloat}, frames);
        // AudioHealth is shared by the whole run; this reading throws away what earlier tests
        // counted.
        AudioHealth::shared().takeReading();
        Stereo x;
        TapBuffer list[2] = {{x.left.data(), x.left.size()}, {x.right.data(), x.right.size()}};
        // For "one buffer of two" the span covers the left channel alone, although the format
        // promises two separate channels.
        ctx->process(std::span(list, std::size_t(c.buffers)), c.framesAsked, 1.5);
        EXPECT_EQ(x.left[0], 1.0f) << c.name;
        EXPECT_EQ(AudioHealth::shared().takeReading().callbacks, 0) << c.name;
    }
}

TEST(TapContextClock, TakesTheSourceStartOrRunsOnFromThePreviousBuffer)
{
    Mix mix;
    auto ctx = mix.prepared();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The clock keeps state, so these calls depend on their order. A start that is not finite
    // counts as no start, and before any buffer that means 0.
    EXPECT_EQ(ctx->clock(nan, frames), 0.0);
    EXPECT_DOUBLE_EQ(ctx->clock(std::nullopt, frames), bufferSeconds);
    EXPECT_EQ(ctx->clock(5.0, frames), 5.0);
    // Carries on from the 5.0 given just before, by one buffer.
    EXPECT_DOUBLE_EQ(ctx->clock(std::numeric_limits<double>::infinity(), frames), 5 + bufferSeconds);
}

// An echo 100 ms after an impulse, on the clip's or the track's chain: it sounds when the source
// runs on, and not at all after a jump (a seek or a loop), since the context resets every effect
// at a jump.
TEST(TapContextJump, AJumpInTheSourceResetsEveryEffectSoNoTailCrossesIt)
{
    struct Case {
        const char* name;
        // The clock expects 1 s plus one buffer here. "Seek back to the same place" repeats the
        // start of the impulse's buffer, which is a jump as well, while a difference of 0.4 of a
        // frame is taken as rounding.
        std::optional<double> next; // the source start of the buffer after the impulse
        bool echoes;
    };
    const Case cases[] {
        {"runs on", 1 + bufferSeconds, true},
        {"no start given", std::nullopt, true},
        {"within half a frame", 1 + bufferSeconds + 0.4 / sr, true},
        {"seek forward", 2.0, false},
        {"seek back to the same place", 1.0, false},
    };
    for (const bool onTrack : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (onTrack ? " (track)" : " (clip)"));
            Mix mix;
            // With no feedback there is a single echo, 4800 frames after the impulse. That falls
            // in the tenth buffer counted from the impulse's own, so the tail is measured well
            // clear of the impulse.
            const AudioFX echo = makeAudioFX(
                AudioFXKind::delay, {{"time", 100}, {"feedback", 0}, {"tone", 20000}, {"mix", 1}});
            (onTrack ? mix.track().audioFX : mix.clip().audioFX) = QList<AudioFX> {echo};
            auto ctx = mix.prepared();

            Stereo impulse(0, 0);
            impulse.left[0] = impulse.right[0] = 1;
            impulse.run(*ctx, ctx->clock(1.0, frames));
            float tail = 0;
            // Only this first silent buffer takes the start from the case. The loop goes on in
            // steps of exactly one buffer, so no further jump follows.
            double t = ctx->clock(c.next, frames);
            for (int b = 0; b < 16; ++b) { // 170 ms
                Stereo silence(0, 0);
                silence.run(*ctx, t);
                for (float x : silence.left)
                    tail = std::max(tail, std::abs(x));
                t = ctx->clock(t + bufferSeconds, frames);
            }
            if (c.echoes)
                EXPECT_GT(tail, 0.5f);
            else
                EXPECT_EQ(tail, 0.0f);
        }
}

TEST(AudioTapRegistryTest, PublishReachesOnlyLiveContexts)
{
    AudioTapRegistry registry;
    Mix mix;
    registry.publish(mix.project); // empty: nothing happens
    EXPECT_FALSE(registry.anyPoisoned());

    auto kept = TapContext::make(mix.segments(), mix.track().id, mix.project, false, nullptr, &registry);
    auto gone = TapContext::make(mix.segments(), mix.track().id, mix.project, false, nullptr, &registry);
    auto pinned = TapContext::make(mix.segments(), mix.track().id, mix.project, true, nullptr, &registry);
    // Shows that the registry does not keep contexts alive: once the last owner lets go the
    // context is destroyed, and the next publish must pass over its entry.
    std::weak_ptr<TapContext> goneWatch = gone;
    gone.reset();
    EXPECT_TRUE(goneWatch.expired());
    const int g = kept->generation();
    const int p = pinned->generation();
    registry.publish(mix.project);
    EXPECT_EQ(kept->generation(), g + 1);
    EXPECT_EQ(pinned->generation(), p); // export contexts keep their project
}

// A lane source that hands out constant samples, or fails.
class ConstantSource : public TapSource {
public:
    bool ok = true;
    double start = 0;
    bool getSourceAudio(int n, float* const* channels, double* startTime) override
    {
        // A failed read leaves the channels and the start time as they were; silence has to come
        // from the tap.
        if (!ok)
            return false;
        for (int c = 0; c < 2; ++c)
            std::fill_n(channels[c], n, 1.0f);
        *startTime = start;
        // Moves on by the frames handed out, so successive reads join without a jump.
        start += n / sr;
        return true;
    }
};

TEST(AudioTapTest, AFailedReadIsSilenceAndCountsAsStarved)
{
    Mix mix;
    LiveProject::shared().set(mix.project);
    auto tap = AudioTaps::make(
        TapContext::make(mix.segments(), mix.track().id, mix.project, false, nullptr, &mix.registry));
    ASSERT_TRUE(tap);
    // No context gives no tap, and this must be checked by the caller.
    EXPECT_FALSE(AudioTaps::make(nullptr));
    tap->prepare(frames, AudioFormat {});
    AudioHealth::shared().takeReading();
    ConstantSource source;
    source.ok = false;
    // Old sound in the output shows that the tap writes silence itself and does not merely leave
    // the buffer alone.
    Stereo stale(0.7f, 0.7f);
    float* chans[2] = {stale.left.data(), stale.right.data()};
    tap->process(frames, chans, source);
    EXPECT_EQ(stale.left[0], 0.0f);
    EXPECT_EQ(stale.right[frames - 1], 0.0f);
    const auto r = AudioHealth::shared().takeReading();
    EXPECT_EQ(r.starved, 1);
    // A starved buffer is not mixed, so it does not enter the callback count or its timing.
    EXPECT_EQ(r.callbacks, 0);
    tap->unprepare();
}

// A source with one bad sample in its first buffer.
class OneBadSample : public ConstantSource {
public:
    bool getSourceAudio(int n, float* const* channels, double* startTime) override
    {
        // The base class fills the buffer first; the bad sample would otherwise be overwritten.
        ConstantSource::getSourceAudio(n, channels, startTime);
        if (first)
            channels[0][3] = std::numeric_limits<float>::infinity();
        first = false;
        return true;
    }
    bool first = true;
};

TEST(AudioTapTest, AnExportTapWhoseLaneWasSilencedReportsAFailureNamingTheTrack)
{
    // An empty name takes the other message, which speaks of "an audio track" in place of a pair
    // of empty quotation marks.
    for (const QString& trackName : {QStringLiteral("Music"), QString()}) {
        Mix mix;
        mix.track().name = trackName;
        mix.clip().audioFX = QList<AudioFX> {makeAudioFX(AudioFXKind::eq, {{"g3", 6}})};
        auto tap
            = AudioTaps::make(TapContext::make(mix.segments(), mix.track().id, mix.project, true, nullptr));
        tap->prepare(frames, AudioFormat {});
        EXPECT_FALSE(tap->failure());
        OneBadSample source;
        // Places the buffer inside the clip, which runs from 1 s to 3 s.
        source.start = 1.5;
        Stereo x;
        float* chans[2] = {x.left.data(), x.right.data()};
        tap->process(frames, chans, source);
        EXPECT_EQ(x.left[10], 0.0f);
        tap->process(frames, chans, source); // a good buffer does not clear the failure
        const auto failure = tap->failure();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->code, MediaError::processingFailed);
        EXPECT_EQ(failure->message,
            trackName.isEmpty()
                ? QStringLiteral(
                    "The sound of an audio track turned into invalid numbers while mixing, so the "
                    "export was stopped rather than saved with silence in its place. Check the "
                    "audio effects on your tracks and clips, then export again.")
                : QString::fromUtf8("The sound of the track \u201CMusic\u201D turned into invalid numbers "
                                    "while mixing, so the export was stopped rather than saved with silence "
                                    "in its place. Check the audio effects on that track and its clips, then "
                                    "export again."));
        tap->unprepare();
    }
}

TEST(AudioTapTest, APlaybackTapIsHealedRatherThanFailed)
{
    Mix mix;
    auto tap = AudioTaps::make(
        TapContext::make(mix.segments(), mix.track().id, mix.project, false, nullptr, &mix.registry));
    tap->prepare(frames, AudioFormat {});
    OneBadSample source;
    source.start = 1.5;
    Stereo x;
    float* chans[2] = {x.left.data(), x.right.data()};
    tap->process(frames, chans, source);
    // The same kind of bad sample marks the registry here instead of setting a failure, which
    // leaves the repair to the next publish.
    EXPECT_TRUE(mix.registry.anyPoisoned());
    EXPECT_FALSE(tap->failure());
    tap->unprepare();
}

} // namespace
} // namespace tx
