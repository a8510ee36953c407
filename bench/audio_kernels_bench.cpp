// Cost of each built catalogue kernel per 512-frame stereo block at 48 kHz, at its defaults and at
// each preset (a kernel whose defaults are neutral costs little until a preset turns it on), on
// full-scale noise. "mean_rt%" is the mean block's share of one core's real time (a block lasts
// 10.67 ms); "worst_rt%" the slowest block's, which is what decides a dropout. Both count the
// thread's CPU time, so that time taken by other programs on a shared machine is left out.
#include "audio/fx_kernel.h"
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/kalmora_fx.h"
#include "audio/kernels/noise.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <ctime>
#include <vector>
#if defined(__SSE__)
#include <pmmintrin.h>
#include <xmmintrin.h>
#endif

namespace {

using namespace tx;

constexpr double sr = 48000;
constexpr int frames = 512;

double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// values: a preset's values by parameter key, or null for the defaults.
std::unique_ptr<FXKernel> preparedKernel(const FXSpec* effectDef, const ParamValues* values)
{
    std::unique_ptr<FXKernel> k = effectDef->make(int(effectDef->params.size()));
    for (int i = 0; i < int(effectDef->params.size()); ++i)
        k->setParam(i, effectDef->params[i].def);
    k->prepare(sr, 4096);
    if (values)
        for (int i = 0; i < int(effectDef->params.size()); ++i) {
            const ParamDescriptor& p = effectDef->params[std::size_t(i)];
            if (const auto it = values->find(p.key); it != values->end()) {
                k->setParam(i, FXParams::kernelValue(p, it->second));
                k->setParameters(i);
            }
        }
    return k;
}

// fill(l, r) writes the next block's input (untimed); run(l, r) is the timed work on it.
template <class Fill, class Run> void timeBlocks(benchmark::State& state, Fill&& fill, Run&& run)
{
#if defined(__SSE__)
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
#endif
    std::vector<float> l(frames), r(frames);
    double worst = 0, total = 0;
    long blocks = 0;
    for (auto _ : state) {
        fill(l.data(), r.data());
        const double t0 = threadSeconds();
        run(l.data(), r.data());
        const double s = threadSeconds() - t0;
        benchmark::DoNotOptimize(l.data());
        benchmark::ClobberMemory();
        worst = std::max(worst, s);
        total += s;
        ++blocks;
    }
    const double blockSeconds = frames / sr;
    state.counters["mean_rt%"] = blocks ? total / double(blocks) / blockSeconds * 100 : 0;
    state.counters["worst_rt%"] = worst / blockSeconds * 100;
}

void kernelCost(benchmark::State& state, const FXSpec* effectDef, const ParamValues* values)
{
    std::unique_ptr<FXKernel> k = preparedKernel(effectDef, values);
    Noise nl, nr;
    nr.s = 99;
    timeBlocks(
        state,
        [&](float* l, float* r) {
            for (int i = 0; i < frames; ++i) {
                l[i] = nl.next();
                r[i] = nr.next();
            }
        },
        [&](float* l, float* r) { k->process(l, r, frames); });
}

// The vocal chain on one voice track: each code of the chain that has a kernel in this build, at
// its defaults, in chain order, on a sung-vowel-like signal (a 180 Hz tone with falling harmonics
// and a little breath noise). The figures are for the whole chain; its name lists the codes run.
const QStringList vocalChain = {QStringLiteral("vasi"), QStringLiteral("sveq"), QStringLiteral("vspc")};

QList<const FXSpec*> builtChain()
{
    QList<const FXSpec*> out;
    for (const QString& code : vocalChain) {
        const FXSpec* s = KalmoraFX::effectDef(fourCC(code));
        if (s && s->make)
            out.append(s);
    }
    return out;
}

void vocalChainCost(benchmark::State& state)
{
    std::vector<std::unique_ptr<FXKernel>> chain;
    for (const FXSpec* s : builtChain())
        chain.push_back(preparedKernel(s, nullptr));
    Noise breath;
    double phase = 0;
    timeBlocks(
        state,
        [&](float* l, float* r) {
            for (int i = 0; i < frames; ++i) {
                float v = 0.01f * breath.next();
                for (int h = 1; h <= 8; ++h)
                    v += float(0.25 / h * std::sin(2 * M_PI * h * phase));
                advancePhase(phase, 180 / sr);
                l[i] = r[i] = v;
            }
        },
        [&](float* l, float* r) {
            for (auto& k : chain)
                k->process(l, r, frames);
        });
}

const bool registered = [] {
    for (const FXSpec& s : KalmoraFX::all()) {
        if (!s.make)
            continue;
        benchmark::RegisterBenchmark(("kernel/" + s.code).toStdString().c_str(), kernelCost, &s, nullptr)
            ->MinTime(1.0);
        for (const auto& [name, values] : s.presets)
            benchmark::RegisterBenchmark(
                ("kernel/" + s.code + "/" + name).toStdString().c_str(), kernelCost, &s, &values)
                ->MinTime(1.0);
    }
    QStringList run;
    for (const FXSpec* s : builtChain())
        run.append(s->code);
    if (!run.isEmpty())
        benchmark::RegisterBenchmark(
            ("chain/vocal/" + run.join(QLatin1Char('+'))).toStdString().c_str(), vocalChainCost)
            ->MinTime(1.0);
    // The convolution reverb's longest synthetic impulse: the Cathedral at Decay 150 %, 4 s at
    // 48 kHz (375 partitions), fully wet.
    static const ParamValues longestImpulse {
        {"room", 4}, {"decay", 150}, {"pre", 0}, {"lo", 80}, {"hi", 12000}, {"width", 100}, {"mix", 100}};
    if (const FXSpec* conv = KalmoraFX::effectDef(fourCC(QStringLiteral("conv"))); conv && conv->make)
        benchmark::RegisterBenchmark("kernel/conv/4 s impulse", kernelCost, conv, &longestImpulse)
            ->MinTime(1.0);
    return true;
}();

} // namespace

BENCHMARK_MAIN();
