// Decodes one video stream of a file and hands out the frame shown at a source time, converted to
// BGRA. Forward reads continue decoding; a jump back or far ahead seeks to the key frame before it.
// One thread at a time (each frame source owns its own decoder).
#pragma once

#include "platform/media/media_error.h"
#include "platform/media/pixel_buffer.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace tx {

class VideoStreamDecoder {
public:
    // trackID as in AssetTrack (stream index + 1). threads 0: as many as FFmpeg likes.
    static std::unique_ptr<VideoStreamDecoder> open(
        const QString& path, std::int32_t trackID, MediaError* error, int threads = 0);
    ~VideoStreamDecoder();

    // The frame on screen at `seconds` of source time (measured from the asset's first sample):
    // the last frame starting at or before it, or the first frame when it lies before that. Null
    // when nothing can be decoded. `frameStart` receives the frame's own start time.
    // Converting to BGRA is skipped when the same frame is asked for again (the same buffer
    // comes back).
    PixelBufferRef frameAt(double seconds, MediaError* error = nullptr, double* frameStart = nullptr);

    int width() const;
    int height() const;

private:
    VideoStreamDecoder();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tx
