// Linked into every benchmark program (bench/CMakeLists.txt): the program decides its processor
// level as it starts, before anything decodes, encodes or draws, so that the project's loops,
// FFmpeg and x264 all run at it (TX_CPU_LEVEL caps it), and states it in the header of its figures.
#include "bench_support.h"

#include <benchmark/benchmark.h>

namespace {

const bool levelStated = [] {
    benchmark::AddCustomContext("processor_level", tx::bench::levelLine().toStdString());
    return true;
}();

} // namespace
