/*
 * Sweeps a resonant filter between two frequencies and blends its output with the dry signal. The
 * parameter table is laid out in the order of the Param enum, because process() reads the values
 * back by that index. In each frame the envelope follower and the LFO both advance, and the
 * selected mode decides which of them places the filter in the sweep. Filters, followers and the
 * redesign counter carry over from block to block until reset().
 */
#include "audio/kernels/auto_wah_kernel.h"

#include "audio/kernels/fx_row.h"

#include <algorithm>
#include <cmath>

namespace tx {

const QStringList& AutoWahKernel::modes()
{
    static const QStringList m {QStringLiteral("Envelope"), QStringLiteral("LFO")};
    return m;
}

const QStringList& AutoWahKernel::types()
{
    static const QStringList t {QStringLiteral("Bandpass"), QStringLiteral("Lowpass")};
    return t;
}

FXSpec AutoWahKernel::effectDef()
{
    FXSpec s = fxRow("awah", "Auto-Wah", "Modulation");
    s.summary = QStringLiteral("Envelope or LFO wah — funky guitars, bass and synths");
    s.params = {
        FXParams::choice("mode", "Mode", modes(), 0),
        FXParams::pct("sens", "Sensitivity", 60),
        FXParams::hz("lo", "Low", 100, 1500, 300),
        FXParams::hz("hi", "High", 800, 6000, 2500),
        FXParams::pct("res", "Resonance", 60),
        FXParams::hz("rate", "LFO Rate", 0.1f, 10, 1),
        FXParams::ms("rel", "Release", 20, 1000, 150, true),
        FXParams::choice("type", "Filter", types(), 0),
        FXParams::pct("mix", "Mix", 100),
    };
    s.presets = {
        fxPreset("Funk Guitar",
            {{"mode", 0}, {"sens", 65}, {"lo", 350}, {"hi", 2500}, {"res", 65}, {"rate", 1}, {"rel", 120},
                {"type", 0}, {"mix", 100}}),
        fxPreset("Bass Quack",
            {{"mode", 0}, {"sens", 70}, {"lo", 200}, {"hi", 1500}, {"res", 70}, {"rate", 1}, {"rel", 100},
                {"type", 1}, {"mix", 100}}),
        fxPreset("Slow LFO Wah",
            {{"mode", 1}, {"sens", 50}, {"lo", 300}, {"hi", 2500}, {"res", 60}, {"rate", 0.5f}, {"rel", 150},
                {"type", 0}, {"mix", 100}}),
        fxPreset("Synth Talk",
            {{"mode", 0}, {"sens", 80}, {"lo", 400}, {"hi", 3500}, {"res", 80}, {"rate", 1}, {"rel", 80},
                {"type", 0}, {"mix", 100}}),
    };
    s.make = [](int count) { return std::make_unique<AutoWahKernel>(count); };
    return s;
}

void AutoWahKernel::reset()
{
    fL_.reset();
    fR_.reset();
    env_.v = 0;
    lfo_.reset();
    // A zero counter makes the very next frame design the filters, before they run on it.
    counter_ = 0;
    freq_ = 0;
}

void AutoWahKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const bool lfoMode = p(mode) > 0.5f;
    const float g = p(sens) / 100;
    const float fl = p(lo);
    // With Low at 1500 and High at 800 the top becomes 1800 Hz, so the sweep cannot run backwards.
    const float fh = p(hi) <= 1.2f * fl ? 1.2f * fl : p(hi); // the sweep spans at least a factor 1.2
    const float q = fh / fl;
    const float rs = p(res) / 100 * 0.92f;
    const float bg = 1.5f + 2 * rs; // band-pass make-up
    const double hz = p(rate);
    env_.set(3, p(rel), sr);
    const bool lowpass = p(type) > 0.5f;
    const float m = p(mix) / 100;
    for (int i = 0; i < frames; ++i) {
        const float e = env_.run(std::fabs((left[i] + right[i]) * 0.5f));
        const float v = lfo_.next(hz, sr, LFO::Shape::sine); // runs in both modes
        if (counter_ == 0) {
            // The sine is mapped from −1…1 to 0…1. The envelope is capped at 1: at Sensitivity 60
            // the sweep reaches High once e is about 0.139.
            const float t = lfoMode ? (v + 1) * 0.5f : std::min(1.0f, e * g * 12);
            // Equal steps of t are equal musical intervals: from 300 to 2700 Hz, t = 0.5 gives 900
            // Hz.
            freq_ = fl * std::pow(q, t);
            fL_.set(freq_, rs, sr);
            fR_.copyCoefficients(fL_);
        }
        // The count continues across blocks, so the redesign spacing does not depend on the block
        // size.
        counter_ = (counter_ + 1) % 8;
        const SVF::Out a = fL_.run(left[i]);
        const SVF::Out b = fR_.run(right[i]);
        const float wetL = lowpass ? a.low : a.band * bg;
        const float wetR = lowpass ? b.low : b.band * bg;
        left[i] += m * (wetL - left[i]);
        right[i] += m * (wetR - right[i]);
    }
}

} // namespace tx
