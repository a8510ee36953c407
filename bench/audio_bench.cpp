// Cost of the audio effect processors per 512-frame stereo buffer at 48 kHz. The "rt%" counter
// is the share of one core's real time the processing takes (a buffer lasts 10.67 ms).
#include "audio/audio_fx_values.h"
#include "audio/audio_processors.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace tx;

constexpr double sr = 48000;
constexpr int frames = 512;
constexpr long blocks = 94; // about one second

struct Stereo {
    Stereo()
        : l(frames)
        , r(frames)
    {
        ptrs[0] = l.data();
        ptrs[1] = r.data();
    }
    void fill(long block)
    {
        for (int i = 0; i < frames; ++i) {
            const double t = double(block * frames + i) / sr;
            l[std::size_t(i)] = float(
                0.4 * std::sin(2 * 3.14159265 * 220 * t) + 0.05 * std::sin(2 * 3.14159265 * 5100 * t));
            r[std::size_t(i)] = float(0.4 * std::sin(2 * 3.14159265 * 330 * t));
        }
    }
    std::vector<float> l, r;
    float* ptrs[2];
};

void setRealtimeShare(benchmark::State& state)
{
    // Seconds per iteration divided by the buffer's duration, in percent.
    state.counters["rt%"] = benchmark::Counter(
        frames / sr / 100, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void runChain(benchmark::State& state, const std::vector<AudioFX>& chain)
{
    std::vector<std::unique_ptr<AudioProcessor>> processors;
    for (const AudioFX& fx : chain)
        processors.push_back(AudioProcessors::make(fx, sr, 2, nullptr)); // built-in kinds only
    Stereo x;
    long block = 0;
    for (auto _ : state) {
        x.fill(block++ % blocks);
        for (std::size_t i = 0; i < chain.size(); ++i)
            processors[i]->process(x.ptrs, 2, frames);
        benchmark::DoNotOptimize(x.l.data());
        benchmark::ClobberMemory();
    }
    setRealtimeShare(state);
}

void BM_Processor(benchmark::State& state)
{
    const auto kind = AudioFXKind(state.range(0));
    AudioFX fx = makeAudioFX(kind);
    if (kind == AudioFXKind::eq)
        fx = makeAudioFX(kind,
            {{"hp", 80}, {"lp", 12}, {"g0", 3}, {"g1", -2}, {"g2", 1}, {"g3", -4}, {"g4", 2}, {"g5", 1.5},
                {"g6", -1}, {"g7", 2}});
    if (kind == AudioFXKind::pitch)
        fx.params["semitones"] = 5;
    state.SetLabel(rawValue(kind).toStdString());
    runChain(state, {fx});
}
BENCHMARK(BM_Processor)->DenseRange(0, int(AudioFXKind::pitch));

// The usual voice chain: an 8-band equaliser with both cuts, a compressor and a limiter.
void BM_EqCompressorLimiterChain(benchmark::State& state)
{
    runChain(state,
        {makeAudioFX(AudioFXKind::eq,
             {{"hp", 80}, {"lp", 16}, {"g0", 3}, {"g1", -2}, {"g2", 1}, {"g3", -4}, {"g4", 2}, {"g5", 1.5},
                 {"g6", -1}, {"g7", 2}}),
            makeAudioFX(AudioFXKind::compressor), makeAudioFX(AudioFXKind::limiter)});
}
BENCHMARK(BM_EqCompressorLimiterChain);

} // namespace

BENCHMARK_MAIN();
