/*
 * Stores where the pitch ratio is heading and how fast, for the per-sample loop in the header to
 * carry out.
 */
#include "audio/kernels/pitch_retuner.h"

#include "audio/one_pole.h"

#include <cmath>

namespace tx {

PitchRetuner::PitchRetuner()
    : shL_(4096)
    , shR_(4096)
    , dryL_(8)
    , dryR_(8)
{
}

void PitchRetuner::prepare(double sampleRate)
{
    tracker_.prepare(sampleRate);
    shL_.holdDelay(float(sampleRate));
    shR_.holdDelay(float(sampleRate));
    // Has to follow holdDelay, which settles the latency; the dry path is read one sample beyond
    // it.
    dryL_ = DelayLine(int(shL_.latency()) + 8);
    dryR_ = DelayLine(int(shL_.latency()) + 8);
}

void PitchRetuner::reset()
{
    tracker_.reset();
    shL_.reset();
    shR_.reset();
    dryL_.clear();
    dryR_.clear();
    ratio_ = targetRatio_ = 1;
    alpha_ = 0;
    glide_.reset();
}

void PitchRetuner::relaxTo(double ratio, double sampleRate)
{
    targetRatio_ = ratio;
    alpha_ = onePoleCoef(sampleRate * 0.03);
}

void PitchRetuner::tuneTo(
    double targetNote, double ratio, double retuneMs, double humanize, double sampleRate)
{
    const double T = glide_.timeMs(targetNote, retuneMs, humanize);
    alpha_ = onePoleCoef(sampleRate * T * 0.001);
    targetRatio_ = ratio;
    // One cycle in samples, such as 240 for 200 Hz at 48 kHz. The frequency must not be 0, so
    // callers check isVoiced first.
    const float period = float(sampleRate / tracker_.frequency());
    shL_.setPeriod(period, float(sampleRate));
    shR_.setPeriod(period, float(sampleRate));
}

} // namespace tx
