// What the compositor is told about a stretch of composition time. Callers derive from it to carry
// their own data (the compositor downcasts the instruction of a request).
#pragma once

#include "platform/media/media_time.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tx {

class VideoCompositionInstruction {
public:
    VideoCompositionInstruction() = default;
    explicit VideoCompositionInstruction(
        TimeRange range, std::optional<std::vector<std::int32_t>> trackIDs = {})
        : timeRange(range)
        , requiredSourceTrackIDs(std::move(trackIDs))
    {
    }
    virtual ~VideoCompositionInstruction() = default;

    TimeRange timeRange;
    bool enablePostProcessing = false;
    // Ask for every frame even where the sources do not change.
    bool containsTweening = true;
    // Composition video tracks whose frames every request of this range carries; none when absent.
    std::optional<std::vector<std::int32_t>> requiredSourceTrackIDs;
    // A track whose frames would be passed on untouched; 0 = none, always composite.
    std::int32_t passthroughTrackID = 0;
};

} // namespace tx
