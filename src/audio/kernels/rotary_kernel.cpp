/*
 * Simulates a two-rotor speaker cabinet sample by sample. The rotor speeds glide to the chosen
 * setting and advance two phases, whose sines move the horn's read positions and the loudness of
 * both bands at two virtual microphones. All paths pass through delay lines so that drum, dry
 * sound and the horn's middle position line up, and latencySamples reports that shared delay. The
 * rotors' speeds and angles carry over from block to block, so changing Speed ramps rather than
 * jumps.
 */
#include "audio/kernels/rotary_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"
#include "audio/one_pole.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tx {

const QStringList& RotaryKernel::speeds()
{
    // process goes by position: 0 is slow, 1 is fast, and any other index brakes to a standstill.
    static const QStringList s {
        QStringLiteral("Slow (Chorale)"), QStringLiteral("Fast (Tremolo)"), QStringLiteral("Brake")};
    return s;
}

FXSpec RotaryKernel::effectDef()
{
    FXSpec s = fxRow("rots", "Rotary Speaker", "Modulation");
    s.summary = QStringLiteral("Spinning horn and drum cabinet — organs, keys and guitars");
    // The order has to match enum Param, by which process reads the values.
    s.params = {
        FXParams::choice("speed", "Speed", speeds(), 0),
        FXParams::ms("accel", "Ramp Time", 200, 5000, 1500, true),
        FXParams::pct("bal", "Horn / Drum", 50),
        FXParams::db("drive", "Drive", 0, 18, 4),
        FXParams::pct("width", "Mic Width", 80),
        FXParams::pct("mix", "Mix", 100),
    };
    s.presets = {
        fxPreset("Chorale (Slow)",
            {{"speed", 0}, {"accel", 1500}, {"bal", 50}, {"drive", 4}, {"width", 80}, {"mix", 100}}),
        fxPreset("Tremolo (Fast)",
            {{"speed", 1}, {"accel", 1500}, {"bal", 55}, {"drive", 6}, {"width", 80}, {"mix", 100}}),
        fxPreset("Gritty Organ",
            {{"speed", 1}, {"accel", 1000}, {"bal", 50}, {"drive", 14}, {"width", 90}, {"mix", 100}}),
        fxPreset("Brake Stop",
            {{"speed", 2}, {"accel", 2500}, {"bal", 50}, {"drive", 4}, {"width", 80}, {"mix", 100}}),
    };
    s.make = [](int count) { return std::make_unique<RotaryKernel>(count); };
    return s;
}

void RotaryKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    x_.set(800, sampleRate);
    // The horn is read at most 2.1 ms back, 100.8 samples at 48 kHz, well inside the 480
    // allocated.
    hornD_ = DelayLine(int(sampleRate * 0.01));
    hornD2_ = DelayLine(int(sampleRate * 0.01));
    for (DelayLine* d : {&drumD_, &dryL_, &dryR_})
        *d = DelayLine(int(sampleRate * hornCentre) + 8);
    reset();
}

int RotaryKernel::latencySamples() const
{
    // At 48 kHz the centre is 72 samples and the result 71; at 44.1 kHz 66.15 gives 65.
    return int(std::lround(sampleRate() * hornCentre - 1)); // a read of d is d − 1 samples late
}

void RotaryKernel::reset()
{
    x_.reset();
    for (DelayLine* d : {&hornD_, &hornD2_, &drumD_, &dryL_, &dryR_})
        d->clear();
    // The rotors start turning at about the slow speed, not from rest, so with Fast selected a
    // reset is followed by an audible ramp up.
    hornRate_ = 0.8;
    drumRate_ = 0.7;
    hornPh_ = drumPh_ = 0;
}

void RotaryKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const int sp = int(std::round(p(speed)));
    const double targetH = sp == 0 ? 0.8 : sp == 1 ? 6.8 : 0.0;
    const double targetD = sp == 0 ? 0.67 : sp == 1 ? 5.9 : 0.0;
    // One-pole glides of the rotor speeds; the heavier drum takes 2.5 times longer.
    const double r = std::max(0.05, p(accel) * 0.001); // seconds
    const double cH = onePoleCoef(r * sr);
    const double cD = onePoleCoef(2.5 * r * sr);
    const float b = p(bal) / 100;
    // At 50 both bands play in full, and moving away from it only lowers the other one: 55 gives
    // horn 1 and drum 0.9, 100 silences the drum.
    const float gH = std::min(2 * b, 1.0f), gD = std::min(2 * (1 - b), 1.0f);
    const float dr = dbToGainIn<float>(p(drive));
    // Drive is at least 0 dB, so dr ≥ 1 and the division is sound. Quiet signals gain dr × n: at 4
    // dB that is 1.585 × 1.088, about 1.72.
    const float n = 1 / std::tanh(dr); // full scale stays full scale
    const float w = p(width) / 100;
    const float m = p(mix) / 100;
    const float srf = float(sr);
    const float centre = float(hornCentre) * srf; // as a read: a read of d is d − 1 samples late
    // The drum and the dry path by whole samples, so that interpolation does not smooth them.
    const int aligned = latencySamples() + 1;
    constexpr double twoPi = 2 * std::numbers::pi;
    for (int i = 0; i < frames; ++i) {
        hornRate_ = targetH + (hornRate_ - targetH) * cH;
        drumRate_ = targetD + (drumRate_ - targetD) * cD;
        advancePhase(hornPh_, hornRate_ / sr);
        advancePhase(drumPh_, drumRate_ / sr);
        const float s = std::tanh((left[i] + right[i]) * 0.5f * dr) * n;
        const LR4::Bands band = x_.split(s);
        const float sH = float(std::sin(twoPi * hornPh_));
        const float cHorn = float(std::cos(twoPi * hornPh_));
        const float sD = float(std::sin(twoPi * drumPh_));
        // Both lines hold the same horn signal; each microphone reads its own at its own moving
        // distance. Writing comes before reading, as the latency count assumes.
        hornD_.write(band.high);
        hornD2_.write(band.high);
        drumD_.write(band.low);
        dryL_.write(left[i]);
        dryR_.write(right[i]);
        // 1.5 ms ± 0.6 ms; at width 0 the right microphone sees the horn a quarter turn later.
        const float dL = centre + 0.0006f * sH * srf;
        // At full width the right distance mirrors the left, 0.9 ms against 2.1 ms. In between,
        // the sine and cosine parts together never swing more than 0.6 ms.
        const float dR = centre + (-w * 0.0006f * sH + (1 - w) * 0.0006f * cHorn) * srf;
        const float hl = hornD_.read(dL);
        const float hr = hornD2_.read(dR);
        const float low = drumD_.at(aligned);
        // The horn's level runs between 1 and 0.65 and the drum's between 1 and 0.78. The horn is
        // quietest on the left where its delay is longest, as a source turned away would be.
        const float wetL = hl * (1 - 0.175f * (1 + sH)) * gH + low * (1 - 0.11f * (1 + sD)) * gD;
        // Full width swings opposite to the left; at width 0 the right levels stand still at 0.825
        // and 0.89.
        const float wetR = hr * (1 - 0.175f * (1 - w * sH)) * gH + low * (1 - 0.11f * (1 - w * sD)) * gD;
        const float xl = dryL_.at(aligned), xr = dryR_.at(aligned);
        // The dry sound is as late as the wet centre, so partial mixes do not comb between them,
        // and Mix 0 still has the latency.
        left[i] = xl + m * (wetL - xl);
        right[i] = xr + m * (wetR - xr);
    }
}

} // namespace tx
