// "Multi-Mode Distortion": one of six wave shapers after the drive gain, then a tone low-pass and a
// 12 Hz DC blocker, blended with the dry signal.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"

#include <QStringList>

namespace tx {

class DistortionKernel : public FXKernel {
public:
    enum Param { mode, drive, tone, out, mix };
    enum Mode { soft, hard, fold, asym, sine, crush };
    static const QStringList& modes();
    static FXSpec effectDef();

    // The shaped sample for mode m; any value outside the list shapes as Soft.
    static float shape(int m, float x);

    using FXKernel::FXKernel;
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

private:
    BQ lpL_, lpR_; // tone
    BQ dcL_, dcR_; // DC blocker
    float lastTone_ = -1;
};

} // namespace tx
