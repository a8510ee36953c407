/*
 * Runs one state-variable filter per channel and blends two neighbouring shapes of its low, band
 * and high outputs, so morphing never touches the filter's state. The cutoff is recalculated every
 * 16 frames from the LFO and the envelope follower, both of which advance on every frame. Phase
 * and frame counter carry over between blocks, so the sweep does not depend on the block size.
 * reset() zeroes the counter, which makes the next frame set the coefficients.
 */
#include "audio/kernels/zmorph_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tx {

FXSpec ZMorphKernel::effectDef()
{
    FXSpec s = fxRow("zmrf", "Z-Morph Filter", "Filter & Lo-Fi");
    s.summary = QStringLiteral("Morphs smoothly between filter shapes — LP, BP, HP, notch");
    s.params = {
        FXParams::pct("morph", "Morph", 0),
        FXParams::hz("cut", "Cutoff", 40, 16000, 1200),
        FXParams::pct("res", "Resonance", 30),
        FXParams::num("rate", "LFO Rate", 0, 10, 0.5f, "Hz"),
        FXParams::pct("depth", "LFO Depth", 0),
        FXParams::pct("env", "Envelope", -100, 100, 0),
        FXParams::pct("mix", "Mix", 100),
    };
    s.presets = {
        fxPreset("Slow Sweep",
            {{"morph", 0}, {"cut", 800}, {"res", 55}, {"rate", 0.15f}, {"depth", 60}, {"env", 0},
                {"mix", 100}}),
        fxPreset("Auto-Wah",
            {{"morph", 33}, {"cut", 900}, {"res", 70}, {"rate", 0}, {"depth", 0}, {"env", 80}, {"mix", 100}}),
        fxPreset("Vowel Morph",
            {{"morph", 40}, {"cut", 1100}, {"res", 75}, {"rate", 0.4f}, {"depth", 40}, {"env", 0},
                {"mix", 100}}),
        fxPreset("Telephone",
            {{"morph", 33}, {"cut", 1800}, {"res", 40}, {"rate", 0}, {"depth", 0}, {"env", 0}, {"mix", 100}}),
    };
    s.make = [](int count) { return std::make_unique<ZMorphKernel>(count); };
    return s;
}

float ZMorphKernel::shape(int index, float low, float band, float high)
{
    switch (index) {
    case 0:
        return low;
    case 1:
        return band;
    case 2:
        return high;
    // process() asks for s + 1, which reaches 3 in the last span.
    default:
        return low + high;
    }
}

void ZMorphKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    env_.set(5, 150, sampleRate);
    reset();
}

void ZMorphKernel::reset()
{
    svfL_.reset();
    svfR_.reset();
    env_.v = 0;
    lfo_ = 0;
    counter_ = 0;
}

void ZMorphKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const float P = clampf(p(morph) / 100, 0, 1) * 3;
    // Morph covers three spans between four shapes: 50 % gives P = 1.5, half band and half high.
    // The cap matters at 100 %, where P = 3 must stay in the last span with f = 1, the pure notch.
    const int s = std::min(int(P), 2);
    const float f = P - float(s);
    const double c = p(cut);
    const double r = p(res) / 100.0;
    // Cycles per frame. Rate 0 freezes the LFO at its current phase, which is no offset after
    // reset(), since the sine of 0 is 0.
    const double step = p(rate) / sr;
    const double dl = p(depth) / 100.0;
    const double de = p(env) / 100.0;
    const float w = p(mix) / 100;
    auto morphed = [&](SVF::Out o) {
        return shape(s, o.low, o.band, o.high) * (1 - f) + shape(s + 1, o.low, o.band, o.high) * f;
    };
    for (int i = 0; i < frames; ++i) {
        const float e = env_.run(std::max(std::fabs(left[i]), std::fabs(right[i])));
        if (counter_ == 0) {
            // The LFO swings up to ±3 octaves, the envelope up to 4 octaves up (down when negative).
            const double oct
                = 3 * dl * std::sin(2 * std::numbers::pi * lfo_) + 4 * de * std::min(1.0, 4.0 * e);
            // Working in octaves makes the sweep proportional: cutoff 1200 Hz at LFO Depth 50 %
            // peaks at 1200 × 2^1.5 = 3394 Hz. The envelope part is at its full extent once e
            // reaches 0.25.
            svfL_.set(c * std::exp2(oct), r, sr);
            // Only the coefficients are shared; the right filter keeps its own signal history.
            svfR_.copyCoefficients(svfL_);
        }
        counter_ = (counter_ + 1) % 16;
        advancePhase(lfo_, step);
        const float yl = morphed(svfL_.run(left[i]));
        const float yr = morphed(svfR_.run(right[i]));
        left[i] += (yl - left[i]) * w;
        right[i] += (yr - right[i]) * w;
    }
}

} // namespace tx
