#include "audio/kernels/cobbel_tune_kernel.h"

#include "audio/kernels/fx_scales.h"
#include "audio/kernels/kalmora_fx.h"

#include <algorithm>
#include <cmath>

namespace tx {

FXSpec CobbelTuneKernel::effectDef()
{
    FXSpec s = fxRow("cbtn", "Cobbel Tune", "Vocal");
    s.summary
        = QStringLiteral("Real-time pitch correction — from natural polish to the hard-tuned robot sound");
    s.params = {
        FXParam::choice(QStringLiteral("key"), QStringLiteral("Key"), KalmoraFX::keys(), 0),
        FXParam::choice(QStringLiteral("scale"), QStringLiteral("Scale"), FXScales::names(), 2),
        FXParam::ms(QStringLiteral("speed"), QStringLiteral("Retune Speed"), 0, 400, 20, false),
        FXParam::pct(QStringLiteral("human"), QStringLiteral("Humanize"), 30),
        FXParam::pct(QStringLiteral("amt"), QStringLiteral("Amount"), 100),
        FXParam::pct(QStringLiteral("mix"), QStringLiteral("Mix"), 100),
    };
    s.presets = {
        {QStringLiteral("Hard Tune (Robot)"), {0, 2, 0, 0, 100, 100}},
        {QStringLiteral("Trap Lead"), {0, 2, 5, 10, 100, 100}},
        {QStringLiteral("Natural Pop"), {0, 1, 40, 50, 100, 100}},
        {QStringLiteral("R&B Smooth"), {0, 2, 25, 40, 90, 100}},
        {QStringLiteral("Subtle Polish"), {0, 1, 80, 70, 60, 100}},
        {QStringLiteral("Chromatic Safety Net"), {0, 0, 60, 60, 70, 100}},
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
