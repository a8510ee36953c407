// The main() of a benchmark program that needs a Qt application object.
#pragma once

#include <benchmark/benchmark.h>

namespace tx::bench {

// Makes the application, runs the benchmarks the command line names, and returns the exit code.
template <class Application> int runInApplication(int argc, char** argv)
{
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace tx::bench
