// Runs one catalogue effect: owns its kernel, pushes the effect's parameter values into it
// (setParameters, on the building thread) and feeds it the sound in stereo blocks of at most
// `block` frames (process, on the render thread). Mono sound is run through a scratch second
// channel and the two outputs are averaged.
#pragma once

#include "audio/audio_processor.h"
#include "audio/fx_effect_def.h"

#include <memory>
#include <vector>

namespace tx {

class FXKernel;

class HVProcessor : public AudioProcessor {
public:
    static constexpr int block = 4096;

    HVProcessor(const FXSpec& effectDef, double sr);
    ~HVProcessor() override;

    // Values held to their ranges by FXParams::kernelValue (defaults for missing keys and for values
    // that are not numbers) into the kernel; only changed slots are written and reported with the
    // kernel's setParameters.
    void setParameters(const AudioFX& fx) override;
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* const* buffers, int channels, int frames) override;
    // The kernel's, at the values last applied.
    int latencySamples() const override;

    const std::shared_ptr<FXKernel>& kernel() const { return kernel_; }
    const FXSpec& effectDef() const { return spec_; }

private:
    FXSpec spec_;
    std::shared_ptr<FXKernel> kernel_;
    std::vector<float> mono_;
    std::vector<float> applied_;
};

} // namespace tx
