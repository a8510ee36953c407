// The shape shared by the air exciter, tape saturator and tube drive: two filter stages per
// channel around a waveshaper, and the parameter value the filters were last designed for.
#pragma once

#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"

namespace tx {

class StereoShaperKernel : public FXKernel {
public:
    // `sentinel` is a value no controlling parameter can take: the first block after prepare
    // designs the filters.
    StereoShaperKernel(int paramCount, float sentinel)
        : FXKernel(paramCount)
        , last_(sentinel)
        , sentinel_(sentinel)
    {
    }

    // The filters are designed for the new rate at the next block.
    void prepare(double sampleRate, int maxFrames) override
    {
        last_ = sentinel_;
        FXKernel::prepare(sampleRate, maxFrames);
    }
    void reset() override
    {
        for (BQ* f : {&aL_, &aR_, &bL_, &bR_})
            f->reset();
    }

protected:
    // True, with the value taken, when v differs from the value the filters were designed for.
    bool changed(float v)
    {
        if (v == last_)
            return false;
        last_ = v;
        return true;
    }

    BQ aL_, aR_; // first stage per channel
    BQ bL_, bR_; // second stage per channel

private:
    float last_;
    float sentinel_;
};

} // namespace tx
