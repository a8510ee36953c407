// Mono float samples of a media file's first audio track at a chosen rate, for the analyses
// (beats, silences, transcription, ducking). Blocks while it reads; never throws.
#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace tx {

class Analysis {
public:
    // Media seconds from `start` for `duration`; without a duration the whole track (start is
    // then ignored). Empty when the file has no audio track or cannot be read.
    static std::vector<float> samples(
        const QString& path, double start, std::optional<double> duration, double rate = 22050);
};

} // namespace tx
