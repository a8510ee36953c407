/*
 * Turns a sample stream into overlapping windowed spectra and back. process() stores each input
 * sample in the newest hop of inBuf_ and plays one from the oldest hop of outBuf_; when pos_ has
 * covered a hop, runFrame() transforms each channel, hands the spectrum to a callback, adds the
 * result into outBuf_ and shifts the input.
 */
#include "platform/dsp/stft.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tx {

namespace {

int roundUpPow2(int n)
{
    // The FFT needs at least two points; below that the frame engine still works as a 2-point one.
    return int(std::bit_ceil(unsigned(std::max(2, n))));
}

std::unique_ptr<float[]> zeros(int n)
{
    return std::make_unique<float[]>(std::size_t(n));
}

} // namespace

STFT::STFT(int size, int channels)
    : size_(roundUpPow2(size))
    , hop_(std::max(1, size_ / 4))
    , bins_(size_ / 2)
    , channels_(std::clamp(channels, 1, 2))
    , fft_(std::countr_zero(unsigned(size_)))
    , window_(zeros(size_))
    , tmp_(zeros(size_))
    , re_(zeros(bins_))
    , im_(zeros(bins_))
    , re2_(zeros(bins_))
    , im2_(zeros(bins_))
    , outScale_(1.0f / (float(size_) * 2.0f * 1.5f))
{
    hannWindow(window_.get(), size_);
    for (int c = 0; c < channels_; ++c) {
        inBuf_.push_back(zeros(size_));
        outBuf_.push_back(zeros(size_));
    }
}

STFT::~STFT() = default;

int STFT::sizeForRate(int baseSize, double sampleRate)
{
    return sampleRate > 60000 ? 2 * baseSize : baseSize;
}

bool STFT::fitToRate(std::unique_ptr<STFT>& stft, int baseSize, double sampleRate, int channels)
{
    // Rounded and clamped as the constructor does; otherwise a request for 1000 points would never
    // match the 1024-point engine it produced and would replace it on each call.
    const int size = roundUpPow2(sizeForRate(baseSize, sampleRate));
    if (stft && stft->size() == size && stft->channels() == std::clamp(channels, 1, 2))
        return false;
    stft = std::make_unique<STFT>(size, channels);
    return true;
}

void STFT::process(float& left, float& right)
{
    // With size 1024 and hop 256, k runs from 768 to 1023. The input is stored before the same
    // variable receives the output.
    const int k = size_ - hop_ + pos_;
    inBuf_[0][std::size_t(k)] = left;
    left = outBuf_[0][std::size_t(pos_)];
    if (channels_ == 2) {
        inBuf_[1][std::size_t(k)] = right;
        right = outBuf_[1][std::size_t(pos_)];
    }
    if (++pos_ < hop_)
        return;
    pos_ = 0;
    runFrame();
}

void STFT::runFrame()
{
    // The stereo callback takes precedence: onFrame is not called when it is set on a two-channel
    // engine. Both spectra must exist before it runs, hence the second pair of arrays.
    if (onStereoFrame && channels_ == 2) {
        forward(0, re_.get(), im_.get());
        forward(1, re2_.get(), im2_.get());
        onStereoFrame();
        inverse(0, re_.get(), im_.get());
        inverse(1, re2_.get(), im2_.get());
    } else {
        for (int c = 0; c < channels_; ++c) {
            forward(c, re_.get(), im_.get());
            if (onFrame)
                onFrame(c, re_.get(), im_.get());
            inverse(c, re_.get(), im_.get());
        }
    }
    // The last hop keeps stale samples after the shift; process() overwrites all of them before
    // the next frame.
    for (int c = 0; c < channels_; ++c) {
        float* in = inBuf_[std::size_t(c)].get();
        std::memmove(in, in + hop_, sizeof(float) * std::size_t(size_ - hop_));
    }
}

void STFT::forward(int channel, float* re, float* im)
{
    const float* in = inBuf_[std::size_t(channel)].get();
    const float* w = window_.get();
    for (int k = 0; k < bins_; ++k) {
        re[k] = in[2 * k] * w[2 * k];
        im[k] = in[2 * k + 1] * w[2 * k + 1];
    }
    fft_.forward(re, im);
}

// Overwrites re and im with time samples and advances the channel's output by one hop, so it must
// run exactly once per channel and frame.
void STFT::inverse(int channel, float* re, float* im)
{
    fft_.inverse(re, im);
    float* t = tmp_.get();
    const float* w = window_.get();
    for (int k = 0; k < bins_; ++k) {
        t[2 * k] = re[k];
        t[2 * k + 1] = im[k];
    }
    float* out = outBuf_[std::size_t(channel)].get();
    // The first hop has been played in full by now. Dropping it and clearing the new tail makes
    // room for this frame to be added.
    std::memmove(out, out + hop_, sizeof(float) * std::size_t(size_ - hop_));
    std::fill_n(out + size_ - hop_, hop_, 0.0f);
    for (int i = 0; i < size_; ++i)
        out[i] += t[i] * outScale_ * w[i];
}

void STFT::reset()
{
    for (int c = 0; c < channels_; ++c) {
        std::fill_n(inBuf_[std::size_t(c)].get(), size_, 0.0f);
        std::fill_n(outBuf_[std::size_t(c)].get(), size_, 0.0f);
    }
    pos_ = 0;
}

} // namespace tx
