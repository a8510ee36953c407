// "Brickwall Maximizer": the threshold drives the input up, a look-ahead window of about 1.5 ms
// finds the lowest gain that keeps every sample in it under the ceiling, and the gain is applied
// to the signal delayed by that window; a final clamp makes the ceiling absolute.
#pragma once

#include "audio/delay_line.h"
#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"

#include <memory>

namespace tx {

class MaximizerKernel : public FXKernel {
public:
    enum Param { thr, ceil, rel };
    static FXSpec effectDef();

    explicit MaximizerKernel(int paramCount);
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    // Look-ahead window in samples: max(8, ⌊sr · 0.0015⌋).
    int lookAhead() const { return look_; }
    // The sound leaves the look-ahead line one frame short of the window.
    int latencySamples() const override { return look_ - 1; }

private:
    DelayLine dl_, dr_;
    std::unique_ptr<float[]> ring_; // gain targets of the last look_ frames
    int pos_ = 0;
    int look_ = 64;
    float g_ = 1;
};

} // namespace tx
