#include "audio/gate_processor.h"

#include "audio/audio_fx_values.h"
#include "audio/processor_math.h"

namespace tx {

GateProcessor::GateProcessor(double sr)
    : sr_(sr)
{
    defaultValue(AudioFXKind::gate, QStringLiteral("hold"));
}

void GateProcessor::prepare(double sampleRate, int)
{
    sr_ = sampleRate;
    reset();
}

void GateProcessor::reset()
{
    env_ = 0;
    g_ = 1;
    holdLeft_ = 0;
}

void GateProcessor::process(float* const* buffers, int channels, int frames, const AudioFX& fx)
{
    const float thr = float(std::pow(10.0, clampedValue(fx, QStringLiteral("threshold")) / 20));
    const float floor = float(std::pow(10.0, -clampedValue(fx, QStringLiteral("range")) / 20));
    const int hold = int(clampedValue(fx, QStringLiteral("hold")) * 0.001 * sr_);
    const float open = float(smoothingCoef(std::max(clampedValue(fx, QStringLiteral("attack")), 0.05), sr_));
    const float close = float(smoothingCoef(std::max(clampedValue(fx, QStringLiteral("release")), 5.0), sr_));
    for (int i = 0; i < frames; ++i) {
        env_ = std::max(peakAt(buffers, channels, i), env_ * 0.9995f);
        float target = floor;
        if (env_ > thr) {
            holdLeft_ = hold;
            target = 1;
        }
        if (holdLeft_ > 0) {
            --holdLeft_;
            target = 1;
        }
        const float k = target > g_ ? open : close;
        g_ = (1 - k) * target + k * g_;
        for (int c = 0; c < channels; ++c)
            buffers[c][i] *= g_;
    }
}

} // namespace tx
