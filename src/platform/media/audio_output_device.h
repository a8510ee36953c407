// Sound output on the default device through QAudioSink in pull mode. The sink's pull only copies
// from the ring (padding with silence when the ring runs dry), so it never waits on decoding. When
// the device fails to open or fails while playing, the output carries on silently on the clock.
#pragma once

#include "platform/media/audio_output.h"

#include <memory>

namespace tx {

class DeviceAudioOutput final : public AudioOutput {
public:
    // Returns null when there is no output device or it cannot take 48 kHz stereo.
    static std::unique_ptr<DeviceAudioOutput> open(AudioRingBuffer& ring, const Clock& clock);
    ~DeviceAudioOutput() override;

    bool hasDevice() const override;
    void start() override;
    void stop() override;
    bool running() const override;
    double position() const override;
    void pump() override;
    std::uint64_t underrunFrames() const override;

private:
    struct Impl;
    explicit DeviceAudioOutput(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace tx
