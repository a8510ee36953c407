/*
 * Corrects the pitch of a voice by choosing a target note and leaving tracking, gliding and
 * shifting to the retuner. process() passes estimate() to the retuner as a callback; it reads the
 * tracker's current result and sets the ratio to glide toward. All running state lives in the
 * retuner, so prepare() and reset() simply forward to it.
 */
#include "audio/kernels/cobbel_tune_kernel.h"

#include "audio/kernels/fx_row.h"
#include "audio/kernels/fx_scales.h"

#include <cmath>

namespace tx {

FXSpec CobbelTuneKernel::effectDef()
{
    FXSpec s = fxRow("cbtn", "Cobbel Tune", "Vocal");
    s.summary
        = QStringLiteral("Real-time pitch correction — from natural polish to the hard-tuned robot sound");
    s.params = {
        FXParams::choice("key", "Key", KalmoraFX::keys(), 0),
        FXParams::choice("scale", "Scale", FXScales::names(), 2),
        FXParams::ms("speed", "Retune Speed", 0, 400, 20, false),
        FXParams::pct("human", "Humanize", 30),
        FXParams::pct("amt", "Amount", 100),
        FXParams::pct("mix", "Mix", 100),
    };
    s.presets = {
        fxPreset("Hard Tune (Robot)",
            {{"key", 0}, {"scale", 2}, {"speed", 0}, {"human", 0}, {"amt", 100}, {"mix", 100}}),
        fxPreset(
            "Trap Lead", {{"key", 0}, {"scale", 2}, {"speed", 5}, {"human", 10}, {"amt", 100}, {"mix", 100}}),
        fxPreset("Natural Pop",
            {{"key", 0}, {"scale", 1}, {"speed", 40}, {"human", 50}, {"amt", 100}, {"mix", 100}}),
        fxPreset("R&B Smooth",
            {{"key", 0}, {"scale", 2}, {"speed", 25}, {"human", 40}, {"amt", 90}, {"mix", 100}}),
        fxPreset("Subtle Polish",
            {{"key", 0}, {"scale", 1}, {"speed", 80}, {"human", 70}, {"amt", 60}, {"mix", 100}}),
        fxPreset("Chromatic Safety Net",
            {{"key", 0}, {"scale", 0}, {"speed", 60}, {"human", 60}, {"amt", 70}, {"mix", 100}}),
    };
    s.make = [](int count) { return std::make_unique<CobbelTuneKernel>(count); };
    return s;
}

void CobbelTuneKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    retuner_.prepare(sampleRate);
    reset();
}

void CobbelTuneKernel::reset()
{
    retuner_.reset();
}

void CobbelTuneKernel::estimate()
{
    const double sr = sampleRate();
    const PitchTracker& tracker = retuner_.tracker();
    if (!tracker.isVoiced()) {
        // Halves the distance to the neutral ratio 1: a target of 1.10 becomes 1.05, then 1.025,
        // so the correction fades instead of breaking off between words.
        retuner_.relaxTo(1 + (retuner_.targetRatio() - 1) * 0.5, sr);
        return;
    }
    const double amount = p(amt) / 100.0;
    const double midi = tracker.midi();
    const double target = FXScales::snap(midi, int(std::round(p(key))), FXScales::scale(p(scale)));
    // Amount scales the correction in semitones, before the conversion to a ratio. A voice at 60.4
    // snapped to 60 gets 2^(−0.4/12), about 0.977, at Amount 100 and about 0.989 at 50.
    retuner_.tuneTo(target, std::exp2((target - midi) / 12 * amount), p(speed), p(human) / 100.0, sr);
}

void CobbelTuneKernel::process(float* left, float* right, int frames)
{
    auto onEstimate = [this] { estimate(); };
    // The retuner also asks for a vibrato factor; a constant 1 adds none.
    auto noVibrato = [] { return 1.0; };
    retuner_.process(left, right, frames, p(mix) / 100, onEstimate, noVibrato);
}

} // namespace tx
