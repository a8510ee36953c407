#include "audio/kernels/imager_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/kalmora_fx.h"

#include <algorithm>

namespace tx {

FXSpec ImagerKernel::effectDef()
{
    FXSpec s = fxRow("imgr", "Stereo Imager", "Space & Width");
    s.summary = QStringLiteral("Widen or narrow the stereo image, with mono-safe low end");
    s.params = {
        FXParam::pct(QStringLiteral("width"), QStringLiteral("Width"), 0, 200, 100),
        FXParam::hz(QStringLiteral("mono"), QStringLiteral("Mono Bass"), 20, 300, 120),
        FXParam::db(QStringLiteral("out"), QStringLiteral("Output"), -12, 12, 0),
    };
    s.presets = {
        {QStringLiteral("Wide Master"), {130, 120, 0}},
        {QStringLiteral("Super Wide"), {175, 150, -1}},
        {QStringLiteral("Mono Check"), {0, 20, 0}},
        {QStringLiteral("Tight Low End"), {100, 200, 0}},
    };
    s.make = [](int count) { return std::make_unique<ImagerKernel>(count); };
    return s;
}

void ImagerKernel::allocate(double, int)
{
    lastF_ = -1;
}

void ImagerKernel::reset()
{
    hp_.reset();
}

void ImagerKernel::process(float* left, float* right, int frames)
{
    const float f = p(mono);
    if (f != lastF_) {
        lastF_ = f;
        hp_.set(BQ::Kind::highpass, std::max(20.0f, f), 0.7, 0, sampleRate());
    }
    const float w = p(width) / 100;
    const float o = hvDbToGain(p(out));
    const bool filterSide = f > 20; // at exactly 20 Hz the side signal passes unfiltered
    for (int i = 0; i < frames; ++i) {
        float s = (left[i] - right[i]) * 0.5f * w;
        if (filterSide)
            s = hp_.run(s);
        const float m = (left[i] + right[i]) * 0.5f;
        left[i] = (m + s) * o;
        right[i] = (m - s) * o;
    }
}

} // namespace tx
