/*
 * Measures the sibilant band, splits each channel in two and recombines it with the upper band
 * turned down. Per sample, hp_ feeds one detector level shared by the channels, while the low_ and
 * high_ chains produce the two bands. The gain depends on every channel in use, so the bands wait
 * in lowBand_ and highBand_ until the channel loop is done. Filters are set at the start of each
 * block, where a new frequency or sample rate takes effect.
 */
#include "audio/de_esser_processor.h"

#include "audio/audio_fx_values.h"
#include "audio/processor_math.h"

namespace tx {

namespace {
// The two sections of a fourth-order Butterworth filter; the crossover runs each twice.
constexpr double butterworthQ[4]
    = {0.5411961001461970, 1.3065629648763766, 0.5411961001461970, 1.3065629648763766};
} // namespace

DeEsserProcessor::DeEsserProcessor(double sr, int channels)
    : sr_(sr)
    , channels_(std::max(channels, 1))
    , hp_(channels)
    , low_(4, Biquad(channels))
    , high_(4, Biquad(channels))
    , lowBand_(std::size_t(channels_), 0)
    , highBand_(std::size_t(channels_), 0)
{
    setParameters(makeAudioFX(AudioFXKind::deesser));
    prepare(sr, minPreparedFrames);
}

void DeEsserProcessor::prepare(double sampleRate, int)
{
    sr_ = sampleRate;
    reset();
}

void DeEsserProcessor::reset()
{
    hp_.reset();
    for (Biquad& b : low_)
        b.reset();
    for (Biquad& b : high_)
        b.reset();
    env_ = -120;
}

void DeEsserProcessor::setParameters(const AudioFX& fx)
{
    freq_.set(clampedValue(fx, QStringLiteral("freq")));
    threshold_.set(clampedValue(fx, QStringLiteral("threshold")));
    amount_.set(clampedValue(fx, QStringLiteral("amount")));
}

void DeEsserProcessor::process(float* const* buffers, int channels, int frames)
{
    const double freq = freq_.get();
    hp_.set(Biquad::Kind::highpass, freq, 0.7, 0, sr_);
    for (std::size_t s = 0; s < 4; ++s) {
        // A 6 kHz setting splits at 3 kHz. Each chain is down 6 dB there, 3 dB per Butterworth
        // filter, and the two in phase add up to full level.
        low_[s].set(Biquad::Kind::lowpass, freq / 2, butterworthQ[s], 0, sr_);
        high_[s].set(Biquad::Kind::highpass, freq / 2, butterworthQ[s], 0, sr_);
    }
    const double thr = threshold_.get();
    const double amount = amount_.get();
    // Channels beyond those prepared for pass through unchanged.
    const int used = std::min(channels, channels_);
    const double attack = onePoleCoefMs(1, sr_);
    const double release = onePoleCoefMs(60, sr_);
    for (int i = 0; i < frames; ++i) {
        float hMax = 0;
        for (int c = 0; c < used; ++c) {
            const float x = buffers[c][i];
            hMax = std::max(hMax, std::abs(hp_.tick(x, c)));
            float lo = x, hi = x;
            for (std::size_t s = 0; s < 4; ++s) {
                lo = low_[s].tick(lo, c);
                hi = high_[s].tick(hi, c);
            }
            lowBand_[std::size_t(c)] = lo;
            highBand_[std::size_t(c)] = hi;
        }
        const double L = gainToDB(hMax);
        const double k = L > env_ ? attack : release;
        onePoleStep(env_, L, k);
        // Three quarters of the excess comes off, up to amount: 8 dB over the threshold asks for 6
        // dB.
        const double w = env_ > thr ? std::min((env_ - thr) * 0.75, amount) : 0.0;
        const float g = float(dbToLinear(-w));
        for (int c = 0; c < used; ++c)
            buffers[c][i] = lowBand_[std::size_t(c)] + g * highBand_[std::size_t(c)];
    }
}

} // namespace tx
