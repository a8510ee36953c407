/*
 * Turns a media file into input for the pure detectors: samples at the rate each one expects for
 * beats and silences, a series of histogram differences for picture cuts. Only the picture search
 * does work of its own here: it steps through the stretch and compares each decoded frame with the
 * last one decoded. Which differences count as cuts is left to sceneChangesOf.
 */
#include "tools/auto/media_analysis.h"

#include "audio/analysis.h"
#include "platform/media/asset.h"
#include "platform/media/image_generator.h"
#include "tools/auto/scene_analysis.h"
#include "tools/auto/silence_analysis.h"

#include <QImage>
#include <QSize>

namespace tx {

std::optional<Beats> MediaAnalysis::beats(const QString& path)
{
    return beatsOfSamples(Analysis::samples(path, 0, std::nullopt, beatRate));
}

std::vector<double> MediaAnalysis::sceneChanges(
    const QString& path, double start, double duration, double sensitivity)
{
    // Pictures as they are shown (the track's rotation and mirroring applied), fitted inside
    // 64 × 36 and decoded at that size.
    ImageGenerator generator(Asset::make(path));
    generator.setAppliesPreferredTrackTransform(true);
    generator.setMaximumSize(QSize(64, 36));

    std::vector<SceneDifference> differences;
    std::optional<ColorHistogram> previous;
    bool havePrevious = false;
    for (int k = 0;; ++k) {
        // Computed from k, not summed, so rounding errors do not build up over a long video.
        const double t = start + k * sceneStep;
        if (t >= start + duration)
            break;
        const QImage frame = generator.copyImage(MediaTime::fromSeconds(t, 600));
        // A missing frame is left out and the next difference spans the gap: without a frame at
        // 1.25 s, the one at 1.5 s is compared with that at 1.0 s.
        if (frame.isNull())
            continue;
        // ARGB32 words in memory order B, G, R, A.
        const auto histogram = colorHistogram(
            frame.constBits(), frame.width(), frame.height(), int(frame.bytesPerLine()), 2, 1, 0);
        if (havePrevious)
            differences.push_back({t, histogramDistance(previous, histogram)});
        previous = histogram;
        havePrevious = true;
    }
    return sceneChangesOf(differences, sensitivity);
}

std::vector<std::pair<double, double>> MediaAnalysis::silences(
    const QString& path, double start, double duration, double thresholdDB, double minLength)
{
    const std::vector<float> samples = Analysis::samples(path, start, duration, silenceRate);
    if (samples.empty())
        return {};
    return silencesOfSamples(samples, start, duration, thresholdDB, minLength);
}

} // namespace tx
