// Makes the processor for an audio effect. Runs where the mix snapshot is built (never on the
// render thread): it allocates, and for a catalogue effect registers the kernel for the meters.
#pragma once

#include "audio/audio_processor.h"

#include <memory>

namespace tx {

class AudioProcessors {
public:
    // Built-in kinds by kind; a catalogue effect through HVProcessor, or a pass-through when its
    // code is unknown. The processor has the effect's parameters.
    static std::unique_ptr<AudioProcessor> make(const AudioFX& fx, double sr, int channels);
    // At the kind's defaults; `harmonvale` gives a pass-through.
    static std::unique_ptr<AudioProcessor> make(AudioFXKind kind, double sr, int channels);
};

} // namespace tx
