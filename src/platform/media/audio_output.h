// Sound output seam of the player. An output consumes 48 kHz interleaved stereo float frames
// from an AudioRingBuffer and reports how much sound it has played; that position is the
// player's playback clock. The device output feeds QAudioSink in pull mode; the silent output
// advances on a Clock and never fails, so playback runs without a sound device.
// All members are called on the main thread.
#pragma once

#include <cstdint>
#include <memory>

namespace tx {

class AudioRingBuffer;
class Clock;

class AudioOutput {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    virtual ~AudioOutput() = default;

    // True when sound reaches a device; false for the silent output (and after a device failed).
    virtual bool hasDevice() const = 0;
    // Starts consuming the ring. The position restarts at 0.
    virtual void start() = 0;
    // Stops consuming; the position stays where it was.
    virtual void stop() = 0;
    virtual bool running() const = 0;
    // Seconds of sound played since start(), never decreasing while running.
    virtual double position() const = 0;
    // Main thread, called by the player's tick: lets the silent output consume what the wall
    // clock says it has played. The device output consumes from its own pull.
    virtual void pump() { }
    // Frames the output wanted and the ring could not give (played as silence).
    virtual std::uint64_t underrunFrames() const = 0;

    // The default device when one exists and opens with our format, else the silent output.
    // `clock` drives the silent output (also the fallback after a device failure).
    static std::unique_ptr<AudioOutput> create(AudioRingBuffer& ring, const Clock& clock);
};

} // namespace tx
