/*
 * Adds reverberation by running a mono sum of the input through eight parallel comb lines and then
 * four all-pass lines in series, one such set per channel. The channels' tails differ only because
 * their line lengths do. prepare() builds the lines for a sample rate, and process() reads the
 * parameters once per call, so a change takes effect at the next buffer. The lines keep the tail
 * between calls until reset() clears them.
 */
#include "audio/reverb_processor.h"

#include "audio/audio_fx_values.h"

#include <algorithm>
#include <array>

namespace tx {

namespace {
// Line tunings in samples at 44.1 kHz.
constexpr std::array<int, 8> combTunings {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<int, 4> allPassTunings {556, 441, 341, 225};
constexpr int stereoSpread = 23;

// Scales a tuning to the actual rate so that the delay time stays the same: 1116 becomes 1214 at
// 48 kHz for channel 0, and 1139 at 44.1 kHz for channel 1. The result is never below one sample.
int lineLength(int tuning, int channel, double sr)
{
    return std::max(1, int((tuning + stereoSpread * channel) * sr / 44100));
}
} // namespace

ReverbProcessor::ReverbProcessor(double sr, int channels)
    : channels_(std::max(channels, 1))
{
    setParameters(makeAudioFX(AudioFXKind::reverb));
    prepare(sr, minPreparedFrames);
}

void ReverbProcessor::prepare(double sampleRate, int)
{
    // Emptied first because the loops below append: without this, a second prepare() would add its
    // lines to the old ones.
    combs_.clear();
    alls_.clear();
    combs_.resize(std::size_t(channels_));
    alls_.resize(std::size_t(channels_));
    wets_.assign(std::size_t(channels_), 0);
    for (int c = 0; c < channels_; ++c) {
        for (int tuning : combTunings)
            combs_[std::size_t(c)].emplace_back(lineLength(tuning, c, sampleRate));
        for (int tuning : allPassTunings)
            alls_[std::size_t(c)].emplace_back(lineLength(tuning, c, sampleRate));
    }
    reset();
}

void ReverbProcessor::reset()
{
    for (auto& set : combs_)
        for (Comb& comb : set) {
            comb.line.clear();
            comb.store = 0;
        }
    for (auto& set : alls_)
        for (AllPass& ap : set)
            ap.line.clear();
    std::fill(wets_.begin(), wets_.end(), 0.0f);
}

void ReverbProcessor::setParameters(const AudioFX& fx)
{
    size_.set(clampedValue(fx, QStringLiteral("size")));
    damp_.set(clampedValue(fx, QStringLiteral("damp")));
    mix_.set(clampedValue(fx, QStringLiteral("mix")));
    width_.set(clampedValue(fx, QStringLiteral("width")));
}

void ReverbProcessor::process(float* const* buffers, int channels, int frames)
{
    const float size = float(size_.get());
    const float damp = float(damp_.get());
    const float mix = float(mix_.get());
    const float width = float(width_.get());
    const int used = std::min(int(combs_.size()), channels);
    if (used < 1)
        return;
    const float d1 = damp * 0.4f;
    // Size 0 gives 0.7, 0.5 gives 0.84 and 1 gives 0.98. It has to stay under 1 for the tail to
    // die away.
    const float feedback = size * 0.28f + 0.7f;
    // Even at full mix, half of the dry signal remains.
    const float dry = 1 - 0.5f * mix;
    for (int t = 0; t < frames; ++t) {
        float sum = 0;
        for (int c = 0; c < used; ++c)
            sum += buffers[c][t];
        const float input = sum / float(used) * 0.015f;
        for (int c = 0; c < used; ++c) {
            float total = 0;
            for (Comb& comb : combs_[std::size_t(c)]) {
                // Read before the write below; the other order would shorten the delay by one
                // sample.
                const float o = comb.line.at(comb.length);
                // A one-pole low-pass inside the feedback loop: the higher the damping, the faster
                // the treble fades with each pass.
                comb.store = comb.store * d1 + (1 - d1) * o;
                comb.line.write(comb.store * feedback + input);
                total += o;
            }
            for (AllPass& ap : alls_[std::size_t(c)]) {
                const float b = ap.line.at(ap.length);
                ap.line.write(0.5f * b + total);
                total = b - total;
            }
            // Held until every channel is done, because the stereo mix needs both wet values.
            wets_[std::size_t(c)] = total;
        }
        if (used == 2) {
            // Width 1 gives w = 0.5, so each side hears only its own tail; width 0 gives both
            // sides the same half-and-half blend.
            const float w = 0.5f * width;
            const float wetL = wets_[0], wetR = wets_[1];
            float& left = buffers[0][t];
            float& right = buffers[1][t];
            left = ((w + 0.5f) * wetL + (0.5f - w) * wetR) * mix * 3 + left * dry;
            right = ((0.5f - w) * wetL + (w + 0.5f) * wetR) * mix * 3 + right * dry;
        } else {
            for (int c = 0; c < used; ++c)
                buffers[c][t] = wets_[std::size_t(c)] * mix * 3 + buffers[c][t] * dry;
        }
    }
}

} // namespace tx
