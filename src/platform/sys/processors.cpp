/*
 * Counts the CPUs in the calling thread's affinity mask, with a fallback.
 */
#include "platform/sys/processors.h"

#include <sched.h>
#include <thread>

namespace tx {

int usableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return n;
    }
    // hardware_concurrency() may give 0 when it cannot tell.
    const unsigned hc = std::thread::hardware_concurrency();
    return hc > 0 ? int(hc) : 1;
}

} // namespace tx
