// Crunches a stream of mono float samples into the buckets of a WaveData as they arrive: whole
// buckets of 221 samples, the rest carried to the next run, a last shorter bucket at the end. Keeps
// no more than one bucket of samples between runs. One thread at a time.
#pragma once

#include "media/wave_data.h"

#include <cstddef>
#include <vector>

namespace tx {

class WaveBuilder {
public:
    static constexpr int bucketSamples = 221; // 22,050 Hz / 100, rounded down
    static constexpr int maxBuckets = 1'080'000; // three hours at 100 buckets a second

    // duration: seconds, sizes the bucket arrays once (0 when unknown).
    explicit WaveBuilder(double duration);

    // Adds samples; false once the bucket limit is reached (the caller stops reading).
    bool add(const float* samples, std::size_t count);
    bool full() const { return int(wave_.maxs.size()) >= maxBuckets; }
    // The buckets so far, not complete.
    const WaveData& partial() const { return wave_; }
    // Closes the last shorter bucket (not past the limit) and marks the result complete.
    WaveData finish();

private:
    void crunch(const float* samples, std::size_t count);
    void bucket(const float* samples, std::size_t count);

    WaveData wave_;
    std::vector<float> carry_;
};

} // namespace tx
