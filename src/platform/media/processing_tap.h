// A processing tap sits on one audio lane of a mix: the lane renderer prepares it with the largest
// buffer it will ask for and the stream format, then, once per buffer on the audio render thread
// (or the export thread), asks it to process. The tap pulls the lane's source audio itself through
// TapSource and works in place. Nothing in process() may allocate, lock or wait.
#pragma once

#include "platform/media/media_error.h"

#include <cstdint>
#include <optional>

namespace tx {

// Audio lanes are always 48 kHz stereo 32-bit float, one buffer per channel.
struct AudioFormat {
    double sampleRate = 48000.0;
    int channels = 2;
    bool interleaved = false;
    bool isFloat = true;
};

class TapSource {
public:
    virtual ~TapSource() = default;
    // Fills `channels` (format's channel count, `frames` each) with the lane's source audio for
    // the buffer being processed and gives its start in composition seconds. Never waits on the
    // real-time path: when the decoder is late it writes silence and returns false.
    virtual bool getSourceAudio(int frames, float* const* channels, double* startTime) = 0;
    // The same, `ahead` frames (≥ 0) past the buffer's start, for a tap that takes the latency of
    // its processing off by reading its source that far ahead; pulls at successive offsets
    // continue the source. startTime is still the buffer's start. A source that cannot read ahead
    // leaves `channels` as they are and returns false.
    virtual bool getSourceAudioAhead(int, float* const*, std::int64_t, double*) { return false; }
};

class ProcessingTap {
public:
    virtual ~ProcessingTap() = default;
    // Before the first buffer and after a format change; may allocate.
    virtual void prepare(int maxFrames, const AudioFormat& format) = 0;
    virtual void unprepare() { }
    // Render thread: fill `channels` with `frames` processed frames, normally by pulling the source
    // into them and processing in place.
    virtual void process(int frames, float* const* channels, TapSource& source) = 0;
    // Why the lane's sound could not be made, once a buffer had to be silenced (an offline render
    // fails on it rather than pass the silence off as the mix); none while all is well. Not on the
    // real-time thread.
    virtual std::optional<MediaError> failure() const { return std::nullopt; }
};

} // namespace tx
