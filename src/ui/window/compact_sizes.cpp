/*
 * Works out the sizes of the compact layout. held() brings the stored values into range,
 * topRowHeight() and firstTopRow() turn a split into a height for the top row, and the drag
 * functions add a pointer's movement to a start value and limit the result. Where limits can cross
 * in a small window, the lower one is applied last and wins.
 */
#include "ui/window/compact_sizes.h"

#include "platform/sys/defaults.h"

#include <algorithm>

namespace tx::CompactSizes {

double topRowHeight(
    double height, double splitFrac, bool topRowShown, bool timelineDocked, double timelineLeast)
{
    if (!(topRowShown && timelineDocked))
        return height;
    const double available = height - std::max(timelineMin, timelineLeast);
    // In a low window the least shrinks to what is available: a height of 400 leaves 220 over a
    // 180-point timeline, so 0.48 of it (192) gives way to 220.
    const double least = std::min(available, topRowMin);
    const double wanted = std::min(splitFrac * height, available);
    return wanted >= least ? wanted : least;
}

double firstTopRow(
    double height, double timelineWanted, bool topRowShown, bool timelineDocked, double timelineLeast)
{
    const double shared = topRowHeight(height, defaultSplitFrac, topRowShown, timelineDocked, timelineLeast);
    if (!(topRowShown && timelineDocked))
        return shared;
    // A split of 0 makes topRowHeight() answer with its least.
    const double least = topRowHeight(height, 0, true, true, timelineLeast);
    // At height 900 with 500 wanted, the default share of 432 drops to 400.
    return std::max(least, std::min(shared, height - timelineWanted));
}

bool holdsTimeline(double height, double timelineWanted)
{
    return height - timelineWanted >= topRowMin;
}

Stored held(Defaults& defaults, double screenWidth)
{
    Stored out;
    out.browserW = defaults.heldNumber(browserKey, browserLeast, screenWidth, defaultBrowserW);
    out.inspectorW = defaults.heldNumber(inspectorKey, inspectorLeast, screenWidth, defaultInspectorW);
    out.splitFrac = defaults.heldNumber(splitKey, 0, 1, defaultSplitFrac);
    return out;
}

double shownBrowser(double stored, double layoutWidth)
{
    return std::max(browserLeast, std::min(stored, browserMostShare * layoutWidth));
}

double shownInspector(double stored, double layoutWidth)
{
    return std::max(inspectorLeast, std::min(stored, inspectorMostShare * layoutWidth));
}

double dragBrowser(double start, double translation, double layoutWidth)
{
    return shownBrowser(start + translation, layoutWidth);
}

double dragInspector(double start, double translation, double layoutWidth)
{
    // Dragging to the left widens the inspector.
    return shownInspector(start - translation, layoutWidth);
}

double dragSplit(double start, double translation, double layoutHeight)
{
    // The divisor is at least 1, so a layout without height cannot divide by zero.
    return std::max(0.3, std::min(start + translation / std::max(layoutHeight, 1.0), 0.85));
}

} // namespace tx::CompactSizes
