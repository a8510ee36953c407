/*
 * Applies the input gain, then one shared gain to all channels so that their balance holds while
 * limiting. Parameters are stored by setParameters() and read once per block; gain_ carries the
 * release across blocks until reset() returns it to 1.
 */
#include "audio/limiter_processor.h"

#include "audio/audio_fx_values.h"
#include "audio/decibels.h"
#include "audio/processor_math.h"

namespace tx {

LimiterProcessor::LimiterProcessor(double sr)
    : sr_(sr)
{
    setParameters(makeAudioFX(AudioFXKind::limiter));
}

void LimiterProcessor::prepare(double sampleRate, int)
{
    sr_ = sampleRate;
    reset();
}

void LimiterProcessor::reset()
{
    gain_ = 1;
}

void LimiterProcessor::setParameters(const AudioFX& fx)
{
    ceiling_.set(clampedValue(fx, QStringLiteral("ceiling")));
    inputGain_.set(clampedValue(fx, QStringLiteral("gain")));
    release_.set(clampedValue(fx, QStringLiteral("release")));
}

void LimiterProcessor::process(float* const* buffers, int channels, int frames)
{
    const float C = dbToGain(ceiling_.get());
    const float Gi = dbToGain(inputGain_.get());
    // Release times under 5 ms are treated as 5 ms.
    const float rc = float(onePoleCoefMs(std::max(release_.get(), 5.0), sr_));
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c)
            buffers[c][i] *= Gi;
        const float peak = peakAt(buffers, channels, i);
        // The gain that brings the loudest channel exactly to the ceiling: a peak of 0.8 against
        // 0.5 gives 0.625.
        const float target = peak > C ? C / peak : 1.0f;
        if (target < gain_)
            gain_ = target;
        else
            onePoleStep(gain_, target, rc);
        for (int c = 0; c < channels; ++c)
            buffers[c][i] = std::clamp(buffers[c][i] * gain_, -C, C);
    }
}

} // namespace tx
