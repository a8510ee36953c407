// Runs a test program again with the hot loops capped at a lower level, so that the halves the
// processor would not take run too: `tx_at_cpu_level <level> <program> [arguments...]` sets
// TX_CPU_LEVEL=<level> and runs the program in its place. When the processor's own level is not
// above <level>, that run would repeat the program's ordinary one: it says so and exits 77, which
// CTest reads as skipped.
#include "platform/image/cpu_pick.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s plain|v3|v4 <program> [arguments...]\n", argv[0]);
        return 2;
    }
    const std::optional<tx::CpuLevel> level = tx::parseCpuLevel(argv[1]);
    if (!level) {
        std::fprintf(stderr, "%s names no level (plain, v3, v4)\n", argv[1]);
        return 2;
    }
    const tx::CpuLevel processor = tx::processorCpuLevel();
    if (processor <= *level) {
        std::printf("this processor runs level %s: at %s the program takes the paths it always takes\n",
            tx::cpuLevelName(processor).data(), argv[1]);
        return 77;
    }
    if (setenv("TX_CPU_LEVEL", argv[1], 1) != 0) {
        std::perror("setenv");
        return 2;
    }
    execvp(argv[2], argv + 2);
    std::perror(argv[2]);
    return 2;
}
