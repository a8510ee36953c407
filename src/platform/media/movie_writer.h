// Encodes BGRA frames and 48 kHz float audio into a movie file (MP4, QuickTime or M4A) with
// FFmpeg's encoders: H.264 (libx264), HEVC (libx265, tagged hvc1), ProRes 422 / 4444 (prores_ks),
// AAC and 16-bit PCM. Used by the export session and the asset writer. One thread at a time.
//
// A frame that carries the YUV picture it was decoded from (PixelBuffer::yuvSource) at the encoded
// size, in the stream's colour matrix, is encoded from that picture: as it is when it is in the
// encoder's pixel format and range, else converted in YUV space (no trip through 8-bit RGB). A frame
// that carries a composition of decoded pictures (PixelBuffer::yuvComposition) is likewise made
// from their samples, each first converted so.
//
// A frame drawn straight into the encoder's 8-bit 4:2:0 planes by its compositor
// (PixelBuffer::drawnYuv, in the matrix drawnPlanes() names) is encoded as it is: no conversion.
//
// Frames whose size a 4:2:0 (or 4:2:2) encoder cannot take are padded to the next even width and
// height by repeating the last column and row, so no picture is cut and no black edge appears.
#pragma once

#include "platform/image/yuv420_rows.h"
#include "platform/media/media_error.h"
#include "platform/media/media_time.h"
#include "platform/media/pixel_buffer.h"

#include <QSize>
#include <QString>
#include <memory>
#include <optional>

namespace tx {

class MovieWriter {
public:
    enum class Container { mp4, mov, m4a };
    enum class VideoCodec { h264, hevc, prores422, prores4444 };
    enum class AudioCodec { aac, pcm16 };

    struct VideoSettings {
        VideoCodec codec = VideoCodec::h264;
        QSize size;
        MediaTime frameDuration {1, 30}; // nominal; timestamps are in units of 1/timeScale
        int timeScale = 30;
        // libx264/libx265 speed preset and constant-rate factor.
        QString preset = QStringLiteral("medium");
        int crf = 18;
        // The stream's colour tags as FFmpeg's AVColorSpace, AVColorPrimaries and
        // AVColorTransferCharacteristic values, -1 for the frame size's standard (BT.709 from 720
        // lines up, SMPTE 170M below). A matrix other than BT.709 or BT.601 takes the size's
        // standard; the range is always limited.
        int colourMatrix = -1;
        int colourPrimaries = -1;
        int colourTransfer = -1;
    };
    struct AudioSettings {
        AudioCodec codec = AudioCodec::aac;
        int sampleRate = 48000;
        int channels = 2;
        int bitRate = 256000;
    };

    static std::unique_ptr<MovieWriter> create(const QString& path, Container container,
        const std::optional<VideoSettings>& video, const std::optional<AudioSettings>& audio,
        MediaError* error);
    ~MovieWriter();

    // The size frames are encoded at (even where the codec needs it).
    QSize encodedSize() const;
    // One frame at pts (in 1/timeScale units, strictly increasing). Any size: scaled to fit.
    bool writeVideo(const PixelBuffer& frame, std::int64_t pts, MediaError* error);
    // Frames written so far that were encoded from their YUV picture.
    std::int64_t framesFromYuv() const;
    // The matrix of the 8-bit 4:2:0 planes the encoder takes as they are, when it takes such
    // planes (H.264, HEVC): a compositor may draw frames into them (PixelBuffer::drawnYuv).
    std::optional<YuvMatrix> drawnPlanes() const;
    // Frames written so far that were drawn in the encoder's planes.
    std::int64_t framesDrawnInYuv() const;
    // Planar float samples, appended after the previous ones.
    bool writeAudio(const float* const* channels, int frames, MediaError* error);
    // Flushes the encoders and finishes the file.
    bool finish(MediaError* error);
    // Stops and deletes the partial file.
    void abort();

    // Whether FFmpeg has the encoder.
    static bool hasEncoder(VideoCodec codec);
    static bool hasEncoder(AudioCodec codec);

private:
    MovieWriter();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tx
