#include "audio/chorus_processor.h"

#include "audio/audio_fx_values.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tx {

namespace {
// Index i wrapped into 0 … n−1, also for negative i.
std::size_t wrap(long long i, std::size_t n)
{
    const long long m = (long long)n;
    return std::size_t(((i % m) + m) % m);
}
} // namespace

ChorusProcessor::ChorusProcessor(double sr, int channels)
    : sr_(sr)
    , channels_(std::max(channels, 1))
{
    setParameters(makeAudioFX(AudioFXKind::chorus));
    prepare(sr, minPreparedFrames);
}

void ChorusProcessor::prepare(double sampleRate, int)
{
    sr_ = sampleRate;
    buf_.assign(
        std::size_t(channels_), std::vector<float>(std::size_t(std::max(1, int(sampleRate * 0.05))), 0));
    reset();
}

void ChorusProcessor::reset()
{
    for (auto& ring : buf_)
        std::fill(ring.begin(), ring.end(), 0.0f);
    idx_ = 0;
    phase_ = 0;
}

void ChorusProcessor::setParameters(const AudioFX& fx)
{
    rate_.set(clampedValue(fx, QStringLiteral("rate")));
    depth_.set(clampedValue(fx, QStringLiteral("depth")));
    mix_.set(clampedValue(fx, QStringLiteral("mix")));
}

void ChorusProcessor::process(float* const* buffers, int channels, int frames)
{
    const double rate = rate_.get();
    const double D = depth_.get() * 0.001 * sr_; // samples
    const double base = 0.007 * sr_;
    const float mix = float(mix_.get());
    const float dry = 1 - 0.5f * mix;
    const std::size_t N = buf_[0].size();
    const int used = std::min(int(buf_.size()), channels);
    for (int t = 0; t < frames; ++t) {
        phase_ += rate / sr_;
        if (phase_ > 1)
            phase_ -= 1;
        for (int c = 0; c < used; ++c) {
            std::vector<float>& ring = buf_[std::size_t(c)];
            float& x = buffers[c][t];
            ring[idx_] = x;
            const double lfo = std::sin(2 * std::numbers::pi * (0.25 * c + phase_));
            const double p = double(idx_) - ((0.5 * lfo + 0.5) * D + base);
            const double k = std::floor(p);
            const float f = float(p - k);
            const float a = ring[wrap((long long)k, N)];
            const float b = ring[wrap((long long)k + 1, N)];
            x = (a + (b - a) * f) * mix + x * dry;
        }
        idx_ = (idx_ + 1) % N;
    }
}

} // namespace tx
