// Spectral noise reduction on a streaming short-time Fourier transform (one STFT per channel):
// 1024-point frames, hop 256, Hann analysis and synthesis windows whose overlap-add is unity
// gain, a per-bin gain from a noise floor learnt in the first 12 hops and tracked afterwards.
// The output is the input delayed by 1024 samples; what the gains keep comes out at its level.
#pragma once

#include "audio/audio_processor.h"
#include "audio/processor_math.h"
#include "platform/dsp/stft.h"

#include <memory>
#include <vector>

namespace tx {

class DenoiseProcessor : public AudioProcessor {
public:
    static constexpr int n = 1024; // transform size
    static constexpr int hop = n / 4;

    DenoiseProcessor(double sr, int channels);
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void setParameters(const AudioFX& fx) override;
    void process(float* const* buffers, int channels, int frames) override;
    // The transform's delay, which exports compensate.
    int latencySamples() const override { return n; }

private:
    struct Channel {
        std::unique_ptr<STFT> stft;
        std::vector<float> noise, power, slow, gainPrev;
        int hops = 0; // frames seen since the last reset
    };
    // The per-bin gains of one frame of one channel, in place on its packed spectrum.
    void runFrame(Channel& ch, float* re, float* im);

    double sr_;
    std::vector<Channel> channels_;
    // The settings of the current process() call, read by runFrame.
    float floor_ = 0, k_ = 0, smooth_ = 0, rise_ = 1;
    AtomicParam amount_, sensitivity_, smoothness_;
};

} // namespace tx
