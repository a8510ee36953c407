// "Vocal Isolator": bin by bin, what the two channels of a stereo mix have in common inside a vocal
// band is taken as the centre (the lead vocal) and leveled apart from the rest (the music).
// Acapella, karaoke, or a vocal raised or lowered in place. Delays the sound by one frame length.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "platform/dsp/stft.h"

#include <memory>

namespace tx {

class VocalIsolatorKernel : public FXKernel {
public:
    enum Param { str, lo, hi, voc, mus, out };
    static FXSpec effectDef();

    explicit VocalIsolatorKernel(int paramCount);
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;
    int latencySamples() const override { return stft_->latency(); }

    int bins() const { return stft_->bins(); }
    // Smoothed centre share of a bin, 0 … 1; render-thread state, read between blocks.
    float mask(int bin) const { return masks_[std::size_t(bin)]; }

private:
    // Transform points at 44.1 and 48 kHz; STFT::sizeForRate doubles them above 60 kHz.
    static constexpr int frameSize = 2048;

    void stereoFrame();

    std::unique_ptr<STFT> stft_;
    std::unique_ptr<float[]> masks_;
};

} // namespace tx
