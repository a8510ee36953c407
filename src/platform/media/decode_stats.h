// Process-wide counts of decoding work, for benchmarks and tests that compare how much a workload
// decodes. Any thread; counting is one relaxed atomic add.
#pragma once

#include <cstdint>

namespace tx {

class DecodeStats {
public:
    // A video frame came out of a decoder (pre-roll after a seek included).
    static void countVideoFrame();
    // Video frames decoded in this process so far.
    static std::uint64_t videoFrames();
    // A decoded picture was converted to BGRA (a frame encoded from its YUV samples never is).
    static void countBgraConversion();
    // Pictures converted to BGRA in this process so far.
    static std::uint64_t bgraConversions();
};

} // namespace tx
