// Reads one audio stream of a file as float PCM at a chosen rate and channel count (one buffer per
// channel), sequentially from a source time. Used by the lane decoders, the asset reader and
// whole-file decoding. One thread at a time.
#pragma once

#include "platform/media/media_error.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace tx {

class AudioStreamReader {
public:
    // trackID as in AssetTrack (stream index + 1); channels 0 keeps the stream's own count.
    static std::unique_ptr<AudioStreamReader> open(
        const QString& path, std::int32_t trackID, double sampleRate, int channels, MediaError* error);
    ~AudioStreamReader();

    int channels() const;
    double sampleRate() const;
    // The stream's own channel count and rate.
    int sourceChannels() const;
    double sourceSampleRate() const;

    // The next read starts at this source time (seconds from the asset's first sample), to the
    // sample, and gives the samples a read from the start gives there: it decodes (and resamples)
    // from a pre-roll before the time and drops what lies before it. The next read does that work,
    // on the reader's thread.
    void seek(double seconds);
    // Up to `frames` frames into channels[c]; fewer only at the end of the stream (0 after it),
    // or where the file is damaged (then error() says why).
    int read(float* const* channels, int frames);
    bool atEnd() const;
    // Why reading stopped short of the stream's end (a read error, a file cut short); none after a
    // clean end. Cleared by seek().
    std::optional<MediaError> error() const;

    // Readers open in this process, any thread (a measure of what decoding keeps open).
    static int liveCount();

private:
    AudioStreamReader();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tx
