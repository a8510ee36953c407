#include "audio/kernels/phaser_kernel.h"

#include "audio/kernels/kalmora_fx.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tx {

const QStringList& PhaserKernel::stageNames()
{
    static const QStringList s {QStringLiteral("4 Stages"), QStringLiteral("6 Stages"),
        QStringLiteral("8 Stages"), QStringLiteral("12 Stages")};
    return s;
}

FXSpec PhaserKernel::effectDef()
{
    FXSpec s = fxRow("phsr", "Phaser", "Modulation");
    s.summary = QStringLiteral("Classic swooshing phase shifter — 4 to 12 stages");
    s.params = {
        FXParam::hz(QStringLiteral("rate"), QStringLiteral("Rate"), 0.02f, 10, 0.4f),
        FXParam::pct(QStringLiteral("depth"), QStringLiteral("Depth"), 70),
        FXParam::choice(QStringLiteral("stages"), QStringLiteral("Stages"), stageNames(), 1),
        FXParam::hz(QStringLiteral("center"), QStringLiteral("Center"), 200, 4000, 900),
        FXParam::pct(QStringLiteral("fb"), QStringLiteral("Feedback"), 40),
        FXParam::num(QStringLiteral("st"), QStringLiteral("Stereo"), 0, 180, 90, QStringLiteral("°")),
        FXParam::pct(QStringLiteral("mix"), QStringLiteral("Mix"), 50),
    };
    s.presets = {
        {QStringLiteral("Classic 70s"), {0.4f, 70, 0, 900, 40, 90, 50}},
        {QStringLiteral("Deep 12-Stage"), {0.2f, 80, 3, 700, 60, 120, 60}},
        {QStringLiteral("Fast Wobble"), {3, 50, 1, 1200, 30, 45, 45}},
        {QStringLiteral("Keys Swirl"), {0.6f, 60, 2, 1000, 50, 90, 50}},
    };
    s.make = [](int count) { return std::make_unique<PhaserKernel>(count); };
    return s;
}

void PhaserKernel::reset()
{
    for (auto* chain : {&apL_, &apR_})
        for (AP1& a : *chain)
            a.s = 0;
    lfo_.reset();
    fbL_ = fbR_ = 0;
    counter_ = 0;
    aL_ = aR_ = 0;
}

void PhaserKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const double hz = p(rate);
    const float d = p(depth) / 100;
    const int n = stageCounts[std::size_t(std::clamp(int(std::round(p(stages))), 0, 3))];
    const float fc = p(center);
    const float g = p(fb) / 100 * 0.9f;
    const double so = p(st) / 360.0;
    const float m = p(mix) / 100;
    const float dry = 1 - 0.5f * m;
    const float srf = float(sr);
    const float fmax = srf * 0.45f;
    // All-pass coefficient of a sweep position s in [−1, 1]: up to two octaves either side of fc.
    auto coef = [&](double s) {
        const float f = std::min(fc * std::exp2(2 * d * float(s)), fmax);
        const float t = std::tan(3.1415925f * f / srf);
        return (t - 1) / (t + 1);
    };
    for (int i = 0; i < frames; ++i) {
        if (counter_ == 0) {
            const double ph = lfo_.phase;
            aL_ = coef(std::sin(2 * std::numbers::pi * ph));
            aR_ = coef(std::sin(2 * std::numbers::pi * (ph + so)));
        }
        lfo_.next(hz, sr, LFO::Shape::sine);
        counter_ = (counter_ + 1) % 8;
        float xL = left[i] + fbL_ * g;
        float xR = right[i] + fbR_ * g;
        for (int k = 0; k < n; ++k) {
            apL_[std::size_t(k)].a = aL_;
            xL = apL_[std::size_t(k)].run(xL);
            apR_[std::size_t(k)].a = aR_;
            xR = apR_[std::size_t(k)].run(xR);
        }
        fbL_ = xL;
        fbR_ = xR;
        left[i] = m * 0.5f * xL + dry * left[i];
        right[i] = m * 0.5f * xR + dry * right[i];
    }
}

} // namespace tx
