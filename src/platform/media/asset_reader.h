// Reads the samples of one track of an asset in order, over a time range: video as BGRA frames,
// audio as float PCM at a chosen rate and channel count. For analysis, thumbnails and loudness.
// One thread at a time.
#pragma once

#include "platform/media/media_error.h"
#include "platform/media/media_time.h"
#include "platform/media/pixel_buffer.h"

#include <memory>
#include <optional>
#include <vector>

namespace tx {

class Asset;

class AssetReader {
public:
    struct VideoSample {
        PixelBufferRef frame;
        double time = 0; // source seconds
    };
    struct AudioSample {
        std::vector<std::vector<float>> channels; // planar
        double time = 0; // source seconds of the first frame
        int frames() const { return channels.empty() ? 0 : int(channels[0].size()); }
    };

    explicit AssetReader(std::shared_ptr<Asset> asset);
    ~AssetReader();

    // The part read; none: the whole track. Set before startReading().
    void setTimeRange(std::optional<TimeRange> range);
    // Exactly one output per reader.
    bool addVideoOutput(std::int32_t trackID);
    bool addAudioOutput(std::int32_t trackID, double sampleRate, int channels);
    bool startReading(MediaError* error = nullptr);

    // The next sample, or none at the end of the range (or after an error, see error()).
    std::optional<VideoSample> copyNextVideoSample();
    // Up to `maxFrames` frames; none at the end.
    std::optional<AudioSample> copyNextAudioSample(int maxFrames = 4096);
    std::optional<MediaError> error() const { return error_; }

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    std::optional<MediaError> error_;
};

// A whole audio track decoded into memory: planar float at the asked rate.
struct DecodedAudio {
    double sampleRate = 0;
    std::vector<std::vector<float>> channels;
    std::int64_t frameCount() const { return channels.empty() ? 0 : std::int64_t(channels[0].size()); }
};

// Reads the first audio track of a file. channels 0 keeps the file's count; sampleRate 0 keeps
// its rate. None with *error when the file has no sound or cannot be read.
std::optional<DecodedAudio> readAudioFile(
    const QString& path, double sampleRate, int channels, MediaError* error);

} // namespace tx
