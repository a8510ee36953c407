/*
 * Decodes a file's first audio track into one growing list of samples. Any step that fails before
 * reading starts returns the list still empty, so callers can't tell a failure from a file without
 * sound.
 */
#include "audio/analysis.h"

#include "platform/media/asset.h"
#include "platform/media/asset_reader.h"

namespace tx {

std::vector<float> Analysis::samples(
    const QString& path, double start, std::optional<double> duration, double rate)
{
    std::vector<float> out;
    auto asset = Asset::make(path);
    if (!asset->load())
        return out;
    const auto tracks = asset->tracks(MediaType::audio);
    if (tracks.empty())
        return out;
    AssetReader reader(asset);
    if (!reader.addAudioOutput(tracks[0].trackID, rate, 1))
        return out;
    if (duration)
        reader.setTimeRange(
            TimeRange {MediaTime::fromSeconds(start, 600), MediaTime::fromSeconds(*duration, 600)});
    if (!reader.startReading())
        return out;
    // The output was opened with one channel, so channel 0 holds the whole signal. A block without
    // frames ends the loop as the end of the track does.
    while (auto sample = reader.copyNextAudioSample()) {
        if (sample->frames() == 0)
            break;
        out.insert(out.end(), sample->channels[0].begin(), sample->channels[0].end());
    }
    return out;
}

} // namespace tx
