/*
 * Chooses and constructs the processor for an effect. The overload taking a whole effect hands
 * built-in kinds to the one taking a kind, then applies the parameters; catalogue effects need
 * their entry and the effects object as well. Whatever cannot be resolved becomes a pass-through,
 * so callers get a processor in every case and the chain keeps its sound.
 */
#include "audio/audio_processors.h"

#include "audio/audio_fx_values.h"
#include "audio/chorus_processor.h"
#include "audio/compressor_processor.h"
#include "audio/de_esser_processor.h"
#include "audio/delay_processor.h"
#include "audio/denoise_processor.h"
#include "audio/eq_processor.h"
#include "audio/gate_processor.h"
#include "audio/hum_processor.h"
#include "audio/hv_processor.h"
#include "audio/hvfx.h"
#include "audio/limiter_processor.h"
#include "audio/pitch_processor.h"
#include "audio/reverb_processor.h"

namespace tx {

std::unique_ptr<AudioProcessor> AudioProcessors::make(
    const AudioFX& fx, double sr, int channels, HVFX* effects)
{
    if (fx.kind != AudioFXKind::harmonvale) {
        auto processor = make(fx.kind, sr, channels);
        // Applied before the processor is handed over, so its first buffer already uses the
        // effect's settings rather than the defaults.
        processor->setParameters(fx);
        return processor;
    }
    // Without an effects object there is no catalogue to search, which is treated like a code the
    // catalogue lacks.
    const FXSpec* effectDef = effects ? harmonvaleSpec(fx, effects->catalog()) : nullptr;
    if (!effectDef)
        return std::make_unique<PassThroughProcessor>();
    auto processor = std::make_unique<HVProcessor>(*effectDef, sr);
    processor->setParameters(fx);
    // Registered under the effect's id, the key by which this instance's kernel is told apart from
    // another effect of the same code.
    effects->registerKernel(fx.id, processor->kernel());
    return processor;
}

std::unique_ptr<AudioProcessor> AudioProcessors::make(AudioFXKind kind, double sr, int channels)
{
    switch (kind) {
    case AudioFXKind::eq:
        return std::make_unique<EQProcessor>(sr, channels);
    case AudioFXKind::compressor:
        return std::make_unique<CompressorProcessor>(sr);
    case AudioFXKind::limiter:
        return std::make_unique<LimiterProcessor>(sr);
    case AudioFXKind::gate:
        return std::make_unique<GateProcessor>(sr);
    case AudioFXKind::deesser:
        return std::make_unique<DeEsserProcessor>(sr, channels);
    case AudioFXKind::denoise:
        return std::make_unique<DenoiseProcessor>(sr, channels);
    case AudioFXKind::hum:
        return std::make_unique<HumProcessor>(sr, channels);
    case AudioFXKind::reverb:
        return std::make_unique<ReverbProcessor>(sr, channels);
    case AudioFXKind::delay:
        return std::make_unique<DelayProcessor>(sr, channels);
    case AudioFXKind::chorus:
        return std::make_unique<ChorusProcessor>(sr, channels);
    case AudioFXKind::pitch:
        return std::make_unique<PitchProcessor>(sr, channels);
    // A kind alone carries no code to look up, so this one falls to the pass-through below.
    // Listing it instead of using a default label lets compilers warn when a new kind has no case.
    case AudioFXKind::harmonvale:
        break;
    }
    return std::make_unique<PassThroughProcessor>();
}

} // namespace tx
