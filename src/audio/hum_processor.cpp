/*
 * Removes a mains tone and its overtones with a chain of notches run in place. process settles the
 * base frequency and the number of notches, redesigns the filters when a setting or the rate has
 * changed, then runs one filter per harmonic and notes its frequency in ran_.
 */
#include "audio/hum_processor.h"

#include "audio/audio_fx_values.h"

#include <algorithm>
#include <cmath>

namespace tx {

HumProcessor::HumProcessor(double sr, int channels)
    : sr_(sr)
    , notches_(8, PreciseBiquad(channels))
    , ran_(8, 0.0)
{
    setParameters(makeAudioFX(AudioFXKind::hum));
}

void HumProcessor::prepare(double sampleRate, int)
{
    sr_ = sampleRate;
    reset();
}

void HumProcessor::reset()
{
    for (PreciseBiquad& b : notches_)
        b.reset();
}

void HumProcessor::setParameters(const AudioFX& fx)
{
    freq_.set(clampedValue(fx, QStringLiteral("freq")));
    harmonics_.set(clampedValue(fx, QStringLiteral("harmonics")));
    q_.set(clampedValue(fx, QStringLiteral("q")));
}

void HumProcessor::process(float* const* buffers, int channels, int frames)
{
    // Any setting snaps to one of two bases: 52 gives notches at 50, 100, 150 Hz and so on, while
    // 55 already gives 60.
    const double base = freq_.get() < 55 ? 50 : 60;
    // std::round takes halves away from zero.
    const int n = int(std::clamp(std::round(harmonics_.get()), 1.0, 8.0));
    const double q = q_.get();
    // Compared before the stored design is overwritten. The count matters too: going from 4 to 6
    // brings in notches 5 and 6, which may never have been designed for this base.
    const bool redesign
        = base != designedBase_ || q != designedQ_ || sr_ != designedRate_ || n != designedCount_;
    designedBase_ = base, designedQ_ = q, designedRate_ = sr_, designedCount_ = n;
    std::fill(ran_.begin(), ran_.end(), 0.0);
    for (int k = 1; k <= n; ++k) {
        const double fk = k * base;
        // Frequencies rise with k, so the rest can be dropped as well. At a rate of 1000 Hz the
        // limit is 450, and a 60 Hz base ends with the seventh notch at 420.
        if (fk >= 0.45 * sr_)
            break;
        PreciseBiquad& notch = notches_[std::size_t(k - 1)];
        if (redesign)
            notch.setCoefficients(Biquad::design(Biquad::Kind::notch, fk, q, 0, sr_));
        notch.run(buffers, channels, frames);
        ran_[std::size_t(k - 1)] = fk;
    }
}

} // namespace tx
