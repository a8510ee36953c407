// The one instruction of a built video composition: it covers the whole timeline, names the
// composition video tracks whose frames every request carries, and brings the render routes of
// its build. An export build also pins the project it was built from, so an export draws its own
// project and never the preview's live one.
#pragma once

#include "editor/live_project.h"
#include "platform/media/video_composition_instruction.h"

#include <cstdint>
#include <vector>

namespace tx {

class TXInstruction : public VideoCompositionInstruction {
public:
    // An empty track list leaves requiredSourceTrackIDs absent, not empty.
    TXInstruction(TimeRange range, const std::vector<std::int32_t>& trackIDs, LiveProject::Routes routes = {},
        LiveProject::Snapshot pinnedProject = nullptr);

    LiveProject::Routes routes;
    LiveProject::Snapshot pinnedProject; // null: draw from the live project
};

} // namespace tx
