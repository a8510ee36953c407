/*
 * Drives the input into a clipper running at twice the sample rate and blends the result with an
 * equally late copy of the input. prepare designs the filters and then clears their memories and
 * the dry lines through reset. process gives each channel its own Oversampler, which calls shape
 * twice per input sample, and its own dry line.
 */
#include "audio/kernels/soft_clipper_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <algorithm>
#include <cmath>

namespace tx {

FXSpec SoftClipperKernel::effectDef()
{
    FXSpec s = fxRow("sclp", "Soft Clipper", "Dynamics");
    s.summary = QStringLiteral("Oversampled clipper — louder drums and masters without pumping");
    s.params = {
        FXParams::db("drive", "Drive", 0, 24, 3),
        FXParams::db("ceil", "Ceiling", -12, 0, -0.3f),
        FXParams::pct("soft", "Softness", 0, 100, 50),
        FXParams::pct("mix", "Mix", 0, 100, 100),
        FXParams::db("out", "Output", -12, 12, 0),
    };
    s.presets = {
        fxPreset("Transparent Loud", {{"drive", 3}, {"ceil", -0.3f}, {"soft", 60}, {"mix", 100}, {"out", 0}}),
        fxPreset("Drum Crush", {{"drive", 9}, {"ceil", -1}, {"soft", 30}, {"mix", 100}, {"out", -2}}),
        fxPreset("808 Punch", {{"drive", 6}, {"ceil", -0.5f}, {"soft", 40}, {"mix", 100}, {"out", -1}}),
        fxPreset("Hard Clip Master", {{"drive", 4}, {"ceil", -0.1f}, {"soft", 0}, {"mix", 100}, {"out", 0}}),
    };
    s.make = [](int count) { return std::make_unique<SoftClipperKernel>(count); };
    return s;
}

float SoftClipperKernel::shape(float x, float ceiling, float softness)
{
    // Up to k the signal passes unchanged; above it tanh, whose slope at 0 is 1, carries on
    // without a corner and approaches the ceiling. With ceiling 1 and softness 0.5, k is 0.65, q
    // is 0.35 and an input of 1 gives 0.65 + 0.35 × tanh(1) ≈ 0.92.
    const float k = (1 - 0.7f * softness) * ceiling;
    const float a = std::fabs(x);
    if (a <= k)
        return x;
    const float q = ceiling - k;
    const float y = q > 1e-6f ? k + q * std::tanh((a - k) / q) : ceiling; // hard clip at Softness 0
    return std::copysign(y, x);
}

// The factor 2 on the input makes up for the stuffed zero, which halves the average level. The
// real sample must go first and the zero second, since the four filters carry their memory from
// one pass to the next.
float SoftClipperKernel::Oversampler::run(float x, float ceiling, float softness)
{
    // Zero-stuffing to twice the rate: the stuffed zero's result is dropped, but it still advances
    // the filters.
    const float z = dn2.run(dn.run(shape(up2.run(up.run(2 * x)), ceiling, softness)));
    dn2.run(dn.run(shape(up2.run(up.run(0)), ceiling, softness)));
    return z;
}

void SoftClipperKernel::Oversampler::design(double sr)
{
    // Corner 0.45 × the stream rate; Q 0.54 and 1.31 together are close to a fourth-order
    // Butterworth. The filter memories are kept.
    up.set(BQ::Kind::lowpass, 0.45 * sr, 0.54, 0, 2 * sr);
    up2.set(BQ::Kind::lowpass, 0.45 * sr, 1.31, 0, 2 * sr);
    dn.copyCoefficients(up);
    dn2.copyCoefficients(up2);
}

void SoftClipperKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    osL_.design(sampleRate);
    osR_.design(sampleRate);
    reset();
}

void SoftClipperKernel::reset()
{
    for (Oversampler* os : {&osL_, &osR_})
        for (BQ* f : {&os->up, &os->up2, &os->dn, &os->dn2})
            f->reset();
    dryL_.clear();
    dryR_.clear();
}

void SoftClipperKernel::process(float* left, float* right, int frames)
{
    const float D = dbToGainIn<float>(p(drive));
    const float c = dbToGainIn<float>(p(ceil));
    const float sigma = p(soft) / 100;
    const float w = p(mix) / 100;
    const float o = dbToGainIn<float>(p(out));
    float r0 = 0;
    for (int i = 0; i < frames; ++i) {
        const float xl = left[i] * D;
        const float xr = right[i] * D;
        const float zl = osL_.run(xl, c, sigma);
        const float zr = osR_.run(xr, c, sigma);
        // The dry path takes the input before the drive, so Mix at 0 % gives the plain input two
        // samples late, scaled by Output alone.
        dryL_.write(left[i]);
        dryR_.write(right[i]);
        const float dl = dryL_.at(filterDelay + 1); // a read of d is d − 1 samples late
        const float dr = dryR_.at(filterDelay + 1);
        left[i] = (zl * w + dl * (1 - w)) * o;
        right[i] = (zr * w + dr * (1 - w)) * o;
        const float peak = std::max(std::fabs(xl), std::fabs(xr));
        // A driven peak of 2 against a ceiling of 1 counts as about 6 dB; the knee's rounding
        // below the ceiling does not count.
        if (peak > c)
            r0 = std::max(r0, gainToDBIn<float>(peak / c));
    }
    reportGR(r0);
}

} // namespace tx
