/*
 * Compares a fast and a slow envelope of the high-passed mono sum and, while hold_ counts down
 * after a hit, subtracts part of the high band from the delayed sound. Detection works on the
 * incoming frame and reduction on the frame read from dL_ and dR_, so the gain starts to fall
 * before the click comes out. prepare sizes the delay from look_ and sets lastF_ to −1, which
 * makes the next process design the filters.
 */
#include "audio/kernels/mouth_click_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"
#include "audio/kernels/smooth_toward.h"

#include <cmath>

namespace tx {

FXSpec MouthClickKernel::effectDef()
{
    FXSpec s = fxRow("mclk", "Mouth Click Remover", "Vocal Clean-Up");
    s.summary = QStringLiteral("Removes lip smacks, tongue clicks and saliva ticks");
    s.params = {
        FXParams::pct("sens", "Sensitivity", 50),
        FXParams::hz("freq", "Frequency", 2000, 8000, 3500),
        FXParams::db("red", "Reduction", 0, 40, 24),
        FXParams::ms("len", "Click Length", 1, 10, 3, false),
    };
    s.presets = {
        fxPreset("Standard", {{"sens", 50}, {"freq", 3500}, {"red", 24}, {"len", 3}}),
        fxPreset("Heavy Clicks", {{"sens", 75}, {"freq", 3000}, {"red", 30}, {"len", 5}}),
        fxPreset("Gentle", {{"sens", 35}, {"freq", 4000}, {"red", 15}, {"len", 2}}),
        fxPreset("Voice-Over", {{"sens", 60}, {"freq", 3500}, {"red", 28}, {"len", 3}}),
    };
    s.make = [](int count) { return std::make_unique<MouthClickKernel>(count); };
    return s;
}

void MouthClickKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    look_ = float(0.002 * sampleRate);
    dL_ = DelayLine(int(look_) + 8);
    dR_ = DelayLine(int(look_) + 8);
    fast_.set(0.05, 1, sampleRate);
    slow_.set(10, 60, sampleRate);
    lastF_ = -1;
    reset();
}

void MouthClickKernel::reset()
{
    dL_.clear();
    dR_.clear();
    for (BQ* f : {&det1_, &det2_, &hpL_, &hpR_})
        f->reset();
    fast_.v = slow_.v = 0;
    hold_ = 0;
    g_ = 1;
}

// At 44.1 kHz look_ is 88.2, so the result is 87. The capacity bounds it as well, because before
// prepare the lines are built with 8 while look_ is already 96.
int MouthClickKernel::latencySamples() const
{
    // A fractional look-ahead spreads an impulse over two frames; the nearer one is reported.
    const float read = std::fmin(float(dL_.capacity()), std::fmax(1.0f, look_));
    return int(std::lround(read - 1));
}

void MouthClickKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    if (p(freq) != lastF_) {
        lastF_ = p(freq);
        det1_.set(BQ::Kind::highpass, lastF_, 0.7071, 0, sr);
        det2_ = det1_;
        hpL_.set(BQ::Kind::highpass, 0.7 * lastF_, 0.6, 0, sr);
        hpR_ = hpL_;
    }
    const float R = dbToGainIn<float>(-p(red));
    const int n = int(p(len) * 0.001 * sr);
    const float ca = Env::coef(0.15, sr);
    const float cr = Env::coef(3, sr);
    const float K = 6 - 4.5f * p(sens) / 100; // fast-to-slow ratio of a click: 6 … 1.5
    // At 48 kHz and a 3 ms click length this is 96 + 144 = 240 frames.
    const int holdFrames = int(look_) + n; // covers the look-ahead and the click
    float minG = 1;
    for (int i = 0; i < frames; ++i) {
        const float m = (left[i] + right[i]) * 0.5f;
        const float x = std::fabs(det2_.run(det1_.run(m)));
        const float f = fast_.run(x);
        const float s = slow_.run(x);
        // The absolute floor keeps near-silence, where s is almost 0, from counting as a click. A
        // new hit restarts the hold instead of adding to it.
        if (f > 0.002f && f > s * K)
            hold_ = holdFrames;
        float t = 1;
        if (hold_ >= 1) {
            --hold_;
            t = R;
        }
        smoothToward(g_, t, ca, cr);
        dL_.write(left[i]);
        dR_.write(right[i]);
        const float dl = dL_.read(look_);
        const float dr = dR_.read(look_);
        // At g_ = 1 the delayed sample passes unchanged; well above the cutoff, about g_ times the
        // band is left. The filter runs at g_ = 1 too, so its state is current when a reduction
        // begins.
        left[i] = dl - (1 - g_) * hpL_.run(dl);
        right[i] = dr - (1 - g_) * hpR_.run(dr);
        minG = std::min(minG, g_);
    }
    reportGR(-gainToDBIn<float>(minG));
}

} // namespace tx
