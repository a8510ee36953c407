#include "audio/pitch_processor.h"

#include "audio/audio_fx_values.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tx {

namespace {
// Linear interpolation at a fractional position, indices wrapped into the ring.
float readAt(const std::vector<float>& ring, double pos)
{
    const long long n = (long long)ring.size();
    const double k = std::floor(pos);
    const float f = float(pos - k);
    const long long i0 = (((long long)k % n) + n) % n;
    const long long i1 = (i0 + 1) % n;
    const float a = ring[std::size_t(i0)], b = ring[std::size_t(i1)];
    return a + (b - a) * f;
}
} // namespace

PitchProcessor::PitchProcessor(double sr, int channels)
    : sr_(sr)
    , channels_(std::max(channels, 1))
{
    defaultValue(AudioFXKind::pitch, QStringLiteral("semitones"));
    prepare(sr, minPreparedFrames);
}

void PitchProcessor::prepare(double sampleRate, int)
{
    sr_ = sampleRate;
    buf_.assign(
        std::size_t(channels_), std::vector<float>(std::size_t(std::max(1, int(sampleRate * 0.2))), 0));
    reset();
}

void PitchProcessor::reset()
{
    for (auto& ring : buf_)
        std::fill(ring.begin(), ring.end(), 0.0f);
    idx_ = 0;
    phase_ = 0;
}

void PitchProcessor::process(float* const* buffers, int channels, int frames, const AudioFX& fx)
{
    const double r = std::pow(2.0,
        (clampedValue(fx, QStringLiteral("semitones")) + clampedValue(fx, QStringLiteral("fine")) / 100)
            / 12);
    if (!(std::abs(r - 1) > 0.0005))
        return; // no shift: the call does nothing, not even the mix
    const float mix = float(clampedValue(fx, QStringLiteral("mix")));
    const double W = 0.06 * sr_;
    const double step = (1 - r) / W;
    const std::size_t N = buf_[0].size();
    const int used = std::min(int(buf_.size()), channels);
    for (int t = 0; t < frames; ++t) {
        phase_ += step;
        if (phase_ >= 1)
            phase_ -= 1;
        if (phase_ < 0)
            phase_ += 1;
        const double p1 = phase_;
        const double p2 = std::fmod(phase_ + 0.5, 1.0);
        const float s1g = float(std::sin(std::numbers::pi * p1));
        const float s2g = float(std::sin(std::numbers::pi * p2));
        const float g1 = s1g * s1g, g2 = s2g * s2g;
        for (int c = 0; c < used; ++c) {
            std::vector<float>& ring = buf_[std::size_t(c)];
            float& x = buffers[c][t];
            ring[idx_] = x;
            const float s1 = readAt(ring, double(idx_) - p1 * W - 2);
            const float s2 = readAt(ring, double(idx_) - p2 * W - 2);
            x = (g1 * s1 + g2 * s2) * mix + x * (1 - mix);
        }
        idx_ = (idx_ + 1) % N;
    }
}

} // namespace tx
