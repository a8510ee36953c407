/*
 * Turns all channels up or down by one gain, so the stereo image doesn't shift. For each sample
 * the channels' peak level in dB drives the env_ detector, the distance over the threshold gives a
 * gain change, and make-up is added before converting to linear.
 */
#include "audio/compressor_processor.h"

#include "audio/audio_fx_values.h"
#include "audio/processor_math.h"

namespace tx {

CompressorProcessor::CompressorProcessor(double sr)
    : sr_(sr)
{
    setParameters(makeAudioFX(AudioFXKind::compressor));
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

void CompressorProcessor::setParameters(const AudioFX& fx)
{
    threshold_.set(clampedValue(fx, QStringLiteral("threshold")));
    ratio_.set(clampedValue(fx, QStringLiteral("ratio")));
    knee_.set(clampedValue(fx, QStringLiteral("knee")));
    makeup_.set(clampedValue(fx, QStringLiteral("makeup")));
    attack_.set(clampedValue(fx, QStringLiteral("attack")));
    release_.set(clampedValue(fx, QStringLiteral("release")));
}

void CompressorProcessor::process(float* const* buffers, int channels, int frames)
{
    const double T = threshold_.get();
    const double R = ratio_.get();
    const double K = knee_.get();
    const double M = makeup_.get();
    const double attack = onePoleCoefMs(std::max(attack_.get(), 0.05), sr_);
    const double release = onePoleCoefMs(std::max(release_.get(), 5.0), sr_);
    // Change in dB per dB over the threshold: ratio 4 gives −0.75, ratio 1 gives 0.
    const double slope = 1 / std::max(R, 1.0) - 1;
    for (int i = 0; i < frames; ++i) {
        const double L = gainToDB(peakAt(buffers, channels, i));
        const double k = L > env_ ? attack : release;
        onePoleStep(env_, L, k);
        const double over = env_ - T;
        double change = 0;
        // A parabola across the knee meets the straight line at its end: slope −0.75, K 6 and over
        // 3 give 36 · −0.75 / 12 = −2.25, the same as 3 · −0.75. K = 0 skips it, avoiding the
        // division by zero.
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
