// How far the preview reads ahead, bounded in bytes rather than in frames: the composed frames the
// player keeps ready and the frames each track of the item decodes ahead are as many as their
// budgets hold, between the least that playback needs and the most that helps it. A 1080p frame
// is cheap, so there both keep their full depth (8 composed, 6 decoded); a 4K frame (a 33 MB BGRA
// picture and the 12 MB YUV picture it was decoded from) keeps about half of it (5 and 3), which
// still rides out the short stalls of a 30 fps playback. Pure values; any thread.
#pragma once

#include <cstdint>

namespace tx {

class PixelBuffer;

struct PlayerReadAhead {
    // Composed frames the player keeps ready beyond the one due. The least is the frames playback
    // waits for before its clock starts.
    static constexpr std::int64_t kComposedBytes = std::int64_t(256) << 20;
    static constexpr int kComposedLeast = 4;
    static constexpr int kComposedMost = 8;
    // Frames each track of the item decodes ahead of the compositor.
    static constexpr std::int64_t kDecodedBytes = std::int64_t(144) << 20;
    static constexpr int kDecodedLeast = 2;
    static constexpr int kDecodedMost = 6;

    // What a frame holds while it waits: its BGRA pixels (allocated even while deferred) and the
    // decoder's YUV picture it keeps, if any.
    static std::int64_t frameBytes(const PixelBuffer& frame);
    // Frames of `bytes` each that `budget` holds, within [least, most]; `most` for bytes of 0
    // (nothing measured yet).
    static int framesWithin(std::int64_t budget, std::int64_t bytes, int least, int most);
};

} // namespace tx
