/*
 * Turns the times of clips, ghosts and cuts into rectangles by multiplying seconds by pps, and
 * makes a click on empty space clear both selections before it scrubs.
 */
#include "ui/timeline/lane_layout.h"

#include "editor/editor_model.h"
#include "editor/viewport.h"

#include <algorithm>

namespace tx {

QRectF LaneLayout::clipRect(const Clip& clip, double pps, double laneHeight)
{
    return {clip.start * pps, inset, clip.duration * pps, laneHeight - 2 * inset};
}

QRectF LaneLayout::ghostRect(const Ghost& ghost, double pps, double laneHeight)
{
    return {ghost.start * pps, inset, std::max(ghost.duration * pps, minGhostWidth), laneHeight - 2 * inset};
}

QRectF LaneLayout::takenRect(double from, double to, double pps, double laneHeight)
{
    return {from * pps, inset, (to - from) * pps, laneHeight - 2 * inset};
}

QRectF LaneLayout::cutMarkRect(const Cut& cut, double pps, double laneHeight)
{
    // At t = 2, pps 50 and height 60 the mark spans x 92 to 108, y 43 to 57.
    return {cut.t * pps - 8, laneHeight - 17, 16, 14};
}

void LaneLayout::emptySpaceClick(EditorModel& model, double x)
{
    model.setSelection(Selection::none());
    model.setSelectedCuts({});
    model.scrub(x / model.viewport().pps());
    model.endScrub();
}

} // namespace tx
