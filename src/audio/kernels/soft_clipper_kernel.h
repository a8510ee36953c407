// "Soft Clipper": drive into a twice-oversampled clipper whose soft knee starts below the ceiling,
// blended with the dry signal, delayed by the oversampling filters' delay, and scaled by the output
// gain. The GR meter shows how far the driven input peaked above the ceiling.
#pragma once

#include "audio/delay_line.h"
#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"

namespace tx {

class SoftClipperKernel : public FXKernel {
public:
    enum Param { drive, ceil, soft, mix, out };
    static FXSpec effectDef();

    // x clipped to the linear ceiling c; softness 0 … 1 moves the knee from c down to 0.3 c.
    static float shape(float x, float ceiling, float softness);

    explicit SoftClipperKernel(int paramCount)
        : FXKernel(paramCount)
        , dryL_(8)
        , dryR_(8)
    {
    }
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;
    // The oversampling filters' delay, measured on an impulse: the same at every rate.
    int latencySamples() const override { return filterDelay; }

private:
    // Two biquad sections make a fourth-order low-pass just below the stream's Nyquist frequency,
    // running at twice the stream rate.
    struct Oversampler {
        BQ up, up2, dn, dn2;
        void design(double sr);
        float run(float x, float ceiling, float softness);
    };
    static constexpr int filterDelay = 2;

    Oversampler osL_, osR_;
    DelayLine dryL_, dryR_; // the dry path, as late as the clipper's
};

} // namespace tx
