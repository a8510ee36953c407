/*
 * Adds to each channel a copy of itself whose delay a sine sweeps. Parameters are read once per
 * block, so a change takes effect at the next process call. prepare allocates the lines for its
 * sample rate, then resets them and the modulator.
 */
#include "audio/chorus_processor.h"

#include "audio/audio_fx_values.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tx {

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
    lines_.clear();
    for (int c = 0; c < channels_; ++c)
        lines_.emplace_back(std::max(1, int(sampleRate * 0.05)));
    reset();
}

void ChorusProcessor::reset()
{
    for (DelayLine& line : lines_)
        line.clear();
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
    // At 48 kHz the base is 336 samples; a 2 ms depth adds up to 96, so the read sweeps from 337
    // to 433 samples back. readPrecise doesn't check, so this must stay within the 50 ms line.
    const double base = 0.007 * sr_;
    const float mix = float(mix_.get());
    // A mix of 1 still leaves the dry signal at half level.
    const float dry = 1 - 0.5f * mix;
    const int used = std::min(int(lines_.size()), channels);
    for (int t = 0; t < frames; ++t) {
        phase_ += rate / sr_;
        if (phase_ > 1)
            phase_ -= 1;
        for (int c = 0; c < used; ++c) {
            DelayLine& line = lines_[std::size_t(c)];
            float& x = buffers[c][t];
            line.write(x);
            const double lfo = std::sin(2 * std::numbers::pi * (0.25 * c + phase_));
            // 1 reads the sample just written.
            x = line.readPrecise(1 + (0.5 * lfo + 0.5) * D + base) * mix + x * dry;
        }
    }
}

} // namespace tx
