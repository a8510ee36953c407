/*
 * Turns a direction into delays, gains and filter settings, and renders mono samples through them.
 * After prepare() has sized the delay line, set() works out the cues and run() applies them. The
 * pinna and rear filters shape the shared signal before the line; each ear then has its own read,
 * shadow filter and gain.
 */
#include "audio/kernels/binaural.h"

#include "audio/kernels/fx_helpers.h"

#include <cmath>
#include <numbers>

namespace tx {

Binaural::Binaural()
    : dl_(256)
{
}

void Binaural::prepare(double sr)
{
    sr_ = sr;
    dl_ = DelayLine(int(sr * 0.0015) + 8); // 1.5 ms of room
    lastAz_ = 999;
}

void Binaural::reset()
{
    dl_.clear();
    shadowL.reset();
    shadowR.reset();
    pinna.reset();
    rear.reset();
    lastAz_ = lastEl_ = 999;
}

void Binaural::set(float az, float el)
{
    // Angles are compared with the last designed ones, so slow movement adds up until it triggers
    // a redesign.
    if (std::fabs(az - lastAz_) < 0.25f && std::fabs(el - lastEl_) < 0.25f)
        return;
    lastAz_ = az;
    lastEl_ = el;
    const float a = az * std::numbers::pi_v<float> / 180;
    const float e = el * std::numbers::pi_v<float> / 180;
    const float lat = std::cos(e) * std::sin(a); // positive to the right
    const float ca = std::cos(a); // positive in front
    const float g = std::fabs(lat);

    const float h = float(0.00066 * sr_) * g;
    // Only the far ear is delayed: at 48 kHz and azimuth 90 the left ear lags by 31.68 samples.
    itdL = lat > 0 ? h : 0;
    itdR = lat < 0 ? h : 0;

    const float l = 6 * g;
    gL = dbToGainIn<float>(lat > 0 ? -l : 0.25f * l);
    gR = dbToGainIn<float>(lat < 0 ? -l : 0.25f * l);

    shadowL.set(BQ::Kind::lowpass, lat > 0 ? 18000 - 14500 * double(g) : 20000, 0.6, 0, sr_);
    shadowR.set(BQ::Kind::lowpass, lat < 0 ? 18000 - 14500 * double(g) : 20000, 0.6, 0, sr_);
    pinna.set(
        BQ::Kind::peak, clampf(el / 90 * 4500 + 6500, 5000, 11000), 2, std::max(ca, 0.0f) * -4 - 6, sr_);
    const float r = ca < 0 ? 5 * ca : std::max(std::sin(e), 0.0f) * 1.5f;
    rear.set(BQ::Kind::highShelf, 4000, 0.7, r, sr_);
}

Binaural::Ears Binaural::run(float x)
{
    dl_.write(rear.run(pinna.run(x)));
    const float a = dl_.read(itdL > 0.01f ? itdL + 1 : 1);
    const float b = dl_.read(itdR > 0.01f ? itdR + 1 : 1);
    return {shadowL.run(a) * gL, shadowR.run(b) * gR};
}

} // namespace tx
