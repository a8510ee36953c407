// The one song preview of the music library. A MusicPreview plays from the start of its file while
// it exists and stops when destroyed; a factory that returns null means the file could not be
// played. DecodedMusicPreview decodes the file's first audio stream with FFmpeg on its own thread
// into a ring that the sound output (AudioOutput) drains: on a machine without a sound device that
// output is silent and the preview still counts as playing once the file decodes.
// Made and destroyed on the main thread.
#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace tx {

class AudioOutput;
class AudioRingBuffer;
class Clock;

class MusicPreview {
public:
    virtual ~MusicPreview() = default;
};

// (path, mp3Hint): mp3Hint is set for "qvr" files, whose extension says nothing of their content.
using MusicPreviewFactory = std::function<std::unique_ptr<MusicPreview>(const QString& path, bool mp3Hint)>;

class DecodedMusicPreview final : public MusicPreview {
public:
    using OutputFactory = std::function<std::unique_ptr<AudioOutput>(AudioRingBuffer&, const Clock&)>;

    // Null when the file cannot be opened or its first block of sound does not decode. The output
    // defaults to the device (or the silent output when there is none).
    static std::unique_ptr<DecodedMusicPreview> open(
        const QString& path, bool mp3Hint, const Clock& clock, OutputFactory output = {});
    ~DecodedMusicPreview() override;

    // Seconds of sound the output has played.
    double position() const;
    bool hasDevice() const;

    // The factory the library uses: device output on the given clock.
    static MusicPreviewFactory factory(const Clock& clock);

private:
    struct Impl;
    explicit DecodedMusicPreview(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace tx
