/*
 * Runs the equaliser on blocks of sound, in place. setParameters stores the clamped values in
 * atomics; process reads them back, derives the stage list with eqStages and runs the stages that
 * are on, one after another. Filter i serves stage i, so its memory carries on from block to block
 * while its coefficients are set anew.
 */
#include "audio/eq_processor.h"

#include "audio/audio_fx_values.h"
#include "audio/eq_design.h"

namespace tx {

EQProcessor::EQProcessor(double sr, int channels)
    : sr_(sr)
    , sections_(12, Biquad(channels))
{
    // Gives process usable values before any outside call to setParameters.
    setParameters(makeAudioFX(AudioFXKind::eq));
}

void EQProcessor::prepare(double sampleRate, int)
{
    sr_ = sampleRate;
    reset();
}

void EQProcessor::reset()
{
    for (Biquad& b : sections_)
        b.reset();
}

void EQProcessor::setParameters(const AudioFX& fx)
{
    const EQValues v = eqValues(fx);
    hp_.set(v.hp);
    lp_.set(v.lpKHz);
    for (std::size_t i = 0; i < 8; ++i) {
        f_[i].set(v.f[i]);
        g_[i].set(v.g[i]);
        q_[i].set(v.q[i]);
    }
}

void EQProcessor::process(float* const* buffers, int channels, int frames)
{
    EQValues v;
    v.hp = hp_.get();
    v.lpKHz = lp_.get();
    for (std::size_t i = 0; i < 8; ++i) {
        v.f[i] = f_[i].get();
        v.g[i] = g_[i].get();
        v.q[i] = q_[i].get();
    }
    const EQStages stages = eqStages(v);
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const EQStage& s = stages[i];
        if (!s.on)
            continue;
        sections_[i].set(s.kind, s.f, s.q, s.gainDB, sr_);
        sections_[i].run(buffers, channels, frames);
    }
}

} // namespace tx
