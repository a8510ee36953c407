// Pitch detector: normalised difference function on a 4:1 decimated, low-passed signal, one
// analysis about every 10 ms over lags for roughly 60 to 1100 Hz. Allocation only in the
// constructor; feed() is render-thread safe.
#pragma once

#include "audio/kernels/bq.h"

#include <memory>

namespace tx {

class PitchTracker {
public:
    PitchTracker();

    // Tunes the tracker to the rate and resets it.
    void prepare(double sampleRate);
    // Forgets the signal and the pitch heard so far.
    void reset();
    // True when an analysis ran on this sample.
    bool feed(float x);

    double frequency() const { return frequency_; } // Hz, 0 for none
    // 12·log2(f / 440) + 69, 0 when no pitch is known.
    double midi() const;
    float confidence() const { return confidence_; }
    // A pitch inside the tracked range found with some confidence: the rule by which the tuning
    // and harmony kernels tell a sung note from breath, consonants and silence.
    bool isVoiced() const { return frequency_ > 60 && frequency_ < 1100 && confidence_ > 0.25f; }
    float level() const { return level_; }
    long frame() const { return frame_; }
    int interval() const { return interval_; }

private:
    static constexpr int decim = 4;
    static constexpr int ring = 2048;
    static constexpr int maxLags = 640;

    bool analyse();

    std::unique_ptr<float[]> ana_;
    std::unique_ptr<float[]> diff_;
    int anaPos_ = 0;
    int decimCount_ = 0;
    float decimAcc_ = 0;
    int since_ = 0;
    BQ lp_;
    double sampleRate_ = 48000;
    int interval_ = 128; // decimated samples between analyses
    double frequency_ = 0;
    float confidence_ = 0;
    float level_ = 0; // peak-hold level of the decimated signal
    long frame_ = 0;
};

} // namespace tx
