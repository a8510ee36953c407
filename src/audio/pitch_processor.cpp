#include "audio/pitch_processor.h"

#include "audio/audio_fx_values.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tx {

PitchProcessor::PitchProcessor(double sr, int channels)
    : sr_(sr)
    , channels_(std::max(channels, 1))
{
    setParameters(makeAudioFX(AudioFXKind::pitch));
    prepare(sr, minPreparedFrames);
}

void PitchProcessor::prepare(double sampleRate, int)
{
    sr_ = sampleRate;
    fadeLength_ = std::max(1, int(0.010 * sampleRate));
    // The window and the span hold a period of the lowest voices (50 Hz) each.
    window_ = std::max(1, int(0.015 * sampleRate));
    span_ = std::max(2, int(0.020 * sampleRate));
    jump_ = std::max(span_ / 2 + 1, int(0.030 * sampleRate));
    // The farthest a tap reads: the upper bound of its range plus one crossfade at half speed, and
    // room for the interpolation.
    const int longest = window_ + jump_ + span_ + fadeLength_ + 8;
    longest_ = std::max(longest, int(sampleRate * 0.2));
    lines_.clear();
    for (int c = 0; c < channels_; ++c)
        lines_.emplace_back(longest_);
    mono_ = DelayLine(longest_);
    scratch_.assign(std::size_t(jump_ + span_ + window_ + 2), 0);
    energy_.assign(scratch_.size() + 1, 0);
    score_.assign(std::size_t(span_ + 1), 0);
    reset();
}

void PitchProcessor::reset()
{
    for (DelayLine& line : lines_)
        line.clear();
    mono_.clear();
    delay_ = window_ + 2 + jump_;
    fadingDelay_ = delay_;
    fadePos_ = fadeLength_;
}

double PitchProcessor::alignedJump(double from, int direction)
{
    const int lo = jump_ - span_ / 2, hi = lo + span_;
    // The stretch that holds the tap's window (at `a`) and every candidate's, oldest first; a
    // delay of 1 is the newest sample.
    const long long tap = std::llround(from) + 1;
    const long long oldest = direction < 0 ? tap + hi : tap;
    const int a = direction < 0 ? hi : 0;
    const int length = hi + window_;
    for (int i = 0; i < length; ++i)
        scratch_[std::size_t(i)] = mono_.at(int(oldest - i));
    energy_[0] = 0;
    for (int i = 0; i < length; ++i)
        energy_[std::size_t(i + 1)]
            = energy_[std::size_t(i)] + double(scratch_[std::size_t(i)]) * scratch_[std::size_t(i)];
    const double ownEnergy = energy_[std::size_t(a + window_)] - energy_[std::size_t(a)];
    if (!(ownEnergy > 1e-12))
        return jump_; // silence: any distance will do

    int best = 0;
    for (int j = 0; j <= span_; ++j) {
        const int b = a + direction * (lo + j);
        double dot = 0;
        for (int k = 0; k < window_; ++k)
            dot += double(scratch_[std::size_t(a + k)]) * scratch_[std::size_t(b + k)];
        const double e = energy_[std::size_t(b + window_)] - energy_[std::size_t(b)];
        score_[std::size_t(j)] = dot / std::sqrt(std::max(e * ownEnergy, 1e-24));
        if (score_[std::size_t(j)] > score_[std::size_t(best)])
            best = j;
    }
    // A parabola through the peak and its neighbours places it between samples.
    double offset = 0;
    if (best > 0 && best < span_) {
        const double l = score_[std::size_t(best - 1)], c = score_[std::size_t(best)],
                     r = score_[std::size_t(best + 1)];
        const double d = l - 2 * c + r;
        if (d < 0)
            offset = std::clamp(0.5 * (l - r) / d, -0.5, 0.5);
    }
    return lo + best + offset;
}

void PitchProcessor::setParameters(const AudioFX& fx)
{
    semitones_.set(clampedValue(fx, QStringLiteral("semitones")));
    fine_.set(clampedValue(fx, QStringLiteral("fine")));
    mix_.set(clampedValue(fx, QStringLiteral("mix")));
}

void PitchProcessor::process(float* const* buffers, int channels, int frames)
{
    const double r = std::pow(2.0, (semitones_.get() + fine_.get() / 100) / 12);
    if (!(std::abs(r - 1) > 0.0005))
        return; // no shift: the call does nothing, not even the mix
    const float mix = float(mix_.get());
    const int used = std::min(int(lines_.size()), channels);
    // The playing tap's range: it must stay behind the newest sample through a whole crossfade
    // and leave the search window behind it; it jumps back from the lower bound when reading
    // faster than the input arrives, forward from the upper bound when slower.
    const double lower = std::max(double(window_), (r - 1) * fadeLength_) + 2;
    const double upper = window_ + 2 + jump_ + span_ / 2;
    const double maxDelay = double(longest_) - 2;
    for (int t = 0; t < frames; ++t) {
        float sum = 0;
        for (int c = 0; c < used; ++c) {
            lines_[std::size_t(c)].write(buffers[c][t]);
            sum += buffers[c][t];
        }
        mono_.write(sum);

        if (fadePos_ >= fadeLength_) {
            if (r > 1 && delay_ < lower) {
                fadingDelay_ = delay_;
                delay_ += alignedJump(delay_, -1);
                fadePos_ = 0;
            } else if (r < 1 && delay_ > upper) {
                fadingDelay_ = delay_;
                delay_ -= alignedJump(delay_, 1);
                fadePos_ = 0;
            }
        }
        const double d1 = std::clamp(delay_, 0.0, maxDelay);
        float w = 1;
        double d0 = d1;
        if (fadePos_ < fadeLength_) {
            w = float(0.5 - 0.5 * std::cos(std::numbers::pi * (fadePos_ + 0.5) / fadeLength_));
            d0 = std::clamp(fadingDelay_, 0.0, maxDelay);
            ++fadePos_;
        }
        // The lines were written first: a delay of d samples behind the newest is read at d + 1.
        for (int c = 0; c < used; ++c) {
            const DelayLine& line = lines_[std::size_t(c)];
            float& x = buffers[c][t];
            float y = line.readPrecise(d1 + 1);
            if (w < 1)
                y = w * y + (1 - w) * line.readPrecise(d0 + 1);
            x = y * mix + x * (1 - mix);
        }
        delay_ += 1 - r;
        fadingDelay_ += 1 - r;
    }
}

} // namespace tx
