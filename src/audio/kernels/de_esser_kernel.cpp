#include "audio/kernels/de_esser_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/kalmora_fx.h"

#include <cmath>

namespace tx {

FXSpec DeEsserKernel::effectDef()
{
    FXSpec s = fxRow("dess", "De-Esser", "Vocal");
    s.summary = QStringLiteral("Tames harsh S and T sounds in vocals");
    s.params = {
        FXParam::hz(QStringLiteral("freq"), QStringLiteral("Frequency"), 3000, 12000, 6500),
        FXParam::db(QStringLiteral("thr"), QStringLiteral("Threshold"), -60, 0, -30),
        FXParam::db(QStringLiteral("range"), QStringLiteral("Range"), 0, 24, 10),
        FXParam::toggle(QStringLiteral("listen"), QStringLiteral("Listen"), false),
    };
    s.presets = {
        {QStringLiteral("Male Vocal"), {5500, -30, 8, 0}},
        {QStringLiteral("Female Vocal"), {7500, -32, 10, 0}},
        {QStringLiteral("Heavy"), {6500, -40, 18, 0}},
    };
    s.make = [](int count) { return std::make_unique<DeEsserKernel>(count); };
    return s;
}

void DeEsserKernel::allocate(double sampleRate, int)
{
    env_.set(1, 60, sampleRate);
    sm_.set(1, 30, sampleRate);
    lastF_ = -1;
}

void DeEsserKernel::reset()
{
    bp_.reset();
    hpL_.reset();
    hpR_.reset();
    env_.v = 0;
    sm_.v = 0;
}

void DeEsserKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    if (p(freq) != lastF_) {
        lastF_ = p(freq);
        bp_.set(BQ::Kind::bandpass, lastF_, 1.4, 0, sr);
        hpL_.set(BQ::Kind::highpass, 0.75 * lastF_, 0.7, 0, sr);
        hpR_ = hpL_;
    }
    const float t = p(thr);
    const float R = p(range);
    const bool listening = p(listen) > 0.5f;
    for (int i = 0; i < frames; ++i) {
        const float s = bp_.run((left[i] + right[i]) * 0.5f);
        const float d = hvGainToDB(env_.run(std::fabs(s)));
        const float gr = sm_.run(clampf((d - t) * 0.7f, 0, R));
        reportGR(gr);
        if (listening) {
            left[i] = right[i] = s;
            continue;
        }
        const float g = hvDbToGain(-gr);
        const float hl = hpL_.run(left[i]);
        left[i] = hl * g + (left[i] - hl);
        const float hr = hpR_.run(right[i]);
        right[i] = hr * g + (right[i] - hr);
    }
}

} // namespace tx
