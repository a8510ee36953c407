#include "tools/auto/media_analysis.h"

#include "audio/analysis.h"
#include "platform/media/asset.h"
#include "platform/media/video_stream_decoder.h"
#include "tools/auto/scene_analysis.h"
#include "tools/auto/silence_analysis.h"

#include <QSize>

namespace tx {

std::optional<Beats> MediaAnalysis::beats(const QString& path)
{
    return beatsOfSamples(Analysis::samples(path, 0, std::nullopt, beatRate));
}

std::vector<double> MediaAnalysis::sceneChanges(
    const QString& path, double start, double duration, double sensitivity)
{
    auto asset = Asset::make(path);
    if (!asset->load())
        return {};
    const auto tracks = asset->tracks(MediaType::video);
    if (tracks.empty())
        return {};
    MediaError error;
    // Every frame is decoded (only every quarter second is looked at), so decoding is the cost: two
    // threads, the analyses themselves running one at a time.
    auto decoder = VideoStreamDecoder::open(path, tracks[0].trackID, &error, 2);
    if (!decoder)
        return {};
    decoder->setMaximumSize(QSize(64, 36));

    std::vector<SceneDifference> differences;
    std::optional<ColorHistogram> previous;
    bool havePrevious = false;
    for (int k = 0;; ++k) {
        const double t = start + k * sceneStep;
        if (t >= start + duration)
            break;
        const PixelBufferRef frame = decoder->frameAt(t);
        if (!frame)
            continue;
        const auto histogram
            = colorHistogram(frame->data(), frame->width(), frame->height(), frame->bytesPerRow());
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
