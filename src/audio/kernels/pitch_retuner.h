// The tracking retuner the tuning kernels are built on: a PitchTracker follows the mid signal,
// one GrainShifter per channel transposes by a ratio that glides toward the target set at each
// estimate, and a dry path delayed as much as the shifters lets Mix blend aligned signals. The
// kernel decides at each estimate where the ratio goes (relaxTo, tuneTo); the retuner owns the
// glide and the audio path.
//
// One per kernel, used only on the thread that runs it. Allocation only in prepare(); reset() and
// process() allocate nothing and take no lock.
#pragma once

#include "audio/delay_line.h"
#include "audio/kernels/grain_shifter.h"
#include "audio/kernels/pitch_tracker.h"
#include "audio/kernels/retune_glide.h"

#include <cmath>

namespace tx {

class PitchRetuner {
public:
    PitchRetuner();

    // Tunes the tracker to the rate, holds the shifters' delay and sizes the dry path for it.
    void prepare(double sampleRate);
    // Back to ratio 1 with no glide, no note held and silent lines.
    void reset();
    // The shifters' held delay (half the longest grain and one sample), which the dry path is
    // delayed by too.
    int latencySamples() const { return int(std::lround(shL_.latency())); }

    const PitchTracker& tracker() const { return tracker_; }
    // The transposition ratio applied to the last sample, and the one it glides toward.
    double ratio() const { return ratio_; }
    double targetRatio() const { return targetRatio_; }
    // The per-sample smoothing coefficient of the ratio set by the last estimate.
    double alpha() const { return alpha_; }

    // An estimate with no note to tune to: the ratio glides toward `ratio` with a 30 ms time
    // constant.
    void relaxTo(double ratio, double sampleRate);
    // An estimate tuned to `targetNote` (MIDI): the ratio glides toward `ratio` in the retune time
    // of that note (RetuneGlide, `humanize` 0…1), and the shifters' grains follow the tracked
    // period.
    void tuneTo(double targetNote, double ratio, double retuneMs, double humanize, double sampleRate);

    // One stereo block in place, `wet` 0…1 of the shifted signal. `onEstimate()` runs whenever the
    // tracker finishes an analysis, before that sample's glide step, and calls relaxTo or tuneTo;
    // `modulation()` is a factor on the glided ratio, asked once per sample (vibrato; 1 for none).
    template <class OnEstimate, class Modulation>
    void process(
        float* left, float* right, int frames, float wet, OnEstimate&& onEstimate, Modulation&& modulation)
    {
        // Whole samples, so that interpolation does not smooth the dry path; a read of d is d − 1
        // samples late.
        const int D = latencySamples() + 1;
        for (int i = 0; i < frames; ++i) {
            if (tracker_.feed((left[i] + right[i]) * 0.5f))
                onEstimate();
            ratio_ = (ratio_ - targetRatio_) * alpha_ + targetRatio_;
            const float r = float(ratio_ * modulation());
            const float yl = shL_.run(left[i], r);
            const float yr = shR_.run(right[i], r);
            dryL_.write(left[i]);
            dryR_.write(right[i]);
            const float xl = dryL_.at(D), xr = dryR_.at(D);
            left[i] = xl + (yl - xl) * wet;
            right[i] = xr + (yr - xr) * wet;
        }
    }

private:
    PitchTracker tracker_;
    GrainShifter shL_, shR_;
    DelayLine dryL_, dryR_; // the dry path, as late as the shifters
    double ratio_ = 1;
    double targetRatio_ = 1;
    double alpha_ = 0;
    RetuneGlide glide_;
};

} // namespace tx
