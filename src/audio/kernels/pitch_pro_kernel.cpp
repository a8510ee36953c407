/*
 * Tunes a voice by turning pitch estimates into target ratios and leaving the shifting itself to
 * the retuner. process hands the retuner two callbacks: one calls retune when an analysis
 * finishes, the other supplies a vibrato factor per sample. retune reads the tracker, asks
 * targetNote for the note to aim at, and sets either a tuned glide or a neutral one. prepare must
 * run before process, because it passes the sample rate on and then resets the state.
 */
#include "audio/kernels/pitch_pro_kernel.h"

#include "audio/kernels/fx_row.h"
#include "audio/kernels/fx_scales.h"

#include <algorithm>
#include <cmath>

namespace tx {

FXSpec PitchProKernel::effectDef()
{
    FXSpec s = fxRow("cptp", "Pitch Pro", "Cantrelle", true);
    s.summary = QStringLiteral(
        "Cantrelle tuning: note hold, transpose and a vibrato designer on top of Cobbel Tune");
    // The entries stand in the order of enum Param, whose values are the indices given to p(); a
    // new parameter has to go into both at the same place.
    s.params = {
        FXParams::choice("key", "Key", KalmoraFX::keys(), 0),
        FXParams::choice("scale", "Scale", FXScales::names(), 2),
        FXParams::ms("speed", "Retune Speed", 0, 400, 20, false),
        FXParams::pct("human", "Humanize", 30),
        FXParams::pct("amt", "Amount", 100),
        FXParams::choice("hold", "Note Hold", holdNames(), 0),
        FXParams::num("trans", "Transpose", -12, 12, 0, "st"),
        FXParams::num("vdep", "Vibrato Depth", 0, 100, 0, "cents"),
        FXParams::hz("vrate", "Vibrato Rate", 3, 8, 5.5f),
        FXParams::pct("mix", "Mix", 100),
    };
    s.presets = {
        fxPreset("Hard Tune",
            {{"key", 0}, {"scale", 2}, {"speed", 0}, {"human", 0}, {"amt", 100}, {"hold", 0}, {"trans", 0},
                {"vdep", 0}, {"vrate", 5.5f}, {"mix", 100}}),
        fxPreset("Pop Lead + Vibrato",
            {{"key", 0}, {"scale", 1}, {"speed", 30}, {"human", 50}, {"amt", 100}, {"hold", 0}, {"trans", 0},
                {"vdep", 25}, {"vrate", 5.5f}, {"mix", 100}}),
        fxPreset("Monotone Robot",
            {{"key", 0}, {"scale", 0}, {"speed", 0}, {"human", 0}, {"amt", 100}, {"hold", 1}, {"trans", 0},
                {"vdep", 0}, {"vrate", 5.5f}, {"mix", 100}}),
        fxPreset("Octave Down",
            {{"key", 0}, {"scale", 0}, {"speed", 60}, {"human", 60}, {"amt", 80}, {"hold", 0}, {"trans", -12},
                {"vdep", 0}, {"vrate", 5.5f}, {"mix", 100}}),
        fxPreset("Fix + Fifth Up",
            {{"key", 0}, {"scale", 1}, {"speed", 40}, {"human", 50}, {"amt", 100}, {"hold", 0}, {"trans", 7},
                {"vdep", 0}, {"vrate", 5.5f}, {"mix", 100}}),
    };
    s.make = [](int count) { return std::make_unique<PitchProKernel>(count); };
    return s;
}

const QStringList& PitchProKernel::holdNames()
{
    static const QStringList names = QStringList {QStringLiteral("Off")} + KalmoraFX::keys();
    return names;
}

double PitchProKernel::targetNote(double m, int hold, int keyIndex, float scaleIndex)
{
    if (hold <= 0)
        return FXScales::snap(m, std::clamp(keyIndex, 0, 11), FXScales::scale(scaleIndex));
    // Counts octaves from the held pitch class and rounds to the nearest. With hold 10, c is 9; m
    // = 61.2 gives 52.2 / 12 = 4.35, so 4 octaves and note 57.
    const int c = std::min(hold, 12) - 1;
    return c + 12 * std::round((m - c) / 12);
}

void PitchProKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    retuner_.prepare(sampleRate);
    reset();
}

void PitchProKernel::reset()
{
    retuner_.reset();
    vib_.reset();
    shownMidi_ = shownTarget_ = 0;
}

// One new estimate from the tracker: the target ratio and the glide toward it.
void PitchProKernel::retune(double sr)
{
    const PitchTracker& tracker = retuner_.tracker();
    const double tr = std::round(p(trans));
    // The shown target keeps its last value here; only the shown note drops to 0.
    if (!tracker.isVoiced()) {
        // Unvoiced, out of range or uncertain: a 30 ms glide to the plain transpose.
        retuner_.relaxTo(std::exp2(tr / 12), sr);
        shownMidi_ = 0;
        return;
    }
    const double m = tracker.midi();
    const double t = targetNote(m, int(std::round(p(hold))), int(std::round(p(key))), p(scale));
    // Amount scales the correction but not the transpose. For m = 60.4, t = 60, Amount 100 and
    // Transpose 7 the exponent is (-0.4 + 7) / 12 = 0.55, a ratio of about 1.464.
    retuner_.tuneTo(t, std::exp2(((t - m) * p(amt) / 100 + tr) / 12), p(speed), p(human) / 100.0, sr);
    shownMidi_ = float(m);
    shownTarget_ = float(t + tr);
}

void PitchProKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const double d = p(vdep) / 1200.0; // octaves
    const double vr = p(vrate);
    // The LFO advances only while the depth is above 0, so its phase stands still when vibrato is
    // off.
    auto vibrato = [&] { return d > 0 ? std::exp2(vib_.next(vr, sr, LFO::Shape::sine) * d) : 1.0; };
    auto onEstimate = [&] { retune(sr); };
    retuner_.process(left, right, frames, p(mix) / 100, onEstimate, vibrato);
}

} // namespace tx
