// Whole-file audio decoding into non-interleaved float channels at a chosen rate (impulse
// responses and other short files). Blocks while it reads: callers run it off the main thread.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace tx {

class AudioIO {
public:
    // A decoded file. Holds every channel of the file; exposes the first two.
    class Decoded {
    public:
        Decoded(double sampleRate, std::vector<std::vector<float>> samples);

        double sampleRate() const { return sampleRate_; }
        // Float channel data, at most two, in channel order; valid while this object lives.
        const std::vector<float*>& channels() const { return channels_; }
        std::int64_t frameCount() const { return frames_; }
        int channelCount() const { return int(channels_.size()); }
        // Channels in the file itself.
        int sourceChannelCount() const { return int(samples_.size()); }

    private:
        double sampleRate_;
        std::vector<std::vector<float>> samples_;
        std::vector<float*> channels_;
        std::int64_t frames_ = 0;
    };

    // Reads the whole first audio track. Kept at its own rate when that is within 0.5 Hz of
    // targetRate, else resampled to targetRate. Throws BrastockError with a sentence for the user.
    static std::shared_ptr<Decoded> decode(const QString& path, double targetRate);
};

} // namespace tx
