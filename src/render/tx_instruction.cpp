/*
 * Fills the base instruction and moves the routes and the project snapshot in, so the instruction
 * keeps its own hold on what it was given.
 */
#include "render/tx_instruction.h"

namespace tx {

TXInstruction::TXInstruction(TimeRange range, const std::vector<std::int32_t>& trackIDs,
    LiveProject::Routes routes, LiveProject::Snapshot pinnedProject)
    : VideoCompositionInstruction(
        range, trackIDs.empty() ? std::nullopt : std::optional<std::vector<std::int32_t>>(trackIDs))
    , routes(std::move(routes))
    , pinnedProject(std::move(pinnedProject))
{
    // Tweening is declared because the picture can change while the source frames stay the same.
    enablePostProcessing = false;
    containsTweening = true;
    passthroughTrackID = 0;
}

} // namespace tx
