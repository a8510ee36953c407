// Comb and all-pass reverb network (eight parallel damped combs, four series all-passes per
// channel, lines spread by 23 samples per channel), fed by the mean of the channels.
#pragma once

#include "audio/audio_processor.h"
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
    int combLength(int c, int j) const { return int(combs_[std::size_t(c)][std::size_t(j)].buf.size()); }
    int allPassLength(int c, int k) const { return int(alls_[std::size_t(c)][std::size_t(k)].buf.size()); }

private:
    struct Comb {
        std::vector<float> buf;
        std::size_t i = 0;
        float store = 0; // damping filter memory
    };
    struct AllPass {
        std::vector<float> buf;
        std::size_t i = 0;
    };

    int channels_;
    std::vector<std::vector<Comb>> combs_;
    std::vector<std::vector<AllPass>> alls_;
    std::vector<float> wets_;
    AtomicParam size_, damp_, mix_, width_;
};

} // namespace tx
