// Every processor runs 10 s of stereo sound in 512-frame buffers without touching the heap: no
// allocation and no free.
#include "audio/audio_fx_values.h"
#include "audio/audio_processors.h"
#include "audio/audio_tap_registry.h"
#include "audio/audio_taps.h"
#include "audio/hv_processor.h"
#include "audio/tap_context.h"
#include "audio_buffers.h"
#include "editor/live_project.h"
#include "support/allocation_hook.h"
#include "test_catalog.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <new>

namespace tx {
namespace {

struct Case {
    // Becomes the test's name suffix, so it must be unique in the list and hold only characters
    // GoogleTest accepts in a name.
    const char* name;
    AudioFX fx;
};

// Every kind with parameters that make it do real work.
std::vector<Case> cases()
{
    return {
        {"eq", makeAudioFX(AudioFXKind::eq, {{"hp", 80}, {"lp", 12}, {"g0", 3}, {"g3", -4}, {"g7", 2}})},
        {"compressor", makeAudioFX(AudioFXKind::compressor)},
        {"limiter", makeAudioFX(AudioFXKind::limiter, {{"gain", 12}})},
        {"gate", makeAudioFX(AudioFXKind::gate, {{"threshold", -20}})},
        {"deesser", makeAudioFX(AudioFXKind::deesser, {{"threshold", -40}})},
        {"denoise", makeAudioFX(AudioFXKind::denoise)},
        {"hum", makeAudioFX(AudioFXKind::hum)},
        {"reverb", makeAudioFX(AudioFXKind::reverb)},
        {"delay", makeAudioFX(AudioFXKind::delay)},
        {"chorus", makeAudioFX(AudioFXKind::chorus)},
        {"pitch", makeAudioFX(AudioFXKind::pitch, {{"semitones", 5}})},
        {"catalogue", makeHarmonvaleFX(test::testSpec("TREC"))},
    };
}

class RealtimeAllocation : public ::testing::TestWithParam<Case> { };

// Counts heap calls around process() alone. Building the processor and filling the input happen
// outside the counted window, so they may allocate freely.
TEST_P(RealtimeAllocation, TenSecondsInSmallBuffersAllocateNothing)
{
    if (!test::AllocationHook::available())
        GTEST_SKIP() << "no allocation hook in sanitizer builds";
    const AudioFX& fx = GetParam().fx;
    constexpr double sr = 48000;
    // The processor gets a plain pointer to these effects, so the owner is declared first and is
    // destroyed after it.
    const std::shared_ptr<HVFX> effects = test::testEffects();
    auto processor = AudioProcessors::make(fx, sr, 2, effects.get());
    test::AudioBuffers x(2, 512);
    long total = 0;
    // 480000 / 512 is 937.5, so 937 whole buffers run.
    for (int block = 0; block < int(10 * sr / 512); ++block) {
        // process() works in place, so the input is written anew for each buffer. The phase counts
        // on from block * 512, which keeps the tone continuous, and the right channel leads by one
        // radian so that the two differ.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                x[c][std::size_t(i)] = float(0.5 * std::sin(0.05 * (block * 512 + i) + c));
        test::AllocationHook::start();
        processor->process(x.buffers(), 2, 512);
        total += test::AllocationHook::stop();
        total += test::AllocationHook::frees();
    }
    EXPECT_EQ(total, 0);
}

INSTANTIATE_TEST_SUITE_P(Processors, RealtimeAllocation, ::testing::ValuesIn(cases()),
    [](const auto& info) { return std::string(info.param.name); });

// A lane source of a two-tone signal, with one bad sample at a chosen buffer.
class ToneSource : public TapSource {
public:
    // Reports the position before advancing it, so the start time belongs to the first frame
    // handed out.
    bool getSourceAudio(int n, float* const* channels, double* startTime) override
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                channels[c][i]
                    = float(0.4 * std::sin(0.03 * double(at + i)) + 0.1 * std::sin(0.7 * double(at + i) + c));
        // The old count is compared, so buffers are numbered from 0. The bad sample goes into the
        // right channel only and needs n to be above 5.
        if (buffer++ == badBuffer)
            channels[1][5] = std::numeric_limits<float>::quiet_NaN();
        *startTime = double(at) / 48000;
        at += n;
        return true;
    }
    // Position in frames. A test can move it between reads to act out a seek.
    long at = 0;
    int buffer = 0;
    // −1 matches no buffer, so the source stays clean unless a test sets this.
    int badBuffer = -1;
};

TEST(RealtimeAllocationTap, TenSecondsOfALaneMixAllocateAndFreeNothing)
{
    if (!test::AllocationHook::available())
        GTEST_SKIP() << "no allocation hook in sanitizer builds";
    Project project;
    Track track;
    track.kind = TrackKind::audio;
    track.pan = 0.3;
    track.audioFX = QList<AudioFX> {makeAudioFX(AudioFXKind::limiter, {{"gain", 6}})};
    std::vector<AudioSegment> segments;
    // Five clips of 2 s lie end to end from 0 to 10 s, each with fades, a pan, volume keys and two
    // effects. The fourth (k = 3) is muted, so that path is measured too.
    for (int k = 0; k < 5; ++k) {
        Clip clip;
        clip.start = 2 * k;
        clip.duration = 2;
        clip.fadeIn = 0.3;
        clip.fadeOut = 0.3;
        clip.pan = -0.4;
        clip.gainDB = -3;
        clip.volume.keys = {{0, 0.5, true}, {1, 1.0, false}, {1.5, 0.8, true}};
        clip.audioFX = QList<AudioFX> {
            makeAudioFX(AudioFXKind::eq, {{"g3", 4}}), makeAudioFX(AudioFXKind::compressor)};
        clip.muted = k == 3;
        segments.push_back({clip.id, track.id, clip.start, clip.end()});
        track.clips.push_back(clip);
    }
    project.tracks = {track};
    LiveProject::shared().set(project);
    AudioTapRegistry registry;
    auto context = TapContext::make(segments, track.id, project, false, nullptr, &registry);
    auto tap = AudioTaps::make(context);
    tap->prepare(512, AudioFormat {});

    ToneSource source;
    // Buffer 300 poisons the lane. The loop then sees needsRebuild() at block 301 and publishes
    // there, outside the regular rhythm of one edit every 40 blocks.
    source.badBuffer = 300;
    test::AudioBuffers x(2, 512);
    long total = 0;
    for (int block = 0; block < int(10 * 48000 / 512); ++block) {
        // Edits (and the repair after the bad sample) arrive between buffers, off the render thread.
        if (block % 40 == 0 || context->needsRebuild()) {
            project.tracks[0].volume = 1 + 0.1 * (block % 3);
            // True at blocks 80, 200 and 320 and so on, which makes every third regular edit a
            // mute and the next one an unmute.
            project.tracks[0].muted = block % 120 == 80;
            registry.publish(project);
        }
        // The nine jumps of half a second carry the source to about 14.5 s, so the last buffers
        // lie past the final clip and run the track stages alone.
        if (block % 100 == 50)
            source.at += 24000; // a seek: the effects are reset on the render thread
        test::AllocationHook::start();
        tap->process(512, x.buffers(), source);
        total += test::AllocationHook::stop();
        total += test::AllocationHook::frees();
    }
    EXPECT_EQ(total, 0);
    EXPECT_FALSE(context->needsRebuild());
    tap->unprepare();
}

// Proves that the hook counts both new and malloc; without this, the zero totals above could come
// from a hook that sees nothing. The volatile pointers keep the compiler from dropping the unused
// pairs.
TEST(RealtimeAllocationHook, CountsAnAllocation)
{
    if (!test::AllocationHook::available())
        GTEST_SKIP() << "no allocation hook in sanitizer builds";
    test::AllocationHook::start();
    int* volatile p = new int(3);
    void* volatile m = std::malloc(16);
    delete p;
    std::free(m);
    EXPECT_EQ(test::AllocationHook::stop(), 2);
    EXPECT_EQ(test::AllocationHook::frees(), 2);
}

} // namespace
} // namespace tx
