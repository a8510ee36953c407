// The output used when there is no sound device: consumes the ring at the rate a device would,
// timed by a Clock (ManualClock in tests), and plays nothing. It cannot fail.
#pragma once

#include "platform/media/audio_output.h"

#include <vector>

namespace tx {

class SilentAudioOutput final : public AudioOutput {
public:
    SilentAudioOutput(AudioRingBuffer& ring, const Clock& clock);

    bool hasDevice() const override { return false; }
    void start() override;
    void stop() override;
    bool running() const override { return running_; }
    double position() const override;
    void pump() override;
    std::uint64_t underrunFrames() const override { return underrun_; }

private:
    AudioRingBuffer& ring_;
    const Clock& clock_;
    bool running_ = false;
    double startedAt_ = 0.0; // clock seconds at start()
    double stoppedPosition_ = 0.0;
    std::uint64_t consumed_ = 0; // frames consumed (played or underrun) since start()
    std::uint64_t underrun_ = 0;
};

} // namespace tx
