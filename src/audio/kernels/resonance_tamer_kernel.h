// "Vocal Resonance Tamer": in each short-time frame, bins that stand more than Sharpness above the
// local spectral average (a window of about a sixth of an octave) are cut dynamically, each bin
// with its own attack and release; "Listen to Removed" plays only what is cut. Delays the sound
// by one frame length.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "platform/dsp/stft.h"

#include <array>
#include <memory>

namespace tx {

class ResonanceTamerKernel : public FXKernel {
public:
    enum Param { depth, sharp, lo, hi, atk, rel, mix, delta };
    static FXSpec effectDef();

    explicit ResonanceTamerKernel(int paramCount);
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;
    int latencySamples() const override { return stft_->latency(); }

    int bins() const { return stft_->bins(); }
    // Smoothed linear gain of a bin for channel 0 or 1; render-thread state, read between blocks.
    float gain(int channel, int bin) const { return gains_[std::size_t(channel)][std::size_t(bin)]; }

private:
    // Transform points at 44.1 and 48 kHz; STFT::sizeForRate doubles them above 60 kHz.
    static constexpr int frameSize = 1024;

    void allocateBins(int bins);
    void channelFrame(int channel, float* re, float* im);

    std::unique_ptr<STFT> stft_;
    std::unique_ptr<float[]> logm_; // the frame's level per bin, dB
    std::unique_ptr<float[]> prefix_; // running sums of logm_, bins + 1 entries
    std::array<std::unique_ptr<float[]>, 2> gains_;
    float frameGR_ = 0; // largest cut in dB since the last report
};

} // namespace tx
