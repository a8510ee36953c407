// The loop of a benchmark that draws one frame per iteration: the frame drawn once to warm it, then
// timed, with fps on the wall clock and cpu_ms, processor time per frame over all threads (on a busy
// machine the wall clock also counts the time the threads wait for a core), and the cores the work
// pool draws on.
#pragma once

#include "effects_workload.h"
#include "platform/image/work_pool.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>

namespace tx::bench {

template <class Draw> void measureFrames(benchmark::State& state, Draw draw)
{
    draw();
    const double cpu0 = workload::processCpuSeconds();
    for (auto _ : state)
        draw();
    const double cpu = workload::processCpuSeconds() - cpu0;
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu_ms"] = cpu * 1000 / double(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["cores"] = WorkPool::shared().threadCount() + 1;
}

} // namespace tx::bench
