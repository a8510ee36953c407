// Makes the processor for an audio effect. Runs where the mix snapshot is built (never on the
// render thread): it allocates, and for a catalogue effect registers the kernel for the meters.
#pragma once

#include "audio/audio_processor.h"

#include <memory>

namespace tx {

class HVFX;

class AudioProcessors {
public:
    // Built-in kinds by kind; a catalogue effect through HVProcessor on its entry in `effects`'
    // catalogue, its kernel registered there for the meters, or a pass-through when the catalogue
    // lacks its code or there are no effects. The processor has the effect's parameters.
    static std::unique_ptr<AudioProcessor> make(const AudioFX& fx, double sr, int channels, HVFX* effects);
    // At the kind's defaults; `harmonvale` gives a pass-through.
    static std::unique_ptr<AudioProcessor> make(AudioFXKind kind, double sr, int channels);
};

} // namespace tx
