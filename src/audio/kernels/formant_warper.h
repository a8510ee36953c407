// Spectral formant mover for a stereo signal: each STFT frame's log-magnitude envelope (a 250 Hz
// box average) is read at bin k / alpha and imposed on bin k, so alpha > 1 moves the formants up
// and alpha < 1 down while the harmonics stay where they are. The output is delayed by the
// transform size (latency()).
//
// One per kernel; used only on the thread that runs that kernel. Allocation only in the
// constructor and prepare(); process() and the per-frame step allocate nothing and take no lock.
#pragma once

#include "platform/dsp/stft.h"

#include <memory>

namespace tx {

class FormantWarper {
public:
    FormantWarper();
    FormantWarper(const FormantWarper&) = delete;
    FormantWarper& operator=(const FormantWarper&) = delete;

    // 2048-point frames above 60 kHz, else 1024. The same size again only clears the history.
    void prepare(double sampleRate);
    // Forgets the frames heard so far.
    void reset() { stft_->reset(); }
    // One stereo sample in place.
    void process(float& left, float& right) { stft_->process(left, right); }

    // Formant ratio; set before each block. Within 0.002 of 1 the frames pass untouched.
    float alpha() const { return alpha_; }
    void setAlpha(float a) { alpha_ = a; }

    const STFT& stft() const { return *stft_; }
    int latency() const { return stft_->latency(); }
    // Half-width in bins of the envelope's smoothing window at the prepared rate.
    int smoothingHalfWidth() const;
    // The envelope of the last frame processed (natural-log magnitude by bin).
    const float* envelope() const { return env_.get(); }

    // Moves one frame's envelope by `alpha`, blended with the frame as it was by `mix` (0 to 1):
    // the envelope is the log magnitude averaged over ±halfWidth bins, read at bin k / alpha and
    // imposed on bin k with a gain held within 0.05 to 8. Bin 0 is left alone. Scratch: logm and
    // env hold `bins` floats, prefix bins + 1.
    static void warp(float* re, float* im, int bins, int halfWidth, double alpha, float mix, float* logm,
        float* env, float* prefix);

private:
    // Transform points at 44.1 and 48 kHz; STFT::sizeForRate doubles them above 60 kHz.
    static constexpr int frameSize = 1024;

    void allocate();
    void warpFrame(float* re, float* im);

    std::unique_ptr<STFT> stft_;
    std::unique_ptr<float[]> logm_; // bins: log magnitude of the current frame
    std::unique_ptr<float[]> env_; // bins: its smoothed copy, the spectral envelope
    std::unique_ptr<float[]> prefix_; // bins + 1: running sums of logm_
    double sampleRate_ = 48000;
    float alpha_ = 1;
};

} // namespace tx
