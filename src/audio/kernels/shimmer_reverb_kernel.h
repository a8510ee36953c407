// "Shimmer Reverb": an eight-line reverb whose tail is pitch-shifted and fed back into itself.
// The shifted feedback is high-passed at 150 Hz first: without it the octave loop's gain exceeds
// one at low frequencies and the tail grows without bound.
#pragma once

#include "audio/delay_line.h"
#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"
#include "audio/kernels/fdn8.h"
#include "audio/kernels/grain_shifter.h"

#include <QStringList>

namespace tx {

class ShimmerReverbKernel : public FXKernel {
public:
    enum Param { size, decay, shim, interval, tone, pre, mix };
    static const QStringList& intervals();
    static FXSpec effectDef();

    explicit ShimmerReverbKernel(int paramCount);
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    // How many samples each shifter has run (for checking which shifters are in use).
    long shifterRuns(int which) const { return which == 0 ? runs1_ : runs2_; }

private:
    FDN8 fdn_;
    GrainShifter sh1_ {4096}, sh2_ {4096};
    DelayLine pre_;
    BQ feedbackHP_; // 150 Hz, q 0.7, before the shifters
    float shim_ = 0; // shimmer signal fed back into the reverb
    float lastSize_ = -1, lastTone_ = -1, lastDecay_ = -1;
    long runs1_ = 0, runs2_ = 0;
};

} // namespace tx
