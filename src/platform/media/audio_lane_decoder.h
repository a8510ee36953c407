// The source audio of one composition audio track, decoded ahead on the shared DecodingPool as 48 kHz
// stereo float: each segment's stretch of its asset track, scaled segments played through the
// lane's time-pitch algorithm (spectral: Rubber Band keeps the pitch; varispeed: resampled, the
// pitch follows the speed), silence in gaps and past the end.
//
// Threads: one consumer reads (the audio render thread, or the export thread); seek() is called
// while that consumer is not reading. In real-time mode read() never allocates, locks or waits: a
// block not decoded yet is silence and read() says so. In offline mode read() waits for the
// decoder, so an export never loses sound.
#pragma once

#include "platform/media/audio_mix_input_parameters.h"
#include "platform/media/composition_track.h"
#include "platform/media/media_error.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tx {

class AudioLaneDecoder {
public:
    enum class Mode { realTime, offline };
    static constexpr int kSampleRate = 48000;
    static constexpr int kBlockFrames = 1024;

    AudioLaneDecoder(const CompositionTrack& track, TimePitchAlgorithm algorithm, Mode mode);
    ~AudioLaneDecoder();
    AudioLaneDecoder(const AudioLaneDecoder&) = delete;
    AudioLaneDecoder& operator=(const AudioLaneDecoder&) = delete;

    // The next read starts at `seconds` (composition time); decoding moves there now.
    void seek(double seconds);
    // Enough is decoded at the seek position to start reading without starving.
    bool primed() const;
    // `frames` frames starting at composition sample `position` into channels[0] and [1]. A read
    // that does not continue the previous one repositions the decoder. False when some of it was
    // not decoded yet (real-time mode; that part is silence).
    bool read(float* const* channels, int frames, std::int64_t position);
    // Reads that came up short since construction.
    std::int64_t lateReads() const;
    // The first source that could not be opened or read to its end (a missing or damaged file;
    // its stretch plays as silence). Not for the real-time thread: it locks.
    std::optional<MediaError> error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tx
