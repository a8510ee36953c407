// Spectral noise reduction on a streaming short-time Fourier transform: 1024-point frames, hop
// 256, Hann analysis and synthesis windows, a per-bin gain from a noise floor learnt in the first
// 12 hops and tracked afterwards. The output is the input delayed by 1024 samples.
#pragma once

#include "audio/audio_processor.h"
#include "platform/dsp/real_fft.h"

#include <memory>
#include <vector>

namespace tx {

class DenoiseProcessor : public AudioProcessor {
public:
    static constexpr int log2n = 10;
    static constexpr int n = 1 << log2n; // transform size
    static constexpr int hop = 256;

    DenoiseProcessor(double sr, int channels);
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* const* buffers, int channels, int frames, const AudioFX& fx) override;

private:
    struct Channel {
        std::vector<float> inBuf, outAcc, outQ;
        std::vector<float> noise, power, slow, gainPrev;
    };
    void runHop(Channel& ch, float floor, float k, float sm, float rise);

    double sr_;
    std::unique_ptr<RealFFT> setup_; // null or invalid: the processor passes sound through
    std::vector<float> window_;
    std::vector<Channel> channels_;
    std::vector<float> re_, im_, frame_;
    int fill_ = 0;
    int started_ = 0;
};

} // namespace tx
