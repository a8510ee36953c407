// Counts heap calls made on the calling thread between start() and stop(): allocations, and frees
// (a free on the render thread is as bad as an allocation: it may take the allocator's lock).
// Sanitizer builds bring their own allocator and leave the hook out (available() is false).
#pragma once

namespace tx::test::AllocationHook {

bool available();
void start();
// The number of allocations since start().
long stop();
// The number of frees between the last start() and stop().
long frees();

} // namespace tx::test::AllocationHook
