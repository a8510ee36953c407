// A process-wide count of the video frames the decoders have produced, so that a measurement can
// tell how much decoding a piece of work took (a seek's pre-roll shows up here, not in the output).
#pragma once

#include <cstdint>

namespace tx {

// Video frames decoded in this process so far.
std::uint64_t decodedVideoFrames();

// Counts one decoded video frame; called by the video decoders, from any thread.
void countDecodedVideoFrame();

} // namespace tx
