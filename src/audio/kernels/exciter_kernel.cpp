#include "audio/kernels/exciter_kernel.h"

#include "audio/kernels/kalmora_fx.h"

#include <cmath>

namespace tx {

FXSpec ExciterKernel::effectDef()
{
    FXSpec s = fxRow("exct", "Air Exciter", "Color & Air");
    s.summary = QStringLiteral("Generates fresh high harmonics for presence and sparkle");
    s.params = {
        FXParam::hz(QStringLiteral("freq"), QStringLiteral("Frequency"), 1000, 10000, 3000),
        FXParam::pct(QStringLiteral("drive"), QStringLiteral("Drive"), 0, 100, 50),
        FXParam::pct(QStringLiteral("mix"), QStringLiteral("Mix"), 0, 100, 30),
        FXParam::pct(QStringLiteral("even"), QStringLiteral("Even/Odd"), 0, 100, 50),
    };
    s.presets = {
        {QStringLiteral("Vocal Presence"), {3500, 45, 35, 60}},
        {QStringLiteral("Air & Sheen"), {8000, 40, 30, 50}},
        {QStringLiteral("Guitar Bite"), {2200, 70, 40, 30}},
        {QStringLiteral("Master Polish"), {5000, 30, 18, 55}},
    };
    s.make = [](int count) { return std::make_unique<ExciterKernel>(count); };
    return s;
}

void ExciterKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    if (changed(p(freq))) {
        aL_.set(BQ::Kind::highpass, p(freq), 0.7071, 0, sr);
        aR_ = aL_;
        bL_.set(BQ::Kind::highpass, 0.8 * p(freq), 0.7071, 0, sr);
        bR_ = bL_;
        for (BQ* f : {&aL_, &aR_, &bL_, &bR_})
            f->reset();
    }
    const float d = 1 + 0.25f * p(drive); // 1 to 26
    const float a = p(mix) / 100 * 0.8f;
    const float e = p(even) / 100;
    auto excite = [&](float x, BQ& hp1, BQ& hp2) {
        const float t = std::tanh(d * hp1.run(x));
        return x + hp2.run(std::fabs(t) * e + t * (1 - e)) * a;
    };
    for (int i = 0; i < frames; ++i) {
        left[i] = excite(left[i], aL_, bL_);
        right[i] = excite(right[i], aR_, bR_);
    }
}

} // namespace tx
