// The analyses of one media file that the automatic tools run: tempo and beats of a song, picture
// cuts in a stretch of a video, quiet stretches of its sound. Each reads the file with FFmpeg and
// hands the samples or histograms to the pure functions beside it. They block while they read:
// callers run them on workers, never on the main thread. Any thread; no shared state. Every time
// in or out is in seconds of the file. A file that cannot be read gives none or an empty list.
#pragma once

#include "tools/auto/beat_analysis.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace tx {

class MediaAnalysis {
public:
    static std::optional<Beats> beats(const QString& path);
    // Frames are decoded one after another and the one shown at every quarter second is taken, no
    // seek per sample; each is scaled to fit inside 64 × 36.
    static std::vector<double> sceneChanges(
        const QString& path, double start, double duration, double sensitivity = 0.5);
    static std::vector<std::pair<double, double>> silences(
        const QString& path, double start, double duration, double thresholdDB = -40, double minLength = 0.6);
};

} // namespace tx
