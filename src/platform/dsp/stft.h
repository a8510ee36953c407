// Short-time Fourier frame engine: periodic Hann analysis and synthesis windows, hop N/4,
// overlap-add, with a per-channel or a stereo per-frame callback on the packed spectrum (re[0] DC,
// im[0] Nyquist, bins 1 … N/2−1, values twice the DFT of the windowed frame). An untouched
// spectrum comes out at unity gain, delayed by exactly N samples.
//
// Allocation only in the constructor. process() is render-thread safe; the callbacks are set
// before the first process() and run on the render thread inside it.
#pragma once

#include "platform/dsp/real_fft.h"

#include <functional>
#include <memory>
#include <vector>

namespace tx {

class STFT {
public:
    using FrameFn = std::function<void(int channel, float* re, float* im)>;
    using StereoFrameFn = std::function<void()>;

    // size rounded up to a power of two (at least 1 … the FFT's minimum of 2); channels 1 or 2.
    explicit STFT(int size, int channels = 2);
    ~STFT();

    // The frame size at `sampleRate` of a transform designed as `baseSize` points at 44.1 and 48 kHz:
    // twice that above 60 kHz, so that a frame spans about as long at 88.2 and 96 kHz.
    static int sizeForRate(int baseSize, double sampleRate);
    // Makes `stft` an engine of sizeForRate(baseSize, sampleRate) points and `channels` channels.
    // One already of that shape is kept with its history; otherwise a new engine replaces it
    // (allocates; its callbacks are unset). True when replaced, so that the caller re-sizes what it
    // keeps per bin and sets its callbacks again.
    static bool fitToRate(std::unique_ptr<STFT>& stft, int baseSize, double sampleRate, int channels = 2);

    int size() const { return size_; }
    int hop() const { return hop_; }
    int bins() const { return bins_; }
    int channels() const { return channels_; }
    int latency() const { return size_; }
    // False when the transform could not be planned (memory exhausted): frames then come out wrong.
    bool valid() const { return fft_.valid(); }
    float freq(int bin, double sr) const { return float(bin * sr / size_); }

    // One sample per channel in, one out; with one channel `right` is left untouched.
    void process(float& left, float& right);
    void reset();
    void forward(int channel, float* re, float* im);
    void inverse(int channel, float* re, float* im);

    float* re() { return re_.get(); }
    float* im() { return im_.get(); }
    float* re2() { return re2_.get(); }
    float* im2() { return im2_.get(); }

    FrameFn onFrame;
    StereoFrameFn onStereoFrame;

private:
    void runFrame();

    int size_;
    int hop_;
    int bins_;
    int channels_;
    RealFFT fft_;
    std::unique_ptr<float[]> window_;
    std::vector<std::unique_ptr<float[]>> inBuf_;
    std::vector<std::unique_ptr<float[]>> outBuf_;
    std::unique_ptr<float[]> tmp_;
    std::unique_ptr<float[]> re_, im_, re2_, im2_;
    int pos_ = 0;
    float outScale_;
};

} // namespace tx
