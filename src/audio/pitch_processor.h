// Delay-line pitch shifter with aligned splices: one read tap moves through a delay line at the
// pitch ratio; when it nears an end of its range it hands over, in a 10 ms crossfade, to a tap
// about 30 ms away whose distance is chosen by a correlation search so that the two read the same
// phase of the waveform. A periodic sound then keeps its phase through every splice and comes out
// exactly at the shifted pitch, at a steady level. The tempo is kept; the delay is 15 to 60 ms.
// The delay lines and the search's scratch are sized in prepare(); process() neither allocates nor locks.
#pragma once

#include "audio/audio_processor.h"
#include "audio/delay_line.h"
#include "audio/processor_math.h"

#include <vector>

namespace tx {

class PitchProcessor : public AudioProcessor {
public:
    PitchProcessor(double sr, int channels);
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void setParameters(const AudioFX& fx) override;
    void process(float* const* buffers, int channels, int frames) override;

private:
    // The distance (samples, at least jump − span/2) from a tap at delay `from` to the tap that
    // matches it best, searching toward older sound (direction −1) or newer sound (+1).
    double alignedJump(double from, int direction);

    double sr_;
    int channels_;
    // Lengths in samples: crossfade, correlation window, nominal jump, search span.
    int fadeLength_ = 1, window_ = 1, jump_ = 2, span_ = 2;
    std::vector<DelayLine> lines_; // one per channel
    DelayLine mono_ {0}; // the channel sum, for the search
    int longest_ = 1; // the lines' length in samples; a tap reads at most two less
    std::vector<float> scratch_; // the searched stretch, unwrapped
    std::vector<double> energy_; // running sums of its squares
    std::vector<double> score_; // normalised correlation per candidate jump
    double delay_ = 0; // the playing tap, samples behind the newest
    double fadingDelay_ = 0; // the tap being faded out
    int fadePos_ = 0; // samples into the crossfade; fadeLength_ when none runs
    AtomicParam semitones_, fine_, mix_;
};

} // namespace tx
