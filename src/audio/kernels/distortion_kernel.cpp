#include "audio/kernels/distortion_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/kalmora_fx.h"

#include <algorithm>
#include <cmath>

namespace tx {

const QStringList& DistortionKernel::modes()
{
    static const QStringList m {QStringLiteral("Soft"), QStringLiteral("Hard"), QStringLiteral("Fold"),
        QStringLiteral("Asym"), QStringLiteral("Sine"), QStringLiteral("Crush")};
    return m;
}

FXSpec DistortionKernel::effectDef()
{
    FXSpec s = fxRow("dist", "Multi-Mode Distortion", "Color & Air");
    s.summary = QStringLiteral("Six distortion shapes from warm overdrive to wavefolding and bit crush");
    s.params = {
        FXParam::choice(QStringLiteral("mode"), QStringLiteral("Mode"), modes(), 0),
        FXParam::db(QStringLiteral("drive"), QStringLiteral("Drive"), 0, 48, 18),
        FXParam::hz(QStringLiteral("tone"), QStringLiteral("Tone"), 500, 18000, 7000),
        FXParam::db(QStringLiteral("out"), QStringLiteral("Output"), -36, 12, -8),
        FXParam::pct(QStringLiteral("mix"), QStringLiteral("Mix"), 0, 100, 100),
    };
    s.presets = {
        {QStringLiteral("Warm Overdrive"), {0, 12, 8000, -6, 100}},
        {QStringLiteral("Hard Clip Bass"), {1, 20, 5000, -10, 70}},
        {QStringLiteral("Wavefolder"), {2, 24, 9000, -6, 100}},
        {QStringLiteral("Tube Asym"), {3, 16, 7000, -6, 100}},
        {QStringLiteral("Sine Shaper"), {4, 18, 10000, -4, 80}},
        {QStringLiteral("Bit Crush"), {5, 10, 12000, -4, 100}},
    };
    s.make = [](int count) { return std::make_unique<DistortionKernel>(count); };
    return s;
}

float DistortionKernel::shape(int m, float x)
{
    switch (m) {
    case hard:
        return clampf(x, -1, 1);
    case fold: {
        // Triangle fold of period 4: 0 at 0, ±1 at ±1, back to 0 at ±2.
        float t = std::fmod(x + 1, 4.0f);
        if (t < 0)
            t += 4;
        return 1 - std::fabs(t - 2);
    }
    case asym:
        return x >= 0 ? std::tanh(1.2f * x) : 0.8f * std::tanh(0.6f * x);
    case sine:
        return std::sin(x * 3.1415925f * 0.5f);
    case crush:
        return std::round(clampf(x, -1, 1) * 7) / 7; // 15 levels
    default:
        return std::tanh(x);
    }
}

void DistortionKernel::allocate(double sampleRate, int)
{
    dcL_.set(BQ::Kind::highpass, 12, 0.7, 0, sampleRate);
    dcR_ = dcL_;
    lastTone_ = -1;
}

void DistortionKernel::reset()
{
    for (BQ* f : {&lpL_, &lpR_, &dcL_, &dcR_})
        f->reset();
}

void DistortionKernel::process(float* left, float* right, int frames)
{
    const int m = std::clamp(int(std::round(p(mode))), 0, 5);
    const float dr = hvDbToGain(p(drive));
    const float o = hvDbToGain(p(out));
    const float w = p(mix) / 100;
    if (p(tone) != lastTone_) {
        lastTone_ = p(tone);
        lpL_.set(BQ::Kind::lowpass, lastTone_, 0.7, 0, sampleRate());
        lpR_ = lpL_;
    }
    for (int i = 0; i < frames; ++i) {
        const float yl = dcL_.run(lpL_.run(shape(m, left[i] * dr)));
        const float yr = dcR_.run(lpR_.run(shape(m, right[i] * dr)));
        left[i] += w * (yl * o - left[i]);
        right[i] += w * (yr * o - right[i]);
    }
}

} // namespace tx
