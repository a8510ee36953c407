/*
 * Modulates the input with one LFO shared by both channels, in one of three ways. For each frame
 * process() advances the LFO, optionally smooths it into smooth_, and derives from that value
 * either a common gain, a pan angle or two opposed band gains. Only the harmonic mode runs the
 * crossovers, whose states are kept per channel.
 */
#include "audio/kernels/tremolo_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"
#include "audio/kernels/studio_delay_kernel.h"

#include <algorithm>
#include <cmath>

namespace tx {

// process() tests these positions as numbers: 2 is harmonic, 1 is auto-pan, anything else is plain
// tremolo.
const QStringList& TremoloKernel::modes()
{
    static const QStringList m {
        QStringLiteral("Tremolo"), QStringLiteral("Auto-Pan"), QStringLiteral("Harmonic Tremolo")};
    return m;
}

// The chosen position is handed to LFO::shape, so the order here has to agree with its numbering.
const QStringList& TremoloKernel::shapes()
{
    static const QStringList s {
        QStringLiteral("Sine"), QStringLiteral("Triangle"), QStringLiteral("Square"), QStringLiteral("Saw")};
    return s;
}

FXSpec TremoloKernel::effectDef()
{
    FXSpec s = fxRow("trem", "Tremolo & Auto-Pan", "Modulation");
    s.summary = QStringLiteral("Rhythmic volume pulses or left-right movement, locked to tempo");
    s.params = {
        FXParams::choice("mode", "Mode", modes(), 0),
        FXParams::choice("sync", "Sync", StudioDelayKernel::divisions(), 6),
        FXParams::hz("rate", "Free Rate", 0.1f, 20, 4),
        FXParams::pct("depth", "Depth", 60),
        FXParams::choice("shape", "Shape", shapes(), 0),
        FXParams::db("out", "Output", -12, 12, 0),
    };
    s.presets = {
        fxPreset("Surf Trem 1/8",
            {{"mode", 0}, {"sync", 6}, {"rate", 4}, {"depth", 60}, {"shape", 0}, {"out", 0}}),
        fxPreset(
            "Auto-Pan 1/4", {{"mode", 1}, {"sync", 3}, {"rate", 2}, {"depth", 80}, {"shape", 0}, {"out", 0}}),
        fxPreset(
            "Chop 1/16", {{"mode", 0}, {"sync", 9}, {"rate", 8}, {"depth", 100}, {"shape", 2}, {"out", 1}}),
        fxPreset("Harmonic Vibe",
            {{"mode", 2}, {"sync", 6}, {"rate", 4}, {"depth", 70}, {"shape", 0}, {"out", 0}}),
    };
    s.make = [](int count) { return std::make_unique<TremoloKernel>(count); };
    return s;
}

void TremoloKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    xL_.set(800, sampleRate);
    xR_ = xL_;
    reset();
}

void TremoloKernel::reset()
{
    lfo_.reset();
    xL_.reset();
    xR_.reset();
    smooth_ = 0;
}

void TremoloKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const int md = int(std::round(p(mode)));
    const double hz = syncedRate(p(sync), p(rate)); // one cycle per note division at the shared tempo
    const float d = p(depth) / 100;
    // An out-of-range value is clamped to the list, and a failed lookup falls back to sine.
    const LFO::Shape sh = LFO::shape(std::clamp(int(std::round(p(shape))), 0, 3)).value_or(LFO::Shape::sine);
    const float o = dbToGainIn<float>(p(out));
    // Square and saw jumps are rounded off; sine and triangle pass unsmoothed.
    const float k = sh == LFO::Shape::square || sh == LFO::Shape::saw ? 0.02f : 1.0f;
    for (int i = 0; i < frames; ++i) {
        const float v = lfo_.next(hz, sr, sh);
        // With k = 1 this copies v unchanged; with 0.02 a jump is spread over a time constant of
        // about 50 samples.
        smooth_ += (v - smooth_) * k;
        const float G = smooth_;
        if (md == 2) {
            // The two gains always add up to 2 − d. At depth 70 the LFO peak gives 0.3 below the
            // crossover and 1 above it, the trough the reverse, and the midpoint 0.65 for both.
            const float gLo = 1 - 0.5f * d * (1 + G), gHi = 1 - 0.5f * d * (1 - G);
            const LR4::Bands l = xL_.split(left[i]);
            const LR4::Bands r = xR_.split(right[i]);
            left[i] = (l.low * gLo + l.high * gHi) * o;
            right[i] = (r.low * gLo + r.high * gHi) * o;
        } else if (md == 1) {
            // Equal-power swing of the mid signal; the side signal stays where it is.
            const float th = (G * d + 1) * 3.1415925f * 0.25f;
            // At G = 0 the angle is 45°, where 1.414 times sine or cosine is about 1, so the input
            // comes back unchanged. At full depth and G = 1 the mid signal is gone from the left
            // and 1.414 times as loud on the right.
            const float mid = (left[i] + right[i]) / 2, side = (left[i] - right[i]) / 2;
            left[i] = (std::cos(th) * mid * 1.414f + side) * o;
            right[i] = (std::sin(th) * mid * 1.414f - side) * o;
        } else {
            // At depth 60 the gain swings between 0.4 and 1, before the output level.
            const float g = (1 - 0.5f * d * (1 - G)) * o; // full level at the LFO's peak
            left[i] *= g;
            right[i] *= g;
        }
    }
}

} // namespace tx
