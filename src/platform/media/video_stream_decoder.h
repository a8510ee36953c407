// Decodes one video stream of a file and hands out the frame shown at a source time, converted to
// BGRA. Forward reads continue decoding; a jump back or far ahead seeks to the key frame before it.
// One thread at a time (each frame source owns its own decoder).
#pragma once

#include "platform/media/media_error.h"
#include "platform/media/pixel_buffer.h"

#include <QSize>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tx {

// Two source times (seconds) closer than this name the same picture: a time computed in another
// timescale still falls on its frame.
inline constexpr double kSourceTimeEpsilon = 1e-4;

// How pictures larger than a maximum size are decoded to fit it.
enum class SourceFit {
    // The largest size that fits, keeping the aspect, converted and scaled in one pass (thumbnails,
    // analysis pictures).
    within,
    // As an export draws its sources into a frame of that size: the side that falls short of it is
    // rounded down or up, whichever leaves an even margin, so that the picture centred in the frame
    // lies on whole pixels (its aspect kept to within a pixel); and an 8-bit 4:2:0 picture is scaled
    // in YUV before it is converted, as one decoded at its new size is (a third less work for a 4K
    // picture drawn at 1080p). A frame source also turns the size for a picture shown a quarter turn
    // round, so that it fits the frame upright.
    frame,
};

class VideoStreamDecoder {
public:
    // trackID as in AssetTrack (stream index + 1). threads 0: every usable processor for pictures
    // from 4K up, else DecodingPool::threadsPerDecoder().
    static std::unique_ptr<VideoStreamDecoder> open(
        const QString& path, std::int32_t trackID, MediaError* error, int threads = 0);
    ~VideoStreamDecoder();

    // The frame on screen at `seconds` of source time (measured from the asset's first sample):
    // the last frame starting at or before it, or the first frame when it lies before that. Null
    // when nothing can be decoded, or when the file is damaged before `seconds` (a file cut short
    // fails past its last good frame rather than repeating it). `frameStart` receives the frame's
    // own start time, `frameEnd` the start of the frame after it (infinity for the last frame):
    // every time in [frameStart, frameEnd) shows this frame.
    // Converting to BGRA is skipped when the same frame is asked for again (the same buffer
    // comes back).
    PixelBufferRef frameAt(double seconds, MediaError* error = nullptr, double* frameStart = nullptr,
        double* frameEnd = nullptr);

    // Frames larger than `size` are converted straight to a size that fits it as `fit` says
    // (thumbnails of large pictures, an export's sources); empty: their own size.
    void setMaximumSize(QSize size, SourceFit fit = SourceFit::within);

    // Lets go of the converted frame and of the converted frames kept for reuse, and has the pool of
    // its pictures' size free the idle ones, for a decoder left idle (parked): what it converts next
    // is converted anew.
    void releaseConverted();

    // The stream's own size.
    int width() const;
    int height() const;

    // About how many bytes the decoder holds: the pictures its codec keeps for reference and its
    // frame threads work on, the frames it holds itself and its converted frame.
    std::size_t heldBytes() const;

    // Decoders open in this process, any thread (a measure of what read-ahead keeps open).
    static int liveCount();

private:
    VideoStreamDecoder();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tx
