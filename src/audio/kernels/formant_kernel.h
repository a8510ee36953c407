// "Formant Shifter": moves the spectral envelope of a voice without moving its harmonics. On each
// hop of a short-time transform (1024 points, 2048 above 60 kHz) the log magnitude is box-smoothed
// over about ±250 Hz into an envelope, and every bin is scaled by the envelope read at k / ratio
// over the envelope at k. Delays the sound by the transform size.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "platform/dsp/stft.h"

#include <memory>

namespace tx {

class FormantKernel : public FXKernel {
public:
    enum Param { shift, mix, out };
    static FXSpec effectDef();

    explicit FormantKernel(int paramCount);
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;
    int latencySamples() const override { return stft_->latency(); }

    int transformSize() const { return stft_->size(); }

private:
    // Transform points at 44.1 and 48 kHz; STFT::sizeForRate doubles them above 60 kHz.
    static constexpr int frameSize = 1024;

    void allocateBins(int bins);
    // One channel's packed spectrum (re[0] DC, im[0] Nyquist), render thread.
    void spectralStep(float* re, float* im);

    std::unique_ptr<STFT> stft_;
    std::unique_ptr<float[]> logm_; // log magnitude per bin, nepers
    std::unique_ptr<float[]> env_; // smoothed log magnitude per bin
    std::unique_ptr<float[]> prefix_; // running sums of logm_, bins + 1 entries
};

} // namespace tx
