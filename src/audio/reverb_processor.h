// Comb and all-pass reverb network (eight parallel damped combs, four series all-passes per
// channel, lines spread by 23 samples per channel), fed by the mean of the channels.
#pragma once

#include "audio/audio_processor.h"
#include "audio/delay_line.h"
#include "audio/processor_math.h"

#include <vector>

namespace tx {

class ReverbProcessor : public AudioProcessor {
public:
    ReverbProcessor(double sr, int channels);
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void setParameters(const AudioFX& fx) override;
    void process(float* const* buffers, int channels, int frames) override;

    // Line lengths in samples for channel c (0-based) at the current rate.
    int combLength(int c, int j) const { return combs_[std::size_t(c)][std::size_t(j)].length; }
    int allPassLength(int c, int k) const { return alls_[std::size_t(c)][std::size_t(k)].length; }

private:
    // Each line is read `length` samples back, then written.
    struct Comb {
        explicit Comb(int samples)
            : line(samples)
            , length(samples)
        {
        }
        DelayLine line;
        int length;
        float store = 0; // damping filter memory
    };
    struct AllPass {
        explicit AllPass(int samples)
            : line(samples)
            , length(samples)
        {
        }
        DelayLine line;
        int length;
    };

    int channels_;
    std::vector<std::vector<Comb>> combs_;
    std::vector<std::vector<AllPass>> alls_;
    std::vector<float> wets_;
    AtomicParam size_, damp_, mix_, width_;
};

} // namespace tx
