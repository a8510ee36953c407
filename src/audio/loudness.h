// Integrated loudness (LUFS, K-weighted and gated in 400 ms blocks every 100 ms) and sample peak
// of a stretch of a media file, decoded once at 48 kHz stereo. Blocks while it reads: run it off
// the main thread. Keeps only one 400 ms window of frame energies and one power per block.
// The weighting is the standard's: its published pre-filter and low-cut at 48 kHz, and the
// same analog filters mapped by the bilinear transform at other rates.
#pragma once

#include <QString>
#include <array>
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

    // The two K-weighting sections at a sample rate, run in this order: the high-frequency shelf,
    // then the low cut. Each is b0, b1, b2, a1, a2 with a0 = 1.
    static std::array<std::array<double, 5>, 2> kWeighting(double sampleRate);

    // The measurement of non-interleaved stereo samples at sampleRate, fed in pieces.
    class Meter {
    public:
        explicit Meter(double sampleRate = 48000);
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
