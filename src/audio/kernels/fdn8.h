// Eight-line feedback-delay-network reverb: orthonormal Hadamard mixing, per-line damping and a
// slow modulation of the read delays. Silent until prepared. Allocation only in prepare(); the
// setters and run() are render-thread safe and leave the tail running through a change.
#pragma once

#include "audio/delay_line.h"
#include "audio/kernels/bq.h"
#include "audio/kernels/lfo.h"

#include <array>
#include <vector>

namespace tx {

class FDN8 {
public:
    struct Out {
        float left, right;
    };
    // Line lengths in samples at 44.1 kHz.
    static constexpr std::array<float, 8> base {1031, 1327, 1523, 1801, 2053, 2287, 2593, 2851};

    // maxScale: the largest factor the owner will pass to setSize().
    void prepare(double sr, float maxScale = 2);
    // Silences the lines and the damping filters and restarts the modulation.
    void reset();
    void setSize(float scale);
    void setDamping(double hz);
    // Loop gain that makes the mean loop decay by 60 dB in rt60 seconds (at least 0.05 s).
    float feedbackFor(double rt60) const;
    // Even lines are fed by the left input, odd ones by the right.
    Out run(float inL, float inR);

    const std::array<float, 8>& lens() const { return lens_; }
    const std::vector<DelayLine>& lines() const { return lines_; }

    float feedback = 0.8f; // loop gain before normalisation
    float modDepth = 6; // samples

private:
    std::vector<DelayLine> lines_;
    std::array<float, 8> lens_ {1, 1, 1, 1, 1, 1, 1, 1};
    std::array<BQ, 8> damp_ {};
    std::array<float, 8> outs_ {};
    LFO lfo_;
    double sr_ = 48000;
};

} // namespace tx
