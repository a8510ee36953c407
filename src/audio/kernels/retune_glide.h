// How fast a pitch correction glides to its note, shared by the tuning kernels: a fresh note in the
// Retune Speed, a note held over successive estimates up to (1 + 4 × Humanize) times more slowly,
// reached after 25 estimates. Real-time safe.
#pragma once

#include <algorithm>

namespace tx {

class RetuneGlide {
public:
    // Forgets the note held.
    void reset()
    {
        lastTarget_ = -1;
        held_ = 0;
    }

    // The glide's time constant in ms for this estimate's target (a MIDI note); `humanize` 0…1.
    double timeMs(double target, double retuneMs, double humanize)
    {
        double hold = 0;
        if (target == lastTarget_) {
            ++held_;
            hold = std::min(held_ * 0.01 * 4, 1.0);
        } else {
            held_ = 0;
            lastTarget_ = target;
        }
        return std::max(1.5, retuneMs * (1 + humanize * 4 * hold));
    }

private:
    double lastTarget_ = -1; // MIDI note of the last target
    int held_ = 0; // consecutive estimates on that target
};

} // namespace tx
