// An export tap takes its lane's effect latency off: it reads its source ahead and primes the
// effects with what comes before, so that every output frame is the source frame of its own time,
// on a clip with a latent chain, on a clip beside it without one, and again after a jump. A
// playback tap leaves the latency in. The effects are plain delays from the test catalogue, so the
// output can be compared sample for sample.
#include "audio/audio_fx_values.h"
#include "audio/audio_tap.h"
#include "audio/audio_tap_registry.h"
#include "audio/tap_context.h"
#include "audio/test_rate.h"
#include "editor/live_project.h"
#include "model/project.h"
#include "test_catalog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tx {
namespace {

using test::sr;
constexpr int chunk = 256; // frames per buffer: a pre-roll of more takes several

// The value of source frame n: distinct for every frame, so that a shift shows.
float sourceValue(std::int64_t n)
{
    return n < 0 ? 0.0f : float(n % 9973) * 1e-4f + 0.01f;
}

// The media layer's side of a lane: sets the buffer's position, then the tap pulls the source
// there or ahead of it.
class RampSource : public TapSource {
public:
    std::int64_t position = 0;
    bool getSourceAudio(int frames, float* const* channels, double* startTime) override
    {
        return getSourceAudioAhead(frames, channels, 0, startTime);
    }
    bool getSourceAudioAhead(
        int frames, float* const* channels, std::int64_t ahead, double* startTime) override
    {
        if (startTime)
            *startTime = double(position) / sr;
        for (int i = 0; i < frames; ++i)
            channels[0][i] = channels[1][i] = sourceValue(position + ahead + i);
        return true;
    }
};

AudioFX delayFX(int frames)
{
    AudioFX fx = makeHarmonvaleFX(test::testSpec("TDLY"));
    fx.params[QStringLiteral("frames")] = frames;
    return fx;
}

// One track: clip A in [0, 0.5) s through a 700-frame delay, clip B in [0.5, 1) s bare, and a
// 300-frame delay on the track.
struct Lane {
    Project project;
    Clip a, b;
    Track track;

    Lane()
    {
        a.duration = 0.5;
        a.audioFX = QList<AudioFX> {delayFX(700)};
        b.start = 0.5;
        b.duration = 0.5;
        track.kind = TrackKind::audio;
        track.clips = {a, b};
        track.audioFX = QList<AudioFX> {delayFX(300)};
        project.tracks = {track};
    }

    AudioTapRegistry registry;
    std::shared_ptr<HVFX> effects = test::testEffects();

    // A playback tap mixes the live project.
    std::shared_ptr<AudioTap> tap(bool exporting)
    {
        if (!exporting)
            LiveProject::shared().set(project);
        auto t = std::make_shared<AudioTap>(
            TapContext::make({{a.id, track.id, 0, 0.5}, {b.id, track.id, 0.5, 1}}, track.id, project,
                exporting, effects, &registry));
        t->prepare(chunk, AudioFormat {});
        return t;
    }
};

// Plays frames [from, to) through the tap, buffer by buffer, as the lane renderer does.
std::vector<float> play(AudioTap& tap, RampSource& source, std::int64_t from, std::int64_t to)
{
    std::vector<float> out;
    std::vector<float> l(chunk), r(chunk);
    for (std::int64_t at = from; at < to; at += chunk) {
        source.position = at;
        float* channels[2] = {l.data(), r.data()};
        tap.process(chunk, channels, source);
        out.insert(out.end(), l.begin(), l.end());
    }
    return out;
}

// Where out (starting at frame `from`) is not source frame n − delay, within the given frames.
std::int64_t firstMismatch(const std::vector<float>& out, std::int64_t from, std::int64_t delay,
    std::int64_t begin, std::int64_t end)
{
    for (std::int64_t n = begin; n < end; ++n)
        if (out[std::size_t(n - from)] != sourceValue(n - delay))
            return n;
    return -1;
}

constexpr std::int64_t boundary = 24000; // where clip A ends and clip B starts

TEST(TapLatency, AnExportTapPutsEveryFrameAtItsOwnTime)
{
    Lane lane;
    auto tap = lane.tap(true);
    EXPECT_EQ(tap->readAhead(), 700 + 300);
    RampSource source;
    const std::vector<float> out = play(*tap, source, 0, 48000);
    // To the frame, across the change of clip: the outgoing chain rings out while the incoming one
    // starts, and the last clip's chain rings out after its source has ended.
    EXPECT_EQ(firstMismatch(out, 0, 0, 0, 48000), -1);

    // A jump back: the effects are primed again from the new place.
    const std::vector<float> again = play(*tap, source, 6000, 12000);
    EXPECT_EQ(firstMismatch(again, 6000, 0, 6000, 12000), -1);
}

TEST(TapLatency, PlaybackLeavesTheLatencyIn)
{
    Lane lane;
    auto tap = lane.tap(false);
    EXPECT_EQ(tap->readAhead(), 0);
    RampSource source;
    const std::vector<float> out = play(*tap, source, 0, 48000);
    // Away from the change of clip, where the segment in the middle of a buffer rules it.
    constexpr std::int64_t margin = 2 * chunk;
    EXPECT_EQ(firstMismatch(out, 0, 1000, 1000, boundary - margin), -1) << "clip A";
    EXPECT_EQ(firstMismatch(out, 0, 300, boundary + margin + 1000, 48000), -1) << "clip B";
}

} // namespace
} // namespace tx
