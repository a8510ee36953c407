/*
 * Lowers sound that stays under a threshold. Once per block process turns the settings into linear
 * gains and smoothing coefficients; then, frame by frame, it follows the peak, chooses open or
 * floor as the target and moves one gain towards it for all channels. Envelope, gain and hold
 * counter carry over between blocks.
 */
#include "audio/gate_processor.h"

#include "audio/audio_fx_values.h"
#include "audio/processor_math.h"

namespace tx {

GateProcessor::GateProcessor(double sr)
    : sr_(sr)
{
    setParameters(makeAudioFX(AudioFXKind::gate));
}

void GateProcessor::prepare(double sampleRate, int)
{
    sr_ = sampleRate;
    reset();
}

void GateProcessor::reset()
{
    env_ = 0;
    // Starts open, so sound right after a reset is not faded in.
    g_ = 1;
    holdLeft_ = 0;
}

void GateProcessor::setParameters(const AudioFX& fx)
{
    threshold_.set(clampedValue(fx, QStringLiteral("threshold")));
    range_.set(clampedValue(fx, QStringLiteral("range")));
    attack_.set(clampedValue(fx, QStringLiteral("attack")));
    hold_.set(clampedValue(fx, QStringLiteral("hold")));
    release_.set(clampedValue(fx, QStringLiteral("release")));
}

void GateProcessor::process(float* const* buffers, int channels, int frames)
{
    const float thr = dbToGain(threshold_.get());
    const float floor = dbToGain(-range_.get());
    const int hold = int(hold_.get() * 0.001 * sr_);
    const float open = float(onePoleCoefMs(std::max(attack_.get(), 0.05), sr_));
    const float close = float(onePoleCoefMs(std::max(release_.get(), 5.0), sr_));
    for (int i = 0; i < frames; ++i) {
        // Rises at once and halves in about 1386 samples, 29 ms at 48 kHz.
        env_ = std::max(peakAt(buffers, channels, i), env_ * 0.9995f);
        float target = floor;
        if (env_ > thr) {
            holdLeft_ = hold;
            // Needed besides the hold branch below: with a hold of 0 that branch never runs and
            // the gate would not open.
            target = 1;
        }
        if (holdLeft_ > 0) {
            --holdLeft_;
            target = 1;
        }
        const float k = target > g_ ? open : close;
        onePoleStep(g_, target, k);
        for (int c = 0; c < channels; ++c)
            buffers[c][i] *= g_;
    }
}

} // namespace tx
