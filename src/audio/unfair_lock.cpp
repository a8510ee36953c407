/*
 * Retries tryLock() at once for the first 64 failures, then yields the processor after each
 * further one.
 */
#include "audio/unfair_lock.h"

#include <thread>

namespace tx {

void UnfairLock::lock()
{
    for (int spins = 0; !tryLock(); ++spins) {
        if (spins < 64)
            continue;
        std::this_thread::yield();
    }
}

} // namespace tx
