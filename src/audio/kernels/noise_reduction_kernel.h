// "Noise Reduction": spectral gain on the short-time spectrum against a learned noise profile
// (while "Learn Noise" is on) or a self-adapting noise floor. Delays the sound by one frame length.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "platform/dsp/stft.h"

#include <array>
#include <memory>
#include <vector>

namespace tx {

class NoiseReductionKernel : public FXKernel {
public:
    enum Param { learn, red, sens, smooth, autoAdapt, out };
    static FXSpec effectDef();

    explicit NoiseReductionKernel(int paramCount);
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;
    int latencySamples() const override { return stft_->latency(); }
    // [bins, noise…] while a profile is learned.
    std::optional<std::vector<float>> saveState() const override;
    // Ignored unless it was saved at the current bin count.
    void loadState(const std::vector<float>& state) override;

    bool learned() const { return learned_; }
    int bins() const { return stft_->bins(); }
    float noise(int bin) const { return noise_[std::size_t(bin)]; }
    float gain(int channel, int bin) const { return gains_[std::size_t(channel)][std::size_t(bin)]; }

private:
    // Transform points at 44.1 and 48 kHz; STFT::sizeForRate doubles them above 60 kHz.
    static constexpr int frameSize = 1024;

    void allocateBins(int bins);
    void spectralStep(int channel, float* re, float* im);

    std::unique_ptr<STFT> stft_;
    std::unique_ptr<float[]> noise_, acc_, floorT_, raw_;
    std::array<std::unique_ptr<float[]>, 2> gains_;
    int learnFrames_ = 0;
    bool learning_ = false;
    bool learned_ = false;
    int adaptiveReady_ = 0;
};

} // namespace tx
