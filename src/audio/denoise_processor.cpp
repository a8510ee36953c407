#include "audio/denoise_processor.h"

#include "audio/audio_fx_values.h"

#include <algorithm>
#include <cmath>

namespace tx {

DenoiseProcessor::DenoiseProcessor(double sr, int channels)
    : sr_(sr)
    , setup_(std::make_unique<RealFFT>(log2n))
    , window_(n)
    , channels_(std::size_t(std::max(channels, 0)))
    , re_(n / 2)
    , im_(n / 2)
    , frame_(n)
{
    hannWindow(window_.data(), n);
    defaultValue(AudioFXKind::denoise, QStringLiteral("amount"));
    prepare(sr, minPreparedFrames);
}

void DenoiseProcessor::prepare(double sampleRate, int)
{
    sr_ = sampleRate;
    for (Channel& ch : channels_) {
        ch.inBuf.assign(n, 0);
        ch.outAcc.assign(n, 0);
        ch.outQ.assign(hop, 0);
        ch.noise.assign(n / 2, 0);
        ch.power.assign(n / 2, 0);
        ch.slow.assign(n / 2, 0);
        ch.gainPrev.assign(n / 2, 0);
    }
    reset();
}

void DenoiseProcessor::reset()
{
    for (Channel& ch : channels_) {
        std::fill(ch.inBuf.begin(), ch.inBuf.end(), 0.0f);
        std::fill(ch.outAcc.begin(), ch.outAcc.end(), 0.0f);
        std::fill(ch.outQ.begin(), ch.outQ.end(), 0.0f);
        std::fill(ch.noise.begin(), ch.noise.end(), 1e-6f);
        std::fill(ch.power.begin(), ch.power.end(), 0.0f);
        std::fill(ch.slow.begin(), ch.slow.end(), 0.0f);
        std::fill(ch.gainPrev.begin(), ch.gainPrev.end(), 1.0f);
    }
    fill_ = 0;
    started_ = 0;
}

void DenoiseProcessor::process(float* const* buffers, int channels, int frames, const AudioFX& fx)
{
    if (!setup_ || !setup_->valid())
        return;
    const float floor = float(std::pow(10.0, -clampedValue(fx, QStringLiteral("amount")) / 20));
    const float k = float(clampedValue(fx, QStringLiteral("sensitivity")) * 4.5);
    const float sm = float(clampedValue(fx, QStringLiteral("smooth")));
    // The noise estimate may grow by a factor 2 per second.
    const float rise = float(std::pow(2.0, double(hop) / sr_));
    const int used = std::min(int(channels_.size()), channels);
    for (int t = 0; t < frames; ++t) {
        for (int c = 0; c < used; ++c) {
            Channel& ch = channels_[std::size_t(c)];
            ch.inBuf[std::size_t(fill_ + n - hop)] = buffers[c][t];
            buffers[c][t] = ch.outQ[std::size_t(fill_)];
        }
        if (++fill_ == hop) {
            fill_ = 0;
            for (int c = 0; c < used; ++c)
                runHop(channels_[std::size_t(c)], floor, k, sm, rise);
            ++started_;
        }
    }
}

void DenoiseProcessor::runHop(Channel& ch, float floor, float k, float sm, float rise)
{
    constexpr int half = n / 2;
    for (int i = 0; i < n; ++i)
        frame_[std::size_t(i)] = ch.inBuf[std::size_t(i)] * window_[std::size_t(i)];
    for (int i = 0; i < half; ++i) {
        re_[std::size_t(i)] = frame_[std::size_t(2 * i)];
        im_[std::size_t(i)] = frame_[std::size_t(2 * i + 1)];
    }
    setup_->forward(re_.data(), im_.data());

    const bool learning = started_ <= 11; // the first 12 hops are taken as noise
    for (std::size_t j = 0; j < std::size_t(half); ++j) {
        const float P = j == 0 ? re_[0] * re_[0] : re_[j] * re_[j] + im_[j] * im_[j];
        ch.power[j] = 0.4f * P + 0.6f * ch.power[j];
        if (learning) {
            ch.slow[j] = started_ == 0 ? P : 0.2f * P + 0.8f * ch.slow[j];
            ch.noise[j] = std::max(ch.slow[j], 1e-12f);
        } else {
            ch.slow[j] = ch.slow[j] > P ? 0.2f * P + 0.8f * ch.slow[j] : 0.015f * P + 0.985f * ch.slow[j];
            if (ch.noise[j] > ch.slow[j])
                ch.noise[j] = std::max(ch.slow[j], 1e-12f);
            else
                ch.noise[j] *= rise;
        }
        float g = 1 - ch.noise[j] * k / std::max(ch.power[j], 1e-12f);
        g = std::max(std::min(g, 1.0f), floor);
        if (g < ch.gainPrev[j])
            g = (1 - sm) * g + sm * ch.gainPrev[j];
        ch.gainPrev[j] = g;
        re_[j] *= g;
        im_[j] *= g; // for bin 0 this is the Nyquist value
    }

    setup_->inverse(re_.data(), im_.data());
    for (int i = 0; i < half; ++i) {
        frame_[std::size_t(2 * i)] = re_[std::size_t(i)];
        frame_[std::size_t(2 * i + 1)] = im_[std::size_t(i)];
    }
    for (int i = 0; i < n; ++i)
        ch.outAcc[std::size_t(i)] += frame_[std::size_t(i)] * (1.0f / 8192) * window_[std::size_t(i)];
    std::copy_n(ch.outAcc.begin(), hop, ch.outQ.begin());
    std::copy(ch.outAcc.begin() + hop, ch.outAcc.end(), ch.outAcc.begin());
    std::fill(ch.outAcc.end() - hop, ch.outAcc.end(), 0.0f);
    std::copy(ch.inBuf.begin() + hop, ch.inBuf.end(), ch.inBuf.begin());
}

} // namespace tx
