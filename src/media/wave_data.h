// The waveform of one media file's first audio track, mixed to mono: per bucket of nominally
// 1/100 s (221 samples of 22,050 Hz audio) the lowest sample, the highest sample and the root mean
// square. A plain value; any thread.
#pragma once

#include <vector>

namespace tx {

struct WaveData {
    double rate = 100; // buckets per second of media time
    std::vector<float> mins; // per bucket, never below -1
    std::vector<float> maxs; // per bucket, never above 1
    std::vector<float> rms; // per bucket, never above 1
    double duration = 0; // seconds, as the asset reports it; 0 when unknown
    int channels = 1;
    bool complete = false; // the whole track was read (or the bucket limit reached)

    struct Summary {
        float min = 0;
        float max = 0;
        float rms = 0;
        bool operator==(const Summary&) const = default;
    };

    int count() const { return int(maxs.size()); }
    bool isEmpty() const { return maxs.empty(); }

    // The lowest minimum, highest maximum and highest rms of the buckets that cover [from, to)
    // seconds; the nearest bucket when the span covers none; zeros without buckets.
    Summary range(double from, double to) const;

    bool operator==(const WaveData&) const = default;
};

} // namespace tx
