#include "audio/kernels/cobbel_tune_kernel.h"

#include "audio/kernels/fx_row.h"
#include "audio/kernels/fx_scales.h"

#include <algorithm>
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

void CobbelTuneKernel::allocate(double sampleRate, int)
{
    tracker_.prepare(sampleRate);
    shL_.holdDelay(float(sampleRate));
    shR_.holdDelay(float(sampleRate));
    dryL_ = DelayLine(int(shL_.latency()) + 8);
    dryR_ = DelayLine(int(shL_.latency()) + 8);
}

void CobbelTuneKernel::reset()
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

void CobbelTuneKernel::estimate()
{
    const double sr = sampleRate();
    if (!tracker_.isVoiced()) {
        targetRatio_ = 1 + (targetRatio_ - 1) * 0.5;
        alpha_ = std::exp(-1 / (sr * 0.03));
        return;
    }
    const double retuneMs = p(speed);
    const double humanize = p(human) / 100.0;
    const double amount = p(amt) / 100.0;
    const double midi = tracker_.midi();
    const double target = FXScales::snap(midi, int(std::round(p(key))), FXScales::scale(p(scale)));
    const double T = glide_.timeMs(target, retuneMs, humanize);
    alpha_ = std::exp(-1 / (sr * T * 0.001));
    targetRatio_ = std::exp2((target - midi) / 12 * amount);
    const float period = float(sr / tracker_.frequency());
    shL_.setPeriod(period, float(sr));
    shR_.setPeriod(period, float(sr));
}

void CobbelTuneKernel::process(float* left, float* right, int frames)
{
    if (frames <= 0)
        return;
    const float w = p(mix) / 100;
    // Whole samples, so that interpolation does not smooth the dry path; a read of d is d − 1
    // samples late.
    const int D = latencySamples() + 1;
    for (int i = 0; i < frames; ++i) {
        if (tracker_.feed((left[i] + right[i]) * 0.5f))
            estimate();
        ratio_ = targetRatio_ + (ratio_ - targetRatio_) * alpha_;
        const float r = float(ratio_);
        const float yl = shL_.run(left[i], r);
        const float yr = shR_.run(right[i], r);
        dryL_.write(left[i]);
        dryR_.write(right[i]);
        const float xl = dryL_.at(D), xr = dryR_.at(D);
        left[i] = xl + (yl - xl) * w;
        right[i] = xr + (yr - xr) * w;
    }
}

} // namespace tx
