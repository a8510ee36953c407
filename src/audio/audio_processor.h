// The one shape of every audio effect processor. The tap engine makes a processor when an effect
// first appears (creation and prepare allocate, off the render thread) and calls process() on the
// audio render or export thread, one call at a time, with the effect's current value: parameters
// are read from it at the start of every call, through clampedValue() so that no stored value
// can drive the sound out of range. process() does no I/O, takes no lock and never allocates.
// Buffers are non-interleaved float channels processed in place.
#pragma once

#include "model/audio_fx.h"

namespace tx {

class AudioProcessor {
public:
    // The smallest block every processor is prepared for.
    static constexpr int minPreparedFrames = 8192;

    virtual ~AudioProcessor() = default;
    // (Re)allocates for the sample rate and blocks of up to maxFrames frames; clears the state.
    virtual void prepare(double sampleRate, int maxFrames) = 0;
    // Clears the running state (filter memories, envelopes, delay lines) without allocating.
    virtual void reset() = 0;
    virtual void process(float* const* buffers, int channels, int frames, const AudioFX& fx) = 0;
    // How many frames late the output is at the current settings (an export takes it off).
    virtual int latencySamples() const { return 0; }
};

// Leaves the sound untouched: catalogue effects missing from this version.
class PassThroughProcessor : public AudioProcessor {
public:
    void prepare(double, int) override { }
    void reset() override { }
    void process(float* const*, int, int, const AudioFX&) override { }
};

} // namespace tx
