// Integrated loudness (LUFS, K-weighted and gated in 400 ms blocks every 100 ms) and sample peak
// of a stretch of a media file, decoded once at 48 kHz stereo. Blocks while it reads: run it off
// the main thread. Keeps only one 400 ms window of frame energies and one power per block.
#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace tx {

class Loudness {
public:
    struct Result {
        double lufs = -70; // integrated loudness
        double peakDB = -180; // sample peak, dBFS
    };

    // start and duration in media seconds. None when the file has no sound or cannot be read.
    static std::optional<Result> measure(const QString& path, double start, double duration);

    // The measurement of non-interleaved stereo samples already at 48 kHz, fed in pieces.
    class Meter {
    public:
        Meter();
        ~Meter();
        Meter(const Meter&) = delete;
        Meter& operator=(const Meter&) = delete;
        void add(const float* left, const float* right, int frames);
        std::optional<Result> result() const;

    private:
        struct Impl;
        std::unique_ptr<Impl> d;
    };
};

} // namespace tx
