// Counts heap allocations made on the calling thread between start() and stop(). Sanitizer builds
// bring their own allocator and leave the hook out (available() is false).
#pragma once

namespace tx::test::AllocationHook {

bool available();
void start();
// The number of allocations since start().
long stop();

} // namespace tx::test::AllocationHook
