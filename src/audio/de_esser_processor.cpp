#include "audio/de_esser_processor.h"

#include "audio/audio_fx_values.h"
#include "audio/processor_math.h"

namespace tx {

DeEsserProcessor::DeEsserProcessor(double sr, int channels)
    : sr_(sr)
    , channels_(std::max(channels, 1))
    , hp_(channels)
{
    defaultValue(AudioFXKind::deesser, QStringLiteral("freq"));
    prepare(sr, minPreparedFrames);
}

void DeEsserProcessor::prepare(double sampleRate, int maxFrames)
{
    sr_ = sampleRate;
    high_.assign(
        std::size_t(channels_), std::vector<float>(std::size_t(std::max(maxFrames, minPreparedFrames)), 0));
    reset();
}

void DeEsserProcessor::reset()
{
    hp_.reset();
    env_ = -120;
}

void DeEsserProcessor::process(float* const* buffers, int channels, int frames, const AudioFX& fx)
{
    hp_.set(Biquad::Kind::highpass, clampedValue(fx, QStringLiteral("freq")), 0.7, 0, sr_);
    const double thr = clampedValue(fx, QStringLiteral("threshold"));
    const double amount = clampedValue(fx, QStringLiteral("amount"));
    const int used = std::min(channels, channels_);
    const int piece = int(high_[0].size());
    for (int offset = 0; offset < frames; offset += piece)
        processPiece(buffers, used, offset, std::min(piece, frames - offset), thr, amount);
}

void DeEsserProcessor::processPiece(
    float* const* buffers, int channels, int offset, int frames, double thr, double amount)
{
    for (int c = 0; c < channels; ++c) {
        const float* x = buffers[c] + offset;
        float* h = high_[std::size_t(c)].data();
        for (int i = 0; i < frames; ++i)
            h[i] = hp_.tick(x[i], c);
    }
    const double attack = smoothingCoef(1, sr_);
    const double release = smoothingCoef(60, sr_);
    for (int i = 0; i < frames; ++i) {
        float hMax = 0;
        for (int c = 0; c < channels; ++c)
            hMax = std::max(hMax, std::abs(high_[std::size_t(c)][std::size_t(i)]));
        const double L = 20 * std::log10(std::max(double(hMax), 1e-9));
        const double k = L > env_ ? attack : release;
        env_ = (1 - k) * L + k * env_;
        const double w = env_ > thr ? std::min((env_ - thr) * 0.75, amount) : 0.0;
        const float g = float(dbToLinear(-w));
        for (int c = 0; c < channels; ++c) {
            float& x = buffers[c][offset + i];
            const float h = high_[std::size_t(c)][std::size_t(i)];
            x = (x - h) + h * g;
        }
    }
}

} // namespace tx
