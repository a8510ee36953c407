/*
 * Reduces steady noise by scaling each frequency bin with a gain derived from its estimated noise.
 * process sets the block's shared settings and feeds samples to each channel's STFT, which hands
 * its spectra to runFrame through onFrame. The estimate starts from the first hops after a reset
 * and then adapts, so reset makes the processor learn again.
 */
#include "audio/denoise_processor.h"

#include "audio/audio_fx_values.h"
#include "audio/decibels.h"

#include <algorithm>
#include <cmath>

namespace tx {

DenoiseProcessor::DenoiseProcessor(double sr, int channels)
    : sr_(sr)
    , channels_(std::size_t(std::max(channels, 0)))
{
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        Channel& ch = channels_[c];
        ch.stft = std::make_unique<STFT>(n, 1);
        // Holds this, so the processor must not be copied or moved afterwards.
        ch.stft->onFrame = [this, c](int, float* re, float* im) { runFrame(channels_[c], re, im); };
        ch.noise.resize(n / 2);
        ch.power.resize(n / 2);
        ch.slow.resize(n / 2);
        ch.gainPrev.resize(n / 2);
    }
    setParameters(makeAudioFX(AudioFXKind::denoise));
    prepare(sr, minPreparedFrames);
}

void DenoiseProcessor::prepare(double sampleRate, int)
{
    sr_ = sampleRate;
    reset();
}

void DenoiseProcessor::reset()
{
    for (Channel& ch : channels_) {
        ch.stft->reset();
        std::fill(ch.noise.begin(), ch.noise.end(), 1e-6f);
        std::fill(ch.power.begin(), ch.power.end(), 0.0f);
        std::fill(ch.slow.begin(), ch.slow.end(), 0.0f);
        std::fill(ch.gainPrev.begin(), ch.gainPrev.end(), 1.0f);
        ch.hops = 0;
    }
}

void DenoiseProcessor::setParameters(const AudioFX& fx)
{
    amount_.set(clampedValue(fx, QStringLiteral("amount")));
    sensitivity_.set(clampedValue(fx, QStringLiteral("sensitivity")));
    smoothness_.set(clampedValue(fx, QStringLiteral("smooth")));
}

void DenoiseProcessor::process(float* const* buffers, int channels, int frames)
{
    // The least gain a bin can be given: an amount of 12 dB gives 0.25.
    floor_ = dbToGain(-amount_.get());
    k_ = float(sensitivity_.get() * 4.5);
    smooth_ = float(smoothness_.get());
    // The noise estimate may grow by a factor 2 per second.
    rise_ = float(std::pow(2.0, double(hop) / sr_));
    const int used = std::min(int(channels_.size()), channels);
    for (int c = 0; c < used; ++c) {
        STFT& stft = *channels_[std::size_t(c)].stft;
        if (!stft.valid())
            continue; // no transform: the sound passes through
        float* x = buffers[c];
        float unused = 0;
        for (int t = 0; t < frames; ++t)
            stft.process(x[t], unused);
    }
}

void DenoiseProcessor::runFrame(Channel& ch, float* re, float* im)
{
    const bool learning = ch.hops <= 11; // the first 12 hops are taken as noise
    for (std::size_t j = 0; j < std::size_t(n / 2); ++j) {
        const float P = j == 0 ? re[0] * re[0] : re[j] * re[j] + im[j] * im[j];
        ch.power[j] = 0.4f * P + 0.6f * ch.power[j];
        if (learning) {
            ch.slow[j] = ch.hops == 0 ? P : 0.2f * P + 0.8f * ch.slow[j];
            ch.noise[j] = std::max(ch.slow[j], 1e-12f);
        } else {
            // Falls quickly and rises slowly, so short loud sounds barely lift it.
            ch.slow[j] = ch.slow[j] > P ? 0.2f * P + 0.8f * ch.slow[j] : 0.015f * P + 0.985f * ch.slow[j];
            // Noise drops to slow at once but climbs only by rise_ per hop; the 1e-12 bound
            // matters because a zero could never grow again.
            if (ch.noise[j] > ch.slow[j])
                ch.noise[j] = std::max(ch.slow[j], 1e-12f);
            else
                ch.noise[j] *= rise_;
        }
        // With noise 1 and k_ 2, power 10 gives 0.8, while power 2 or less gives zero or below and
        // lands on floor_.
        float g = 1 - ch.noise[j] * k_ / std::max(ch.power[j], 1e-12f);
        g = std::max(std::min(g, 1.0f), floor_);
        // Only a falling gain is smoothed; a rising one applies at once, so the start of a sound
        // isn't dulled.
        if (g < ch.gainPrev[j])
            g = (1 - smooth_) * g + smooth_ * ch.gainPrev[j];
        ch.gainPrev[j] = g;
        re[j] *= g;
        im[j] *= g; // for bin 0 this is the Nyquist value
    }
    ++ch.hops;
}

} // namespace tx
