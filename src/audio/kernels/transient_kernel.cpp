/*
 * Compares envelopes of different speeds to tell attacks and decays from steady sound, and turns
 * the differences into one gain for both channels. For each frame process() feeds the louder
 * channel to two envelope pairs, converts their ratios to decibels weighted by Attack and Sustain,
 * and smooths the sum before applying it.
 */
#include "audio/kernels/transient_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <algorithm>
#include <cmath>

namespace tx {

FXSpec TransientKernel::effectDef()
{
    FXSpec s = fxRow("trns", "Punch Transient Shaper", "Dynamics");
    s.summary = QStringLiteral("Add snap to drums or soften attacks — no threshold needed");
    s.params = {
        FXParams::pct("atk", "Attack", -100, 100, 0),
        FXParams::pct("sus", "Sustain", -100, 100, 0),
        FXParams::db("out", "Output", -12, 12, 0),
    };
    s.presets = {
        fxPreset("Snappy Drums", {{"atk", 60}, {"sus", -20}, {"out", -1}}),
        fxPreset("Tighten Room", {{"atk", 10}, {"sus", -60}, {"out", 0}}),
        fxPreset("Soften Attack", {{"atk", -50}, {"sus", 10}, {"out", 0}}),
        fxPreset("Big Sustain", {{"atk", 0}, {"sus", 60}, {"out", -2}}),
    };
    s.make = [](int count) { return std::make_unique<TransientKernel>(count); };
    return s;
}

void TransientKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    // The first pair shares its release and differs in attack, so it separates at onsets. The
    // second shares its attack and differs in release, so it separates while the sound decays.
    fastA_.set(0.5, 60, sampleRate);
    slowA_.set(25, 60, sampleRate);
    fastR_.set(1, 30, sampleRate);
    slowR_.set(1, 400, sampleRate);
    smooth_.set(0.5, 0.5, sampleRate);
    reset();
}

void TransientKernel::reset()
{
    fastA_.v = slowA_.v = fastR_.v = slowR_.v = smooth_.v = 0;
}

void TransientKernel::process(float* left, float* right, int frames)
{
    const float A = p(atk) / 100;
    const float S = p(sus) / 100;
    const float o = dbToGainIn<float>(p(out));
    for (int i = 0; i < frames; ++i) {
        // One detector for both sides keeps the stereo balance unchanged.
        const float x = std::max(std::fabs(left[i]), std::fabs(right[i]));
        const float fa = fastA_.run(x);
        const float sa = slowA_.run(x);
        const float fr = fastR_.run(x);
        const float sr2 = slowR_.run(x);
        const float ra = clampf(fa / (sa + 0.000001f), 1, 8); // +1e-6: silence divides safely
        // The lower bound of 1 means 0 dB, so silence and steady levels ask for no change; the
        // upper bound of 8 is about 18 dB.
        const float rs = clampf(sr2 / (fr + 0.000001f), 1, 8);
        const float d = smooth_.run(
            clampf(gainToDBIn<float>(ra) * A * 1.5f + gainToDBIn<float>(rs) * S * 1.5f, -18, 18)); // dB
        // With Attack at 60, a fast envelope twice the slow one asks for 6 × 0.6 × 1.5, about 5.4
        // dB.
        const float gain = dbToGainIn<float>(d) * o;
        left[i] *= gain;
        right[i] *= gain;
    }
}

} // namespace tx
