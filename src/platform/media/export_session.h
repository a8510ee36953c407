// Writes a composition to a movie file in the background, through its video composition (custom
// compositor) and audio mix (taps, volume ramps), with one of the fixed presets:
//   highestQuality       H.264 + AAC         (MP4)
//   hevcHighestQuality   HEVC hvc1 + AAC     (QuickTime)
//   appleProRes422LPCM   ProRes 422 + PCM    (QuickTime)
//   appleProRes4444LPCM  ProRes 4444 with alpha + PCM (QuickTime)
//   appleM4A             AAC only            (M4A)
// Progress runs from 0 to exactly 1 at the end; status, error and cancel follow the usual
// session rules. The completion handler runs once, on the export thread. A partial file is
// deleted when the export fails or is cancelled.
#pragma once

#include "platform/media/audio_mix.h"
#include "platform/media/composition.h"
#include "platform/media/media_error.h"
#include "platform/media/video_composition.h"

#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tx {

class ExportSession {
public:
    enum class Preset {
        highestQuality,
        hevcHighestQuality,
        appleProRes422LPCM,
        appleProRes4444LPCM,
        appleM4A
    };
    enum class FileType { mpeg4, quickTimeMovie, appleM4A };
    enum class Status { unknown, waiting, exporting, completed, failed, cancelled };

    // None when the preset cannot be made here: its encoders are missing, or the composition
    // has nothing the preset writes (no audio track for M4A, no track at all for a movie).
    static std::shared_ptr<ExportSession> make(std::shared_ptr<const Composition> composition, Preset preset);
    ~ExportSession();

    Preset preset() const;
    // The file type the preset writes by default.
    static FileType defaultFileType(Preset preset);

    void setOutputPath(const QString& path);
    void setOutputFileType(FileType type);
    void setVideoComposition(std::optional<VideoComposition> videoComposition);
    void setAudioMix(std::optional<AudioMix> audioMix);
    // Only this part of the composition; none: all of it.
    void setTimeRange(std::optional<TimeRange> range);
    // For lanes whose mix parameters name no algorithm (default spectral).
    void setAudioTimePitchAlgorithm(TimePitchAlgorithm algorithm);
    // x264/x265 speed preset ("medium" unless set); for benchmarks and previews.
    void setEncoderSpeed(const QString& x26xPreset);
    // x264/x265 constant-rate factor (18 unless set).
    void setEncoderQuality(int crf);
    // Source frames larger than this (when not empty) are decoded straight to a size that fits it,
    // as a frame of this size draws them (SourceFit::frame: upright, on whole pixels); for
    // compositions that never draw a source larger than fitted to the frame.
    void setMaximumSourceSize(QSize size);
    // The composition video tracks whose sources choose the movie's colour tags (none: every video
    // track). When the tagged sources among them agree on a BT.709 or BT.601 matrix, the movie
    // carries their matrix, primaries and transfer, and frames shown unchanged are encoded from
    // their decoded YUV samples; otherwise the movie takes its size's standard, as untagged sources do.
    void setColourSourceTracks(std::optional<std::vector<std::int32_t>> trackIDs);
    // Video tracks the custom compositor never draws (a black base that only makes the compositor
    // asked for every frame): they are not decoded, and its requests carry no frame for them.
    void setUndrawnTracks(std::vector<std::int32_t> trackIDs);

    // Starts the export on its own thread; `completion` runs there when it ends.
    void exportAsynchronously(std::function<void()> completion);
    // Blocks until the export has ended (after its completion handler ran).
    void waitUntilFinished();
    void cancelExport();

    double progress() const; // 0 … 1, any thread
    Status status() const;
    std::optional<MediaError> error() const;
    // Frames written so far from their decoded YUV samples rather than from a composed BGRA picture.
    std::int64_t framesKeptInYuv() const;

private:
    ExportSession();
    struct Impl;
    std::shared_ptr<Impl> d;
};

} // namespace tx
