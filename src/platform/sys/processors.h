// How many processors the work of this process may spread over: the pools, the decoders and the
// converters size their threads from it.
#pragma once

namespace tx {

// The processors this process may run on: its CPU affinity mask (taskset, a container's cpuset),
// else the machine's count; at least 1.
int usableProcessors();

} // namespace tx
