// Frame rates of every video effect engine at its defaults on a 1920 × 1080 frame and of every
// transition engine half-way between two frames, drawn as effects_workload.h describes (the same
// work the effects speed guard times against its baseline). Run with `taskset -c 0,1` for the
// two-core figures.
#include "effects_workload.h"

#include "platform/image/work_pool.h"

#include <benchmark/benchmark.h>

using namespace tx;

namespace {

// Runs the job once to warm the pools, then per iteration; reports fps (frames a second on the wall
// clock) and cpu_ms (processor time per frame over all threads).
void measure(benchmark::State& state, const workload::Job* job)
{
    job->draw();
    const double cpu0 = workload::processCpuSeconds();
    for (auto _ : state)
        job->draw();
    const double cpu = workload::processCpuSeconds() - cpu0;
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu_ms"] = cpu * 1000 / double(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["cores"] = WorkPool::shared().threadCount() + 1;
}

} // namespace

int main(int argc, char** argv)
{
    static const std::vector<workload::Job> jobs = workload::effectJobs();
    for (const workload::Job& job : jobs)
        benchmark::RegisterBenchmark(job.name.c_str(), measure, &job)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
