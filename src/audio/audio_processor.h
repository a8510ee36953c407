// The one shape of every audio effect processor. The tap engine makes a processor when an effect
// first appears (creation and prepare allocate, off the render thread), hands it the effect's
// value with setParameters() on the building thread whenever it builds a snapshot, calls reset()
// at a seek or another jump in the sound (render thread, between buffers) and process() on the
// audio render or export thread, one call at a time.
//
// Threads: setParameters() may run while the render thread is inside process(). It holds every
// value to its parameter's range (ParamDescriptor::clamped, defaults for missing keys) and stores
// it whole in a relaxed atomic, so process() sees each parameter's old or new value, never a torn
// one, and reads no key and no table. process() does no I/O, takes no lock and never allocates.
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
    // Clears the running state (filter memories, envelopes, delay lines) without allocating, so
    // that nothing heard before it sounds after it. Parameters stay.
    virtual void reset() = 0;
    // Building thread: the parameters the following process() calls use.
    virtual void setParameters(const AudioFX& fx) = 0;
    virtual void process(float* const* buffers, int channels, int frames) = 0;
    // How many frames late the output is at the current settings (an export takes it off).
    virtual int latencySamples() const { return 0; }
};

// Leaves the sound untouched: catalogue effects missing from this version.
class PassThroughProcessor : public AudioProcessor {
public:
    void prepare(double, int) override { }
    void reset() override { }
    void setParameters(const AudioFX&) override { }
    void process(float* const*, int, int) override { }
};

} // namespace tx
