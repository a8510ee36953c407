// Cost of mixing a project's lanes through their tap contexts: 16 tracks, each with one clip
// carrying an equaliser, a compressor and a pan, and a limiter on the track, at 48 kHz in
// 512-frame stereo buffers, summed. The "rt%" counter is the share of one core's real time.
#include "audio/audio_fx_values.h"
#include "audio/audio_tap_registry.h"
#include "audio/tap_context.h"
#include "editor/live_project.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace tx;

constexpr double sr = 48000;
constexpr int frames = 512;
constexpr int tracks = 16;

void TapMix16Tracks(benchmark::State& state)
{
    Project project;
    project.tracks.clear();
    std::vector<std::vector<AudioSegment>> segments;
    for (int k = 0; k < tracks; ++k) {
        Track track;
        track.kind = TrackKind::audio;
        track.audioFX = QList<AudioFX> {makeAudioFX(AudioFXKind::limiter, {{"gain", 3}})};
        Clip clip;
        clip.start = 0;
        clip.duration = 3600;
        clip.pan = -0.8 + 0.1 * k;
        clip.audioFX = QList<AudioFX> {makeAudioFX(AudioFXKind::eq, {{"hp", 80}, {"g2", 3}, {"g5", -2}}),
            makeAudioFX(AudioFXKind::compressor, {{"threshold", -24}})};
        track.clips = {clip};
        segments.push_back({{clip.id, track.id, 0, 3600}});
        project.tracks.push_back(track);
    }
    LiveProject::shared().set(project);
    AudioTapRegistry registry;
    std::vector<std::shared_ptr<TapContext>> lanes;
    for (int k = 0; k < tracks; ++k) {
        lanes.push_back(TapContext::make(
            segments[std::size_t(k)], project.tracks[k].id, project, false, nullptr, &registry));
        lanes.back()->prepare({sr, 2, false, true}, frames);
    }

    // One second of input per track, generated ahead so the loop times the mix alone.
    constexpr int blocks = 94;
    std::vector<std::vector<float>> inL(tracks), inR(tracks);
    for (int k = 0; k < tracks; ++k)
        for (int i = 0; i < blocks * frames; ++i) {
            const double s = i / sr;
            inL[std::size_t(k)].push_back(float(0.3 * std::sin(2 * 3.14159265 * (110 + 20 * k) * s)));
            inR[std::size_t(k)].push_back(float(0.3 * std::sin(2 * 3.14159265 * (165 + 20 * k) * s)));
        }
    std::vector<float> l(frames), r(frames), sumL(frames), sumR(frames);
    long block = 0;
    for (auto _ : state) {
        std::fill(sumL.begin(), sumL.end(), 0.0f);
        std::fill(sumR.begin(), sumR.end(), 0.0f);
        const double t = double(block * frames) / sr;
        const std::size_t at = std::size_t(block % blocks) * frames;
        for (int k = 0; k < tracks; ++k) {
            std::copy_n(inL[std::size_t(k)].begin() + long(at), frames, l.begin());
            std::copy_n(inR[std::size_t(k)].begin() + long(at), frames, r.begin());
            TapBuffer list[2] = {{l.data(), l.size()}, {r.data(), r.size()}};
            lanes[std::size_t(k)]->process(list, frames, t);
            for (int i = 0; i < frames; ++i) {
                sumL[std::size_t(i)] += l[std::size_t(i)];
                sumR[std::size_t(i)] += r[std::size_t(i)];
            }
        }
        benchmark::DoNotOptimize(sumL.data());
        benchmark::DoNotOptimize(sumR.data());
        benchmark::ClobberMemory();
        block = (block + 1) % 300000;
    }
    // Share of real time: seconds of work per second of sound.
    state.counters["rt%"] = benchmark::Counter(
        frames / sr / 100, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(TapMix16Tracks)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
