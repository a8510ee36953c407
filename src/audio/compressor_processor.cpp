#include "audio/compressor_processor.h"

#include "audio/audio_fx_values.h"
#include "audio/processor_math.h"

namespace tx {

CompressorProcessor::CompressorProcessor(double sr)
    : sr_(sr)
{
    defaultValue(AudioFXKind::compressor, QStringLiteral("ratio"));
}

void CompressorProcessor::prepare(double sampleRate, int)
{
    sr_ = sampleRate;
    reset();
}

void CompressorProcessor::reset()
{
    env_ = -120;
}

void CompressorProcessor::process(float* const* buffers, int channels, int frames, const AudioFX& fx)
{
    const double T = clampedValue(fx, QStringLiteral("threshold"));
    const double R = clampedValue(fx, QStringLiteral("ratio"));
    const double K = clampedValue(fx, QStringLiteral("knee"));
    const double M = clampedValue(fx, QStringLiteral("makeup"));
    const double attack = smoothingCoef(std::max(clampedValue(fx, QStringLiteral("attack")), 0.05), sr_);
    const double release = smoothingCoef(std::max(clampedValue(fx, QStringLiteral("release")), 5.0), sr_);
    const double slope = 1 / std::max(R, 1.0) - 1;
    for (int i = 0; i < frames; ++i) {
        const double L = 20 * std::log10(std::max(double(peakAt(buffers, channels, i)), 1e-9));
        const double k = L > env_ ? attack : release;
        env_ = (1 - k) * L + k * env_;
        const double over = env_ - T;
        double change = 0;
        if (K > 0 && std::abs(over) <= K / 2)
            change = (over + K / 2) * (over + K / 2) * slope / (2 * K);
        else if (over > K / 2)
            change = over * slope;
        const float gain = float(dbToLinear(change + M));
        for (int c = 0; c < channels; ++c)
            buffers[c][i] *= gain;
    }
}

} // namespace tx
