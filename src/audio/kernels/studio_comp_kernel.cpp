#include "audio/kernels/studio_comp_kernel.h"

#include "audio/kernels/env.h"
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/kalmora_fx.h"

#include <algorithm>
#include <cmath>

namespace tx {

FXSpec StudioCompKernel::effectDef()
{
    FXSpec s = fxRow("scmp", "Studio Compressor", "Dynamics");
    s.summary = QStringLiteral("Clean, precise VCA compression with soft knee and auto makeup");
    s.params = {
        FXParam::db(QStringLiteral("thr"), QStringLiteral("Threshold"), -60, 0, -18),
        FXParam::num(QStringLiteral("ratio"), QStringLiteral("Ratio"), 1, 20, 4, QStringLiteral(":1")),
        FXParam::ms(QStringLiteral("atk"), QStringLiteral("Attack"), 0.1f, 100, 10, true),
        FXParam::ms(QStringLiteral("rel"), QStringLiteral("Release"), 10, 2000, 150, true),
        FXParam::db(QStringLiteral("knee"), QStringLiteral("Knee"), 0, 24, 6),
        FXParam::db(QStringLiteral("makeup"), QStringLiteral("Makeup"), 0, 24, 0),
        FXParam::toggle(QStringLiteral("auto"), QStringLiteral("Auto Gain"), true),
        FXParam::pct(QStringLiteral("mix"), QStringLiteral("Mix"), 0, 100, 100),
    };
    s.presets = {
        {QStringLiteral("Vocal Leveler"), {-22, 3, 8, 120, 8, 0, 1, 100}},
        {QStringLiteral("Drum Bus Glue"), {-16, 4, 30, 100, 6, 0, 1, 100}},
        {QStringLiteral("Bass Squash"), {-24, 8, 3, 80, 4, 0, 1, 100}},
        {QStringLiteral("Parallel Crush"), {-35, 20, 0.5f, 60, 0, 0, 1, 35}},
        {QStringLiteral("Mix Bus 2:1"), {-12, 2, 30, 300, 12, 0, 1, 100}},
    };
    s.make = [](int count) { return std::make_unique<StudioCompKernel>(count); };
    return s;
}

float StudioCompKernel::curve(float x, float thr, float ratio, float knee)
{
    const float r = std::max(1.0f, ratio);
    const float d = x - thr;
    if (knee > 0.01f && knee / 2 >= std::fabs(d)) {
        const float u = d + knee / 2;
        return x + (1 / r - 1) * u * u / (2 * knee);
    }
    return d <= 0 ? x : thr + d / r;
}

float StudioCompKernel::autoMakeup(float thr, float ratio)
{
    return std::max(0.0f, thr * (1 - 1 / std::max(1.0f, ratio)) * -0.5f);
}

void StudioCompKernel::reset()
{
    gr_ = 0;
}

void StudioCompKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const float t = p(thr);
    const float r = p(ratio);
    const float k = p(knee);
    const float ca = Env::coef(p(atk), sr);
    const float cr = Env::coef(p(rel), sr);
    const float m = p(mix) / 100;
    // The automatic part adds to the manual make-up.
    const float mk = hvDbToGain(p(makeup) + (p(autoGain) > 0.5f ? autoMakeup(t, r) : 0));
    float r0 = 0;
    for (int i = 0; i < frames; ++i) {
        const float det = std::max(std::fabs(left[i]), std::fabs(right[i]));
        reportDetector(det);
        const float x = hvGainToDB(det);
        const float target = x - curve(x, t, r, k);
        // Attack governs growing reduction, release shrinking reduction.
        gr_ = target + (gr_ - target) * (gr_ < target ? ca : cr);
        r0 = std::max(r0, gr_);
        const float g = hvDbToGain(-gr_) * mk;
        // The make-up is part of the wet path: Mix blends dry with compressed and made up.
        left[i] += m * (left[i] * g - left[i]);
        right[i] += m * (right[i] * g - right[i]);
    }
    reportGR(r0);
}

} // namespace tx
