/*
 * Adds filtered echoes to each channel through one feedback line per channel. Each step reads the
 * line, low-passes the result, writes it back scaled by the feedback together with the input, then
 * mixes it into the output. prepare sizes the lines for the sample rate, so it must run again when
 * that changes.
 */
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
    longest_ = std::max(1, int(sampleRate * 1.6)) - 1;
    lines_.clear();
    for (int c = 0; c < channels_; ++c)
        lines_.emplace_back(longest_);
    reset();
}

void DelayProcessor::reset()
{
    for (DelayLine& line : lines_)
        line.clear();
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
    const double wanted = time_.get() * 0.001 * sr_;
    // at doesn't check its delay, so it is held to 1 … longest_ here; 250 ms at 48 kHz gives
    // 12000.
    const int d = int(std::max(1.0, std::min(double(longest_), std::floor(wanted))));
    const float fb = float(feedback_.get());
    const float mix = float(mix_.get());
    tone_.set(Biquad::Kind::lowpass, toneFreq_.get(), 0.707, 0, sr_);
    const int used = std::min(int(lines_.size()), channels);
    for (int t = 0; t < frames; ++t)
        for (int c = 0; c < used; ++c) {
            DelayLine& line = lines_[std::size_t(c)];
            float& x = buffers[c][t];
            const float y = tone_.tick(line.at(d), c);
            // Must come before x is overwritten, or the mixed output would enter the loop.
            line.write(y * fb + x);
            x = x + y * mix;
        }
}

} // namespace tx
