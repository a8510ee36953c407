/*
 * Builds a one-instruction video composition from a composition's video tracks. The first asset
 * track that resolves sets the size and rate, while every video track's ID goes into the
 * instruction, including tracks that hold no media.
 */
#include "platform/media/default_video_composition.h"

#include "platform/media/asset.h"

namespace tx {

std::optional<AssetTrack> firstVideoSource(const Composition& composition)
{
    for (const auto* t : composition.tracks(MediaType::video))
        for (const auto& s : t->segments())
            if (s.asset)
                if (auto at = s.asset->track(s.sourceTrackID))
                    return at;
    return std::nullopt;
}

VideoComposition defaultVideoComposition(const Composition& composition, QSize fallbackSize)
{
    VideoComposition vc;
    vc.renderSize = fallbackSize;
    vc.frameDuration = {1, 30};
    if (auto at = firstVideoSource(composition)) {
        vc.renderSize = at->naturalSize.toSize();
        // A rate of 0 keeps the 1/30 default; 25 fps gives 0.04 s, 24000 ticks at 600000 a second.
        if (at->nominalFrameRate > 0)
            vc.frameDuration = MediaTime::fromSeconds(1.0 / at->nominalFrameRate, 600000);
    }
    std::vector<std::int32_t> ids;
    for (const auto* t : composition.tracks(MediaType::video))
        ids.push_back(t->trackID());
    vc.instructions.push_back(std::make_shared<VideoCompositionInstruction>(
        TimeRange {MediaTime::zero(), composition.duration()}, ids));
    return vc;
}

} // namespace tx
