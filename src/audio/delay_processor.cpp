#include "audio/delay_processor.h"

#include "audio/audio_fx_values.h"

#include <algorithm>

namespace tx {

DelayProcessor::DelayProcessor(double sr, int channels)
    : sr_(sr)
    , channels_(std::max(channels, 1))
    , tone_(channels)
{
    setParameters(makeAudioFX(AudioFXKind::delay));
    prepare(sr, minPreparedFrames);
}

void DelayProcessor::prepare(double sampleRate, int)
{
    sr_ = sampleRate;
    buf_.assign(
        std::size_t(channels_), std::vector<float>(std::size_t(std::max(1, int(sampleRate * 1.6))), 0));
    reset();
}

void DelayProcessor::reset()
{
    for (auto& ring : buf_)
        std::fill(ring.begin(), ring.end(), 0.0f);
    idx_ = 0;
    tone_.reset();
}

void DelayProcessor::setParameters(const AudioFX& fx)
{
    time_.set(clampedValue(fx, QStringLiteral("time")));
    feedback_.set(clampedValue(fx, QStringLiteral("feedback")));
    toneFreq_.set(clampedValue(fx, QStringLiteral("tone")));
    mix_.set(clampedValue(fx, QStringLiteral("mix")));
}

void DelayProcessor::process(float* const* buffers, int channels, int frames)
{
    const std::size_t N = buf_[0].size();
    const double wanted = time_.get() * 0.001 * sr_;
    const std::size_t d = std::size_t(std::max(1.0, std::min(double(N) - 1, std::floor(wanted))));
    const float fb = float(feedback_.get());
    const float mix = float(mix_.get());
    tone_.set(Biquad::Kind::lowpass, toneFreq_.get(), 0.707, 0, sr_);
    const int used = std::min(int(buf_.size()), channels);
    for (int t = 0; t < frames; ++t) {
        const std::size_t read = (idx_ + N - d) % N;
        for (int c = 0; c < used; ++c) {
            std::vector<float>& ring = buf_[std::size_t(c)];
            float& x = buffers[c][t];
            const float y = tone_.tick(ring[read], c);
            ring[idx_] = y * fb + x;
            x = x + y * mix;
        }
        idx_ = (idx_ + 1) % N;
    }
}

} // namespace tx
